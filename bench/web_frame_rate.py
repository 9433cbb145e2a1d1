"""Frames per second of each demo's page in headless Chromium, driven by the
harness's page driver (harness/page_driver.py), in two settings: plain
headless Chromium as a user starts it, and the page tests' flags (SwiftShader
asked for by name, no background throttling). Per pass, each page in each
setting in a browser of its own, in turn, its frames counted after a
warm-up. Prints a Markdown table of the medians and the lowest-highest
counts, a column per setting. tools/run-benchmarks --web builds the pages
and runs it.

Usage: web_frame_rate.py PAGES_DIR [--passes N] [--seconds S]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from page_driver import CHROMIUM, PLAIN_ARGUMENTS, STEADY_ARGUMENTS, DemoPage  # noqa: E402
from arguments import positive  # noqa: E402

DEMOS = ("tumblebox", "spiralgrove")
WARM_UP_S = 1.0
START_TIMEOUT_S = 30
FRAMES_BEFORE_WARM_UP = 20
# Column heading and Chromium's arguments of each setting.
SETTINGS = (
    ("plain headless Chromium", PLAIN_ARGUMENTS),
    ("the page tests' flags (SwiftShader by name, no throttling)", STEADY_ARGUMENTS),
)


def measure(pages_dir, demo, arguments, seconds):
    """Frames per second, or None where the browser gave the page no WebGL."""
    page = DemoPage(pages_dir, demo, arguments=arguments)
    try:
        page.wait_for(f'((window.Module && Module.framesRun) || 0) > {FRAMES_BEFORE_WARM_UP}'
                      ' || document.body.dataset.state === "no-webgl"', START_TIMEOUT_S)
        if page.state() == "no-webgl":
            return None
        time.sleep(WARM_UP_S)
        return page.frame_rate(seconds)
    finally:
        page.close()


def summary(rates):
    if any(rate is None for rate in rates):
        return "no WebGL"
    return f"{statistics.median(rates):.1f} ({min(rates):.1f}–{max(rates):.1f})"


def main():
    parser = argparse.ArgumentParser(description="Frames per second of each demo's page in headless Chromium.")
    parser.add_argument("pages_dir")
    parser.add_argument("--passes", type=positive, default=3, help="runs of each page, in turn (3)")
    parser.add_argument("--seconds", type=positive, default=5, help="seconds of frames counted per run (5)")
    options = parser.parse_args()
    load_at_start = os.getloadavg()[0]
    started = time.monotonic()
    rates = {(demo, setting): [] for demo in DEMOS for setting, _ in SETTINGS}
    for number in range(options.passes):
        for demo in DEMOS:
            for setting, arguments in SETTINGS:
                rate = measure(options.pages_dir, demo, arguments, options.seconds)
                rates[(demo, setting)].append(rate)
                shown = "no WebGL" if rate is None else f"{rate:.1f} fps"
                print(f"web-frame-rate: pass {number + 1}, {demo}, {setting}: {shown}", file=sys.stderr)
    browser = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout.strip()
    print(f"{os.cpu_count()} cores ({len(os.sched_getaffinity(0))} usable), load average {load_at_start:.1f} at the start"
          f" and {os.getloadavg()[0]:.1f} at the end; {browser}, headless;"
          f" {options.passes} passes of {options.seconds} s each after {WARM_UP_S:.0f} s of warm-up;"
          f" {time.monotonic() - started:.0f} s in all.")
    print()
    print("| page | " + " | ".join(f"{setting}: fps, median (lowest–highest)" for setting, _ in SETTINGS) + " |")
    print("|---|" + "---:|" * len(SETTINGS))
    for demo in DEMOS:
        print(f"| {demo} | " + " | ".join(summary(rates[(demo, setting)]) for setting, _ in SETTINGS) + " |")
    print()
    print("Paced by the browser's animation frames: 60 is the most a page can run.")


if __name__ == "__main__":
    main()
