"""Time to each demo's first frame in headless Chromium over a slow link
(1.6 Mb/s each way, 150 ms latency, emulated through DevTools by the
harness's page driver, harness/page_driver.py), with the pages' server
sending the precompressed files and, for comparison, sending every file as
it is. Each run is a fresh browser, with nothing cached. Prints a Markdown
table of the medians and the lowest-highest times, and the bytes on the wire.
tools/run-benchmarks --web builds the pages and runs it.

Usage: web_first_frame.py PAGES_DIR [--passes N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from page_driver import CHROMIUM, DemoPage  # noqa: E402
from arguments import positive  # noqa: E402

DEMOS = ("tumblebox", "spiralgrove")
LINK_BITS_PER_S = 1_600_000
LINK_LATENCY_MS = 150
START_TIMEOUT_S = 90
# Column of the table and whether the server sends the compressed files.
SERVINGS = (("compressed (brotli or gzip)", True), ("uncompressed", False))
# What the page fetched, on the wire: the page itself and every resource.
BYTES_ON_THE_WIRE = """
return performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
  .reduce((sum, entry) => sum + entry.transferSize, 0);
"""


def measure(pages_dir, demo, precompressed):
    """(seconds from navigation to the first frame, bytes on the wire)."""
    page = DemoPage(pages_dir, demo, network=(LINK_BITS_PER_S / 8, LINK_LATENCY_MS), precompressed=precompressed)
    try:
        page.wait_for('document.body.dataset.firstFrameMs || document.body.dataset.state === "no-webgl"',
                      START_TIMEOUT_S)
        if page.state() == "no-webgl":
            raise RuntimeError("the browser gave the page no WebGL")
        return int(page.evaluate("document.body.dataset.firstFrameMs")) / 1000, page.driver.execute_script(
            BYTES_ON_THE_WIRE)
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description="Time to each demo's first frame over a slow link.")
    parser.add_argument("pages_dir")
    parser.add_argument("--passes", type=positive, default=3, help="runs of each page and serving, in turn (3)")
    options = parser.parse_args()
    started = time.monotonic()
    times = {(demo, serving): [] for demo in DEMOS for serving, _ in SERVINGS}
    wire = {}
    for number in range(options.passes):
        for demo in DEMOS:
            for serving, precompressed in SERVINGS:
                seconds, wire[(demo, serving)] = measure(options.pages_dir, demo, precompressed)
                times[(demo, serving)].append(seconds)
                print(f"web-first-frame: pass {number + 1}, {demo}, {serving}: {seconds:.2f} s", file=sys.stderr)
    browser = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout.strip()
    print(f"{browser}, headless, the page tests' flags; a link of {LINK_BITS_PER_S / 1e6:.1f} Mb/s each way with"
          f" {LINK_LATENCY_MS} ms latency (DevTools network emulation); a fresh browser each run;"
          f" {options.passes} passes; {time.monotonic() - started:.0f} s in all.")
    print()
    print("| page | served | kB on the wire | first frame, s: median (lowest–highest) |")
    print("|---|---|---:|---:|")
    for demo in DEMOS:
        for serving, _ in SERVINGS:
            runs = times[(demo, serving)]
            print(f"| {demo} | {serving} | {wire[(demo, serving)] / 1000:.0f} |"
                  f" {statistics.median(runs):.2f} ({min(runs):.2f}–{max(runs):.2f}) |")


if __name__ == "__main__":
    main()
