"""Opens every page on a table of screens in headless Chromium (harness/
page_driver.py): phones with touch, a narrow desktop window and a desktop.
On each, the page is laid out at the screen's own width and scale, nothing
scrolls sideways, the text keeps a readable size, and the whole canvas shows
inside the window at 4:3, scaled down from its 640x480 drawing buffer only
where the page is narrower (on a desktop, at its own size). A demo page
shows its touch buttons, under the picture and for exactly its keys, on a
screen with touch, and none without. Exits 0 when every check passes, 1
otherwise.

Usage: screen_check.py PAGES_DIR
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from page_driver import DESKTOP, NARROW_WINDOW, PHONE, SMALL_PHONE, DemoPage  # noqa: E402
from page_check import START_TIMEOUT_S, check, checked, exit_with  # noqa: E402

SCREENS = (PHONE, SMALL_PHONE, NARROW_WINDOW, DESKTOP)
# Each demo's keys, as its touch buttons name them; the index has none.
PAGES = {"tumblebox": {" ", "Escape"},
         "spiralgrove": {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Escape"},
         "index": None}
BUFFER = (640, 480)
# Text no smaller than this, in CSS pixels shown at a scale of 1.
SMALLEST_TEXT_PX = 12
# A fingertip's target, in CSS pixels.
SMALLEST_BUTTON_PX = 44
# Rounding of fractional layout sizes.
SLACK_PX = 1

LAYOUT = """(() => {
  const rect = (element) => element ? element.getBoundingClientRect().toJSON() : null;
  const canvas = document.getElementById("canvas");
  const controls = document.getElementById("touch-controls");
  const texts = Array.from(document.body.querySelectorAll("*")).filter((element) =>
    Array.from(element.childNodes).some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()));
  const visible = (element) => element.getClientRects().length > 0;
  return {
    inner: {width: innerWidth, height: innerHeight}, client: document.documentElement.clientWidth,
    scroll: document.documentElement.scrollWidth, scale: visualViewport.scale,
    smallestText: Math.min(...texts.filter(visible).map((element) => parseFloat(getComputedStyle(element).fontSize))),
    widestText: Math.max(...texts.filter(visible).map((element) => element.getBoundingClientRect().right)),
    body: document.body.clientWidth - parseFloat(getComputedStyle(document.body).paddingLeft)
          - parseFloat(getComputedStyle(document.body).paddingRight),
    canvas: rect(canvas), buffer: canvas ? [canvas.width, canvas.height] : null,
    controls: controls && visible(controls) ? rect(controls) : null,
    buttons: controls ? Array.from(controls.querySelectorAll("button")).filter(visible)
                          .map((button) => ({key: button.dataset.key, box: rect(button)})) : [],
  };
})()"""


def placed(box):
    return f"{box['width']:.0f}x{box['height']:.0f} at ({box['left']:.0f}, {box['top']:.0f})" if box else "none"


def inside(box, width, height):
    return box["left"] >= 0 and box["top"] >= 0 and box["right"] <= width + SLACK_PX and box["bottom"] <= height + SLACK_PX


def check_layout(page, screen, name, keys):
    where = f"{name} on a {screen.name} ({screen.width}x{screen.height})"
    shown = page.evaluate(LAYOUT)
    inner = shown["inner"]
    check(inner["width"] == screen.width and shown["scale"] == 1,
          f"{where}: laid out at the screen's width, unscaled ({inner['width']} px at {shown['scale']})")
    check(shown["scroll"] <= shown["client"] and shown["widestText"] <= shown["client"] + SLACK_PX,
          f"{where}: nothing scrolls sideways ({shown['scroll']} px of page, text to {shown['widestText']:.0f},"
          f" in {shown['client']})")
    check(shown["smallestText"] >= SMALLEST_TEXT_PX, f"{where}: the smallest text is {shown['smallestText']} px")
    if keys is None:
        return
    canvas = shown["canvas"]
    check(inside(canvas, shown["client"], inner["height"]),
          f"{where}: the whole canvas is inside the window ({placed(canvas)} in {shown['client']}x{inner['height']})")
    expected = min(BUFFER[0], shown["body"])
    check(abs(canvas["width"] - expected) <= SLACK_PX and abs(canvas["height"] * 4 - canvas["width"] * 3) <= 4 * SLACK_PX,
          f"{where}: the canvas fills the page's width up to its own, at 4:3"
          f" ({canvas['width']}x{canvas['height']}, page {shown['body']})")
    check(shown["buffer"] == list(BUFFER), f"{where}: the drawing buffer stays {BUFFER} ({shown['buffer']})")
    buttons = shown["buttons"]
    if not screen.touch:
        check(shown["controls"] is None and not buttons, f"{where}: no touch button shows ({len(buttons)})")
        return
    controls = shown["controls"]
    check(controls is not None and controls["top"] >= canvas["bottom"] and inside(controls, shown["client"], inner["height"]),
          f"{where}: the touch buttons show under the picture, inside the window ({placed(controls)})")
    named = {button["key"] for button in buttons}
    check(named == keys and len(buttons) == len(keys), f"{where}: one button for each of its keys ({sorted(named)})")
    small = [button["key"] for button in buttons
             if min(button["box"]["width"], button["box"]["height"]) < SMALLEST_BUTTON_PX]
    check(not small, f"{where}: every button takes a fingertip (too small: {small})")


def main():
    parser = argparse.ArgumentParser(description="Checks every page on phones, a narrow window and a desktop.")
    parser.add_argument("pages_dir")
    options = parser.parse_args()
    page = DemoPage(options.pages_dir, "index", screen=SCREENS[0])

    def checks(page):
        for screen in SCREENS:
            page.emulate(screen)
            for name, keys in PAGES.items():
                page.open(name)
                if keys is not None:  # laid out as it runs: SDL has set the canvas's size
                    page.wait_for('document.body.dataset.state === "running"', START_TIMEOUT_S)
                check_layout(page, screen, name, keys)

    return checked(page, checks)


if __name__ == "__main__":
    exit_with(main)
