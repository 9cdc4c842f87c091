"""Ports a user can recognise, end to end: an adapter that appears while
Binvane runs shows up when its port list is opened, with what the user typed
kept and a tooltip naming the device behind each number; Atrelle's port edit
names the device behind the typed number; a ports link whose emulator was
killed claims nothing and is reported as such.
"""

import os
import re
import time

import harness

BINVANE = "BT RS232 Serial Adapter Configuration"
ATRELLE = "Atrelle Config Tool (V1.0) "
COM = 6


def retype(app, name, text):
    app.click(name)
    app.key("ctrl+a")
    app.key("BackSpace")
    app.type_text(text)


def listed(app):
    """The items the geometry file shows tooltips for, by item text."""
    hints = harness.hints(app)
    return {v.split(":")[0]: v for k, v in hints.items() if k.startswith("Form1.rdCOM[")}


def open_list(app):
    """A real click on the box's arrow, then Escape to close the list again."""
    c = app.control("Form1.rdCOM")
    app.click_at(c.x + c.w - 6, c.y + c.h // 2)


def main():
    harness.require_tools()
    with harness.XSession("port_list") as x:
        config = x.new_dir("config")
        app = x.start([x.bin("binvane")], config_home=config)
        app.wait_window(BINVANE)
        app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
        assert f"COM{COM}" not in listed(app)
        retype(app, "rdCOM", "COM9")

        with harness.Emulator(x, config, com=COM, generation=2) as emu:
            device = os.path.realpath(emu.link)
            want = f"COM{COM}: {device} (through {emu.link})"
            open_list(app)
            harness.wait_until(lambda: listed(app).get(f"COM{COM}") == want, 10,
                               f"{want!r} among the tooltips ({harness.hints(app)})")
            # The pointer on the new port's row shows its tooltip (for the eye only).
            c = app.control("Form1.rdCOM")
            rows = sorted(listed(app), key=lambda n: int(n[3:]))
            row = rows.index(f"COM{COM}")
            x.xdotool("mousemove", "--sync", c.x + 30, c.y + c.h + 6 + 12 * row)
            time.sleep(1.5)
            x.screenshot("refilled")
            app.key("Escape")
            typed = lambda: app.geometry().texts.get("Form1.rdCOM")  # noqa: E731
            harness.wait_until(lambda: typed() == "COM9", 10, f"the typed text kept ({typed()!r})")

            atrelle = x.start([x.bin("atrelle")], config_home=config)
            atrelle.wait_window(ATRELLE)
            retype(atrelle, "edPort", str(COM))
            hint = lambda: harness.hints(atrelle).get("serialForm.edPort", "")  # noqa: E731
            harness.wait_until(lambda: hint().startswith(want + "  Ports on this system: "), 10,
                               f"the port edit's tooltip ({hint()!r})")
            atrelle.kill()

            # Killed outright, an emulator leaves its link behind, pointing at a
            # pseudo-terminal that is gone. (Made by hand: the number of a real
            # one that was freed may be handed out again at once.)
            emu.stop()
            device = "/dev/pts/999999"
            os.symlink(device, emu.link)
            assert not os.path.exists(emu.link)
            open_list(app)
            harness.wait_until(lambda: f"COM{COM}" not in listed(app), 10,
                               f"COM{COM} gone from the list ({harness.hints(app)})")
            app.key("Escape")
            retype(app, "rdCOM", f"COM{COM}")
            app.click("ConnectBtn")
            why = (f"COM{COM}: {re.escape(emu.link)} points to {re.escape(device)}, "
                   "which does not exist")
            detail = lambda: harness.hints(app).get("MessageBox.detail", "")  # noqa: E731
            harness.wait_until(lambda: re.search(why, detail()), 10,
                               f"the Comm Error box's reason ({harness.hints(app)})")
            assert app.geometry().texts.get("MessageBox") == "Open COM Port Failed"
            x.screenshot("dangling")
            app.click("MessageBox.OK")
    print("port list end to end: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
