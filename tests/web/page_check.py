"""Opens one demo's page in headless Chromium (harness/page_driver.py) and
checks it: the scene shows, a key changes the picture, frames advance,
Escape ends the frame loop; or, given a broken model, that the page shows
its message and status. Also prints the frame rate. Exits 0 when every check
passes, 1 otherwise.

Usage: page_check.py PAGES_DIR DEMO [--model FILE --expect-status N --expect-text TEXT]
"""

import argparse
import os
import sys
import time

# The page driver is the harness's, shared with the frame-rate benchmark.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from page_driver import DemoPage  # noqa: E402

# A colour channel's bounds for black and for the white floor.
BLACK_BELOW = 16
WHITE_ABOVE = 235
# A pixel has changed when its channels differ by more than this in all.
CHANGED_ABOVE = 48
START_TIMEOUT_S = 30
END_TIMEOUT_S = 10
FRAMES_BEFORE_CHECKS = 20
RATE_SECONDS = 2.0

failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def is_black(pixel):
    return pixel[0] < BLACK_BELOW and pixel[1] < BLACK_BELOW and pixel[2] < BLACK_BELOW


def is_white(pixel):
    return pixel[0] > WHITE_ABOVE and pixel[1] > WHITE_ABOVE and pixel[2] > WHITE_ABOVE


def count(picture, test):
    return sum(1 for pixel in picture.pixels() if test(pixel))


def colours(picture):
    """Distinct colours but black, to four bits a channel."""
    return len({(r >> 4, g >> 4, b >> 4) for r, g, b in picture.pixels() if not is_black((r, g, b))})


def changed(a, b):
    return sum(1 for p, q in zip(a.pixels(), b.pixels())
               if abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > CHANGED_ABOVE)


def column_change(a, b):
    """Non-black pixels per column, compared: trees twist in place, but
    turning moves them sideways."""
    def columns(picture):
        lit = [0] * picture.width
        for at, pixel in enumerate(picture.pixels()):
            if not is_black(pixel):
                lit[at % picture.width] += 1
        return lit
    return sum(abs(p - q) for p, q in zip(columns(a), columns(b)))


def check_start_up_failure(page, demo, status, text):
    page.wait_for('document.body.dataset.state === "ended"', START_TIMEOUT_S)
    shown = page.evaluate('({status: document.body.dataset.exitStatus, output: document.getElementById("output").textContent,'
                          ' line: document.getElementById("status").textContent})')
    check(shown["status"] == status, f'{demo} ends with status {status} (got {shown["status"]}): "{shown["line"]}"')
    check(text is None or text in shown["output"], f'the page shows the message "{text}" (shows "{shown["output"].strip()}")')


def check_tumblebox_scene(page, first):
    total = first.width * first.height
    white = count(first, is_white)
    check(white > total * 0.05, f"the white floor shows ({white} of {total} pixels white)")
    model = total - white - count(first, is_black)
    check(model > 200, f"the model shows, neither floor nor background ({model} pixels)")
    time.sleep(1.5)
    before = page.canvas_picture()
    page.hold_key(" ", 0.1)
    time.sleep(0.15)
    after = page.canvas_picture()
    # Thrown again from its start point, the model is far from where it had got to.
    moved = changed(before, after)
    check(moved > 300, f"space throws the model again ({moved} pixels changed)")


def check_spiralgrove_scene(page, first):
    total = first.width * first.height
    black = count(first, is_black)
    check(total * 0.3 < black < total, f"trees on black ({black} of {total} pixels black)")
    check(colours(first) > 20, f"trees of many colours ({colours(first)} colours)")
    a = page.canvas_picture()
    time.sleep(0.6)
    b = page.canvas_picture()
    page.hold_key("ArrowRight", 0.6)
    c = page.canvas_picture()
    twisting, turning = column_change(a, b), column_change(b, c)
    check(turning > 2 * twisting + 500, f"turning changes far more than the twist alone ({turning} against {twisting} pixels)")


def check_running_page(page, demo):
    page.wait_for(f"((window.Module && Module.framesRun) || 0) > {FRAMES_BEFORE_CHECKS}", START_TIMEOUT_S)
    page.focus_canvas()
    rate = page.frame_rate(RATE_SECONDS)
    print(f"{demo}: {rate:.1f} frames per second in headless Chromium", flush=True)
    check(rate > 0, "frames advance")
    first = page.canvas_picture()
    if demo == "tumblebox":
        check_tumblebox_scene(page, first)
    else:
        check_spiralgrove_scene(page, first)
    check(page.state() == "running", "the demo still runs before Escape")
    page.press("Escape")
    try:
        page.wait_for('document.body.dataset.state === "ended"', END_TIMEOUT_S)
    except Exception:
        pass  # judged just below, with what the page shows
    ended = page.evaluate('({state: document.body.dataset.state, status: document.body.dataset.exitStatus,'
                          ' frames: Module.framesRun, line: document.getElementById("status").textContent})')
    check(ended["state"] == "ended" and ended["status"] == "0", f'Escape ends the demo with status 0: "{ended["line"]}"')
    time.sleep(0.5)
    later = page.frames_run()
    check(later == ended["frames"], f'no frame runs after Escape ({ended["frames"]} then {later})')


def main():
    parser = argparse.ArgumentParser(description="Checks one demo's page in headless Chromium.")
    parser.add_argument("pages_dir")
    parser.add_argument("demo", choices=["tumblebox", "spiralgrove"])
    parser.add_argument("--model", help="served in place of the page's own model")
    parser.add_argument("--expect-status", help="the page is to end at start-up with this status")
    parser.add_argument("--expect-text", help="and show this in its output")
    options = parser.parse_args()
    page = DemoPage(options.pages_dir, options.demo, options.model)
    try:
        if options.expect_status is not None:
            check_start_up_failure(page, options.demo, options.expect_status, options.expect_text)
        else:
            check_running_page(page, options.demo)
        errors = page.page_errors()
        check(not errors, f'no uncaught page error ({"; ".join(errors)})')
    finally:
        page.close()
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # a page that never got going, or a browser that never started
        print(f"FAIL: {type(error).__name__}: {error}", flush=True)
        sys.exit(1)
