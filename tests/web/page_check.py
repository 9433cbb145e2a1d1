"""Opens one demo's page in headless Chromium (harness/page_driver.py) and
checks it: the scene shows, a key changes the picture, frames advance,
Escape ends the frame loop, the page's text is the page's own (none of
Emscripten's notes), the big files come compressed and the favicon is there;
or, given a broken model, that the page shows its message and status; or,
in a browser without WebGL, that the page says the demo cannot run. The
index page is checked against the demo pages' look. Also prints the frame
rate. Exits 0 when every check passes, 1 otherwise.

Usage: page_check.py PAGES_DIR DEMO [--model FILE --expect-status N --expect-text TEXT]
       page_check.py PAGES_DIR DEMO --no-webgl
       page_check.py PAGES_DIR index
"""

import argparse
import os
import sys
import time

# The page driver is the harness's, shared with the frame-rate benchmark.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from page_driver import NO_WEBGL_ARGUMENTS, DemoPage  # noqa: E402

# A colour channel's bounds for black and for the white floor.
BLACK_BELOW = 16
WHITE_ABOVE = 235
# A pixel has changed when its channels differ by more than this in all.
CHANGED_ABOVE = 48
START_TIMEOUT_S = 30
END_TIMEOUT_S = 10
FRAMES_BEFORE_CHECKS = 20
RATE_SECONDS = 2.0
# What Emscripten's runtime prints for developers, never to be read on a page.
RUNTIME_NOTES = ("WARNING", "SDL_Quit called", "using emscripten")
# The states a page settles in (web/page.js), as against loading.
SETTLED_STATES = ("no-webgl", "running", "ended", "aborted", "failed")
SETTLE_S = 1.0
# A compressed wasm is well under this share of its size.
COMPRESSED_BELOW = 0.6

# The icon the page names, and the one asked for by name.
FAVICONS = """
const link = document.querySelector('link[rel~="icon"]');
const hrefs = (link ? [link.href] : []).concat([new URL("/favicon.ico", location.href).href]);
Promise.all(hrefs.map((href) => fetch(href).then((reply) => ({href: href, status: reply.status,
                                                              type: reply.headers.get("content-type")}))))
  .then((icons) => done({named: !!link, icons: icons}), (error) => done({error: String(error)}));
"""
# The page's own fetch of NAME (resource timing) and a fresh one's header.
HOW_SENT = """
const name = arguments[0];
const entry = performance.getEntriesByType("resource").find((e) => e.name.endsWith("/" + name));
fetch(name, {cache: "no-store"}).then((reply) => reply.arrayBuffer().then((bytes) => done({
  coding: reply.headers.get("content-encoding"), bytes: bytes.byteLength,
  encoded: entry ? entry.encodedBodySize : null, decoded: entry ? entry.decodedBodySize : null})),
  (error) => done({error: String(error)}));
"""
LOOK = """({background: getComputedStyle(document.body).backgroundColor, colour: getComputedStyle(document.body).color,
            font: getComputedStyle(document.body).fontFamily})"""

failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def checked(page, checks):
    """Runs checks(page), then checks that the page raised no uncaught error,
    and closes it: 1 if any check failed, else 0."""
    try:
        checks(page)
        errors = page.page_errors()
        check(not errors, f'no uncaught page error ({"; ".join(errors)})')
    finally:
        page.close()
    return 1 if failures else 0


def exit_with(main):
    """Exits with main()'s status; a page that never got going, or a browser
    that never started, is a failure with its reason."""
    try:
        sys.exit(main())
    except Exception as error:
        print(f"FAIL: {type(error).__name__}: {error}", flush=True)
        sys.exit(1)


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


def check_page_text(page):
    """The page shows its own text: none of the runtime's notes, nothing
    wider than the window."""
    text = page.evaluate("document.body.innerText")
    for note in RUNTIME_NOTES:
        check(note not in text, f'the page shows no "{note}" line')
    width = page.evaluate("({page: document.documentElement.scrollWidth, window: document.documentElement.clientWidth})")
    check(width["page"] <= width["window"], f'no line widens the page ({width["page"]} px in {width["window"]})')


