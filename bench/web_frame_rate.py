"""Frames per second of each demo's page in headless Chromium on SwiftShader,
driven by the harness's page driver (harness/page_driver.py), as the page
checks are: per pass, each page in a browser of its own, its frames counted
after a warm-up. Prints a Markdown table of the medians and the
lowest-highest counts. tools/run-benchmarks --web builds the pages and runs
it.

Usage: web_frame_rate.py PAGES_DIR [--passes N] [--seconds S]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from page_driver import CHROMIUM, DemoPage  # noqa: E402

DEMOS = ("tumblebox", "spiralgrove")
WARM_UP_S = 1.0
START_TIMEOUT_S = 30
FRAMES_BEFORE_WARM_UP = 20


def measure(pages_dir, demo, seconds):
    page = DemoPage(pages_dir, demo)
    try:
        page.wait_for(f"((window.Module && Module.framesRun) || 0) > {FRAMES_BEFORE_WARM_UP}", START_TIMEOUT_S)
        time.sleep(WARM_UP_S)
        return page.frame_rate(seconds)
    finally:
        page.close()


def positive(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"a whole number from 1 up, not {text}")
    return value


def main():
    parser = argparse.ArgumentParser(description="Frames per second of each demo's page in headless Chromium.")
    parser.add_argument("pages_dir")
    parser.add_argument("--passes", type=positive, default=3, help="runs of each page, in turn (3)")
    parser.add_argument("--seconds", type=positive, default=5, help="seconds of frames counted per run (5)")
    options = parser.parse_args()
    load_at_start = os.getloadavg()[0]
    started = time.monotonic()
    rates = {demo: [] for demo in DEMOS}
    for number in range(options.passes):
        for demo in DEMOS:
            rates[demo].append(measure(options.pages_dir, demo, options.seconds))
            print(f"web-frame-rate: pass {number + 1}, {demo}: {rates[demo][-1]:.1f} fps", file=sys.stderr)
    browser = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout.strip()
    print(f"{os.cpu_count()} cores ({len(os.sched_getaffinity(0))} usable), load average {load_at_start:.1f} at the start"
          f" and {os.getloadavg()[0]:.1f} at the end; {browser}, headless, SwiftShader;"
          f" {options.passes} passes of {options.seconds} s each after {WARM_UP_S:.0f} s of warm-up;"
          f" {time.monotonic() - started:.0f} s in all.")
    print()
    print("| page | frames per second, median (lowest–highest) |")
    print("|---|---:|")
    for demo in DEMOS:
        print(f"| {demo} | {statistics.median(rates[demo]):.1f} ({min(rates[demo]):.1f}–{max(rates[demo]):.1f}) |")
    print()
    print("Paced by the browser's animation frames: 60 is the most a page can run.")


if __name__ == "__main__":
    main()
