"""Drives one demo's page with its touch buttons, in headless Chromium with a
phone's screen and touch (harness/page_driver.py): each button types the
demo's key through the same path as the keyboard, so the program answers as
it answers the key. tumblebox: a tap on Throw throws the model again from
its start point and gives the document the very events space gives.
spiralgrove: holding the forward arrow walks until the finger lifts, with
one key-down and one key-up; a finger that slides off the right arrow stops
the turn; two fingers hold two arrows, each released on its own, or one
arrow until the last lifts. Either: End ends the page with its exit line,
and no frame runs after it. Exits 0 when every check passes, 1 otherwise.

Usage: touch_check.py PAGES_DIR DEMO
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from page_driver import PHONE, DemoPage  # noqa: E402
from page_check import (END_TIMEOUT_S, FRAMES_BEFORE_CHECKS, START_TIMEOUT_S, check, checked,  # noqa: E402
                        column_change, exit_with)

HOLD_S = 0.6
SETTLE_S = 0.15
# The model as the fixed camera shows it at its start point (0, 1, 0), as
# fractions of the canvas (on every screen: the picture is only scaled),
# give or take this across and up, over the first few tenths of a second of
# a throw (its horizontal speed, up to 7 units a second, moves it across).
START_POINT = (0.5, 0.42)
START_POINT_BY = (0.15, 0.1)
# About the top of a throw: the model shows well above its start point.
RISE_S = 0.8
COLOURED_ABOVE = 40
MODEL_PIXELS_AT_LEAST = 20
# What an event is to the program: everything but when it came.
EVENT_FIELDS = ("type", "key", "code", "keyCode", "which", "bubbles", "cancelable", "target")


def control(key):
    return f'#touch-controls button[data-key="{key}"]'


def events_since(page, seen):
    """The key events after the first SEEN, each as the program would see it."""
    return [tuple(event[field] for field in EVENT_FIELDS) for event in page.key_events()[seen:]]


def kinds(events):
    return [(event[0], event[1]) for event in events]


def model_centre(picture):
    """Where the model shows, as fractions of the canvas's width and height:
    the middle of its coloured pixels (the floor, its grey edges and the
    background have none), or None."""
    x = y = n = 0
    for at, (r, g, b) in enumerate(picture.pixels()):
        if max(r, g, b) - min(r, g, b) > COLOURED_ABOVE:
            x, y, n = x + at % picture.width, y + at // picture.width, n + 1
    return (x / n / picture.width, y / n / picture.height) if n > MODEL_PIXELS_AT_LEAST else None


def at_start_point(centre):
    return centre is not None and all(abs(c - s) < by for c, s, by in zip(centre, START_POINT, START_POINT_BY))


def shown(centre):
    return "nowhere" if centre is None else f"({centre[0]:.2f}, {centre[1]:.2f})"


def check_tap_throws(page):
    # Thrown, the model starts at the pen's start point and rises for about
    # a second: two taps, the second while the first throw has it high up.
    seen = len(page.key_events())
    page.tap(control(" "))
    first = model_centre(page.canvas_picture())
    check(at_start_point(first), f"a tap on Throw puts the model at its start point (it shows at {shown(first)})")
    time.sleep(RISE_S)
    risen = model_centre(page.canvas_picture())
    check(risen is not None and risen[1] < START_POINT[1] - START_POINT_BY[1],
          f"and throws it up from there (it shows at {shown(risen)})")
    page.tap(control(" "))
    second = model_centre(page.canvas_picture())
    check(at_start_point(second), f"a second tap throws it again from the start point (it shows at {shown(second)})")
    tapped = events_since(page, seen)
    check(kinds(tapped) == [("keydown", " "), ("keyup", " ")] * 2,
          f"each tap types space once: a key-down and a key-up ({kinds(tapped)})")
    # The same key from the keyboard, the picture focused as a user leaves it.
    page.focus_canvas()
    seen = len(page.key_events())
    page.press(" ")
    time.sleep(SETTLE_S)
    typed = events_since(page, seen)
    check(tapped[:2] == typed, f"the document hears a tap as it hears space typed ({tapped[:2]} against {typed})")


def motion_over_a_hold(page):
    """How far the picture moves over HOLD_S, once the last touch has settled."""
    time.sleep(SETTLE_S)
    before = page.canvas_picture()
    time.sleep(HOLD_S)
    return column_change(before, page.canvas_picture())


def check_hold_walks(page):
    seen = len(page.key_events())
    page.touch_down(control("ArrowUp"))
    walking = motion_over_a_hold(page)
    held = events_since(page, seen)
    page.touch_up()
    resting = motion_over_a_hold(page)
    released = events_since(page, seen)
    check(walking > 2 * resting + 500, f"holding forward walks, and the walk ends with the finger ({walking} pixels"
                                       f" moved while held, {resting} after)")
    check(kinds(held) == [("keydown", "ArrowUp")], f"a held arrow types one key-down and no more ({kinds(held)})")
    check(kinds(released) == [("keydown", "ArrowUp"), ("keyup", "ArrowUp")],
          f"lifting the finger types its one key-up ({kinds(released)})")


def check_slide_off_releases(page):
    seen = len(page.key_events())
    page.touch_down(control("ArrowRight"))
    turning = motion_over_a_hold(page)
    # Up onto the picture, well clear of every button.
    box = page.evaluate('document.getElementById("canvas").getBoundingClientRect().toJSON()')
    page.touch_move((box["x"] + box["width"] / 2, box["y"] + box["height"] / 2))
    time.sleep(SETTLE_S)
    slid = events_since(page, seen)
    after = motion_over_a_hold(page)
    page.touch_up()
    time.sleep(SETTLE_S)
    lifted = events_since(page, seen)
    check(turning > 2 * after + 500, f"a finger sliding off the right arrow stops the turn ({turning} pixels moved while"
                                     f" on it, {after} after)")
    check(kinds(slid) == [("keydown", "ArrowRight"), ("keyup", "ArrowRight")],
          f"sliding off types the arrow's key-up ({kinds(slid)})")
    check(lifted == slid, f"lifting the finger after it types nothing more ({kinds(lifted)})")


def check_two_fingers(page):
    """Walking and turning at once, as on a phone: each finger its own key."""
    seen = len(page.key_events())
    page.touch_down(control("ArrowUp"), finger=1)
    page.touch_down(control("ArrowRight"), finger=2)
    time.sleep(SETTLE_S)
    both = kinds(events_since(page, seen))
    page.touch_up(finger=2)
    time.sleep(SETTLE_S)
    one = kinds(events_since(page, seen))
    page.touch_up(finger=1)
    time.sleep(SETTLE_S)
    none = kinds(events_since(page, seen))
    check(both == [("keydown", "ArrowUp"), ("keydown", "ArrowRight")]
          and one == both + [("keyup", "ArrowRight")] and none == one + [("keyup", "ArrowUp")],
          f"two fingers hold two arrows, each let go on its own ({none})")
    # Two on one arrow: it is held until the last lifts.
    seen = len(page.key_events())
    page.touch_down(control("ArrowUp"), finger=1)
    page.touch_down(control("ArrowUp"), finger=2)
    page.touch_up(finger=1)
    time.sleep(SETTLE_S)
    one = kinds(events_since(page, seen))
    page.touch_up(finger=2)
    time.sleep(SETTLE_S)
    none = kinds(events_since(page, seen))
    check(one == [("keydown", "ArrowUp")] and none == one + [("keyup", "ArrowUp")],
          f"two fingers on one arrow hold it until the last lifts ({one}, then {none})")


def check_end_ends(page, demo):
    check(page.state() == "running", "the demo still runs before End")
    page.tap(control("Escape"))
    try:
        page.wait_for('document.body.dataset.state === "ended"', END_TIMEOUT_S)
    except Exception:
        pass  # judged just below, with what the page shows
    ended = page.evaluate('({state: document.body.dataset.state, status: document.body.dataset.exitStatus,'
                          ' frames: Module.framesRun, line: document.getElementById("status").textContent,'
                          ' usable: Array.from(document.querySelectorAll("#touch-controls button"))'
                          '.filter((button) => !button.disabled).length})')
    line = f"{demo} has ended (exit status 0)."
    check(ended["state"] == "ended" and ended["status"] == "0" and ended["line"] == line,
          f'End ends the demo with status 0 and says "{line}" (says "{ended["line"]}")')
    time.sleep(0.5)
    later = page.frames_run()
    check(later == ended["frames"], f'no frame runs after End ({ended["frames"]} then {later})')
    check(ended["usable"] == 0, f'the buttons are off once the demo has ended ({ended["usable"]} still on)')


def main():
    parser = argparse.ArgumentParser(description="Drives one demo's page with its touch buttons, on a phone's screen.")
    parser.add_argument("pages_dir")
    parser.add_argument("demo", choices=["tumblebox", "spiralgrove"])
    options = parser.parse_args()
    page = DemoPage(options.pages_dir, options.demo, screen=PHONE)

    def checks(page):
        page.wait_for(f"((window.Module && Module.framesRun) || 0) > {FRAMES_BEFORE_CHECKS}", START_TIMEOUT_S)
        if options.demo == "tumblebox":
            check_tap_throws(page)
        else:
            check_hold_walks(page)
            check_slide_off_releases(page)
            check_two_fingers(page)
        check_end_ends(page, options.demo)

    return checked(page, checks)


if __name__ == "__main__":
    exit_with(main)