def check_favicon(page):
    found = page.evaluate_async(FAVICONS)
    check(found.get("named"), "the page names its icon")
    for icon in found.get("icons", [{"error": found.get("error")}]):
        check(icon.get("status") == 200 and (icon.get("type") or "").startswith("image/"), f"the favicon is there: {icon}")


def check_sent_compressed(page, name):
    sent = page.evaluate_async(HOW_SENT, name)
    check(sent.get("coding") in ("gzip", "br"), f'{name} comes with Content-Encoding gzip or br (got {sent.get("coding")})')
    check(sent.get("decoded") == sent.get("bytes") and sent.get("encoded") is not None
          and sent["encoded"] < sent["bytes"] * COMPRESSED_BELOW,
          f'the page got {name} compressed ({sent.get("encoded")} bytes on the wire for {sent.get("decoded")})')


def check_no_webgl(page, demo):
    page.wait_for(" || ".join(f'document.body.dataset.state === "{state}"' for state in SETTLED_STATES), START_TIMEOUT_S)
    time.sleep(SETTLE_S)  # a page that went on to start would show it by now
    shown = page.evaluate('({state: document.body.dataset.state, text: document.body.innerText,'
                          ' line: document.getElementById("status").textContent,'
                          ' webgl: !!document.createElement("canvas").getContext("webgl")})')
    check(not shown["webgl"], "the browser gives no WebGL (the premise)")
    check(shown["state"] == "no-webgl", f'the page knows it cannot run (state {shown["state"]})')
    check(f"{demo} cannot run here" in shown["line"] and "WebGL" in shown["line"],
          f'the page says why it cannot run: "{shown["line"]}"')
    check("is running" not in shown["text"], "the page never says the demo runs")


def check_index(page):
    index = page.evaluate(LOOK)
    links = page.evaluate('Array.from(document.querySelectorAll("a")).map((a) => a.getAttribute("href"))')
    check("tumblebox.html" in links and "spiralgrove.html" in links, f"the index links both demos ({links})")
    check_favicon(page)
    page.driver.get(page.base_url + "tumblebox.html")
    demo = page.evaluate(LOOK)
    check(index == demo, f"the index looks like the demo pages ({index} against {demo})")


def check_start_up_failure(page, demo, status, text):
    page.wait_for('document.body.dataset.state === "ended"', START_TIMEOUT_S)
    shown = page.evaluate('({status: document.body.dataset.exitStatus, output: document.getElementById("output").textContent,'
                          ' line: document.getElementById("status").textContent})')
    check(shown["status"] == status, f'{demo} ends with status {status} (got {shown["status"]}): "{shown["line"]}"')
    check(text is None or text in shown["output"], f'the page shows the message "{text}" (shows "{shown["output"].strip()}")')
    check_page_text(page)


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
    check_page_text(page)
    check_favicon(page)
    check_sent_compressed(page, f"{demo}.wasm")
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
    parser.add_argument("demo", choices=["tumblebox", "spiralgrove", "index"])
    parser.add_argument("--model", help="served in place of the page's own model")
    parser.add_argument("--expect-status", help="the page is to end at start-up with this status")
    parser.add_argument("--expect-text", help="and show this in its output")
    parser.add_argument("--no-webgl", action="store_true", help="in a browser that gives no WebGL")
    options = parser.parse_args()
    page = DemoPage(options.pages_dir, options.demo, options.model,
                    arguments=NO_WEBGL_ARGUMENTS if options.no_webgl else None)

    def checks(page):
        if options.demo == "index":
            check_index(page)
        elif options.no_webgl:
            check_no_webgl(page, options.demo)
        elif options.expect_status is not None:
            check_start_up_failure(page, options.demo, options.expect_status, options.expect_text)
        else:
            check_running_page(page, options.demo)

    return checked(page, checks)


if __name__ == "__main__":
    exit_with(main)
