"""Binvane's window cannot be made smaller than its minimum, 540 x 400 outer
(as on Windows; its client area, the X window, 532 x 369 inside a sizeable
frame of 4 and a caption of 23): not by
a client's resize request (xdotool windowsize), and under a window manager
not by dragging it smaller (openbox's Alt+right-button drag). It has no
maximise button, so a window manager's maximise or full-screen request
leaves it as it was. The size is read back from the X server and from the
program's own geometry file."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from binvane_e2e import TITLE  # noqa: E402

MINIMUM = (532, 369)  # the client area of 540 x 400
TOO_SMALL = (340, 210)  # Save and the status bar hidden
SETTLE = 0.5  # long enough for a snap back that was going to happen


def main():
    harness.require_tools()
    with harness.XSession("binvane_resize") as x:
        run(x)
    print("ok")


def sizes(app):
    """The window's size as the X server and as the program see it; the
    program's is None until its geometry file lists the window (the wait's
    message is made before the first look)."""
    form = app.control("Form1")
    return app.window_size(), (form.w, form.h) if form else None


def assert_not_below(app, what):
    for who, (w, h) in zip(("X server", "program"), sizes(app)):
        assert w >= MINIMUM[0] and h >= MINIMUM[1], \
            f"{what}: the {who} has the window at {w} x {h}, below {MINIMUM[0]} x {MINIMUM[1]}"


def drag_corner(x, app, dx, dy, steps=8):
    """Alt + right button held near the bottom-right corner and moved by
    (dx, dy): openbox resizes the window from that corner. Returns the
    smallest X size seen while the button was down."""
    f = app.control("Form1")
    x0, y0 = f.x + f.w - 20, f.y + f.h - 20
    seen = []
    # No --sync: it waits for ever when the pointer is already there.
    x.xdotool("mousemove", x0, y0)
    x.xdotool("keydown", "alt")
    x.xdotool("mousedown", 3)
    try:
        for i in range(1, steps + 1):
            x.xdotool("mousemove", x0 + dx * i // steps, y0 + dy * i // steps)
            time.sleep(0.03)
            seen.append(app.window_size())
    finally:
        x.xdotool("mouseup", 3)
        x.xdotool("keyup", "alt")
    return min(w for w, _ in seen), min(h for _, h in seen)


def run(x):
    app = x.start([x.bin("binvane")])
    app.wait_window(TITLE)
    harness.wait_until(lambda: sizes(app) == (MINIMUM, MINIMUM), 5,
                       f"the window at {MINIMUM} (now {sizes(app)})")

    # A client's request for a smaller size.
    app.resize_window(*TOO_SMALL)
    time.sleep(SETTLE)
    harness.wait_until(lambda: sizes(app) == (MINIMUM, MINIMUM), 5,
                       f"the window back at {MINIMUM} (now {sizes(app)})")
    x.screenshot("resize_request")

    if not x.wm:
        return
    # The window manager's own resize: larger works, smaller stops at the minimum.
    drag_corner(x, app, 100, 80)
    harness.wait_until(lambda: all(w > MINIMUM[0] and h > MINIMUM[1] for w, h in sizes(app)),
                       5, f"the window dragged larger (now {sizes(app)})")
    x.screenshot("dragged_larger")
    large = app.window_size()
    w, h = drag_corner(x, app, TOO_SMALL[0] - large[0], TOO_SMALL[1] - large[1])
    assert w >= MINIMUM[0] and h >= MINIMUM[1], f"dragged down to {w} x {h}"
    time.sleep(SETTLE)
    x.screenshot("dragged_smaller")
    assert_not_below(app, "dragged smaller")
    harness.wait_until(lambda: sizes(app) == (MINIMUM, MINIMUM), 5,
                       f"the window at its minimum {MINIMUM} (now {sizes(app)})")

    # No maximise button: asking the window manager to maximise (openbox
    # offers it in spite of the missing button) or to fill the screen
    # changes nothing.
    for states in (("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"),
                   ("_NET_WM_STATE_FULLSCREEN",)):
        app.ask_wm_state(*states)
        time.sleep(SETTLE)
        harness.wait_until(lambda: sizes(app) == (MINIMUM, MINIMUM), 5,
                           f"the window after {states} at {MINIMUM} (now {sizes(app)})")
        x.screenshot("asked_" + states[0].rsplit("_", 1)[1].lower())


if __name__ == "__main__":
    main()
