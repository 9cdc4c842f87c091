"""Both programs on a dark desktop (Qt's GTK theme with Adwaita's dark
variant) and on a light one: text must stand out from what it stands
on, radio buttons must look different checked and unchecked, a message box
must be readable; the screenshots are kept. Atrelle's ADVANCE dialog and its "Wait ...." window
must be dialogs that belong to the main window (WM_TRANSIENT_FOR, window
type dialog), as message boxes are. Every step checks the bytes on the wire."""

import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import TITLE, connect, retype, run_with_adapters, texts  # noqa: E402
import binvane_e2e  # noqa: E402

DARK = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
LIGHT = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita"}
DIALOG = "Device UART Configure (V1.0)"
WAIT = "Wait ...."


def gray(x, path, rect):
    """The grey levels (0 to 255) of a rectangle of a screenshot, row by row."""
    left, top, w, h = rect
    r = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{left}+{top}", "+repage",
                        "-colorspace", "Gray", "-depth", "8", "gray:-"],
                       capture_output=True, check=True, timeout=harness.DEFAULT_TIMEOUT)
    assert len(r.stdout) == w * h, f"{len(r.stdout)} bytes for {w}x{h}"
    return r.stdout


def assert_readable(x, path, control, what):
    """Dark text on a light ground, as the classic colours draw it."""
    levels = sorted(gray(x, path, (control.x, control.y, control.w, control.h)))
    ground, ink = levels[len(levels) // 2], levels[0]
    assert ground - ink >= 120, f"{what}: text {ink} on {ground}, too close ({path})"
    assert ground >= 160, f"{what}: the ground is dark ({ground}), the forms were drawn light"


def window_props(x, window):
    out = subprocess.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR",
                          "_NET_WM_WINDOW_TYPE"], env=x.env(), capture_output=True, text=True,
                         check=True, timeout=harness.DEFAULT_TIMEOUT).stdout
    transient = type_ = None
    for line in out.splitlines():
        if line.startswith("WM_TRANSIENT_FOR") and "#" in line:
            transient = int(line.split("#")[1].strip(), 16)
        if line.startswith("_NET_WM_WINDOW_TYPE") and "=" in line:
            type_ = line.split("=", 1)[1].strip()
    return transient, type_


def assert_dialog_of(x, app, title, main):
    window = harness.wait_until(
        lambda: app.session.xdotool("search", "--onlyvisible", "--name",
                                    harness._ere_exact(title), check=False).split(),
        harness.DEFAULT_TIMEOUT,
        f"window {title!r}")[0]
    transient, type_ = window_props(x, window)
    assert transient == int(main), f"{title!r} belongs to {transient}, not the main window {main}"
    assert type_ and "_NET_WM_WINDOW_TYPE_DIALOG" in type_, f"{title!r} has window type {type_}"


def gtk_theme_plugin():
    """Qt's GTK platform theme (qt6-gtk-platformtheme): without it Qt would
    give these programs its own light palette, and the test would prove nothing."""
    return glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so")


def main():
    if not gtk_theme_plugin():
        print("qt6-gtk-platformtheme is missing: no dark desktop to run on")
        sys.exit(77)
    run_with_adapters("desktop", run, {"com": 1, "extra": ("--silent-set", "DN")})


def run(x, config_home, emu):
    atrelle(x, config_home, emu)
    binvane(x, DARK, "dark")
    binvane(x, LIGHT, "light")


def atrelle(x, config_home, emu):
    light = x.start([x.bin("atrelle")], env=LIGHT, config_home=config_home)
    light.wait_window(TITLE)
    connect(light, emu)
    assert_panel_readable(x, light, x.screenshot("atrelle_light"))
    light.close_window()
    assert light.wait_exit(timeout=10) == 0, light.output()
    x.xdotool("mousemove", 1, 1)  # the next CONNECT lies where this one was

    app = x.start([x.bin("atrelle")], env=DARK, config_home=config_home)
    main_window = app.wait_window(TITLE)
    wire = connect(app, emu)
    assert wire.startswith(b"ATGDM#") and wire.endswith(b"ATGRB#"), wire
    assert_panel_readable(x, app, x.screenshot("atrelle_dark"))
    dialogs(x, app, emu, main_window)


def assert_panel_readable(x, app, path):
    g = app.geometry()
    for name in ("serialForm.rbMaster", "serialForm.rbSlave", "serialForm.btnSet"):
        assert_readable(x, path, g.find(name), name)
    # The Slave the adapter holds is checked, Master is not: their indicators differ.
    master, slave = g.find("serialForm.rbMaster"), g.find("serialForm.rbSlave")
    assert (slave.state, master.state) == (1, 0), (slave.state, master.state)
    side = min(master.h, 16)
    a = gray(x, path, (master.x, master.y + (master.h - side) // 2, side, side))
    b = gray(x, path, (slave.x, slave.y + (slave.h - side) // 2, side, side))
    differing = sum(1 for p, q in zip(a, b) if abs(p - q) > 60)
    assert differing >= 6, f"checked and unchecked look alike ({differing} pixels differ)"


def dialogs(x, app, emu, main_window):
    mark = emu.mark()
    app.click("btnAdvance")
    assert_dialog_of(x, app, DIALOG, main_window)
    x.screenshot("advance_dark")
    app.key("Escape")
    harness.wait_until(lambda: not app.shown(DIALOG), harness.DEFAULT_TIMEOUT, "the dialog closed")
    assert emu.received(mark) == b"", emu.received(mark)

    # A name the adapter never confirms keeps the progress window up for a while.
    retype(app, "edLocalDN", "Quiet")
    mark = emu.mark()
    app.click("btnSet")
    assert_dialog_of(x, app, WAIT, main_window)
    x.screenshot("wait_dark")
    emu.wait_wire(mark, lambda b: b.startswith(b"ATSDNQuiet#"), "the name sent")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the progress window closed by the time-out")
    assert texts(app).get("serialForm.edLocalDN") == "Quiet"
    app.close_window(main_window)
    assert app.wait_exit(timeout=10) == 0, app.output()


def binvane(x, theme, shade):
    app = x.start([x.bin("binvane")], env=theme)
    app.wait_window(binvane_e2e.TITLE)
    path = x.screenshot("binvane_" + shade)
    assert_readable(x, path, app.geometry().find("Form1.ConnectBtn"), "Connect")
    # A port that is not there: the box says so.
    binvane_e2e.retype(app, "rdCOM", "COM97")
    app.click("ConnectBtn")
    harness.wait_until(lambda: binvane_e2e.box_text(app), 10, "a message box")
    box = app.wait_control("MessageBox", lambda c: c.visible and c.w > 0)
    ok = app.wait_control("MessageBox.OK", lambda c: c.visible and c.enabled)
    path = x.screenshot("message_box_" + shade)
    assert_readable(x, path, box, "the message box")
    assert_readable(x, path, ok, "the message box's OK")
    app.click("MessageBox.OK")
    app.close_window()
    assert app.wait_exit(timeout=10) == 0, app.output()


if __name__ == "__main__":
    main()
