"""Takes docs/web.md's pictures of the demo pages: each page as headless
Chromium shows it on a phone (390x844 CSS pixels, touch, its buttons under
the picture) and on a desktop (1280x800, no touch), a few seconds after its
first frame, through the page driver (harness/page_driver.py), which serves
the built pages itself. The PNGs are one pixel a CSS pixel.

Usage: take_page_pictures.py PAGES_DIR OUT_DIR   (writes web-phone-DEMO.png and web-desktop-DEMO.png)
"""

import argparse
import base64
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from page_driver import DESKTOP, PHONE, DemoPage  # noqa: E402

DEMOS = ("tumblebox", "spiralgrove")
START_TIMEOUT_S = 30
SHOWN_AFTER_S = 2.0


def take(pages_dir, demo, screen, path):
    page = DemoPage(pages_dir, demo, screen=screen)
    try:
        page.wait_for('document.body.dataset.state === "running"', START_TIMEOUT_S)
        time.sleep(SHOWN_AFTER_S)
        shot = page.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": {
            "x": 0, "y": 0, "width": screen.width, "height": screen.height, "scale": 1 / screen.scale}})
        with open(path, "wb") as picture:
            picture.write(base64.b64decode(shot["data"]))
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description="Takes the pictures of the demo pages on a phone and a desktop.")
    parser.add_argument("pages_dir")
    parser.add_argument("out_dir")
    options = parser.parse_args()
    for demo in DEMOS:
        for screen, name in ((PHONE, "phone"), (DESKTOP, "desktop")):
            path = os.path.join(options.out_dir, f"web-{name}-{demo}.png")
            take(options.pages_dir, demo, screen, path)
            print(f"take_page_pictures: {path}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
