"""Atrelle's SET after the adapter has gone, in a real X server: the emulated
adapter is read out, then stopped (its pseudo-terminal hangs up, as an
unplugged USB adapter does). SET must end in a box that says the adapter does
not answer and which settings were not written, the panel must show what the
adapter last confirmed, and the program must stay usable."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import TITLE, Emulator, texts, wait_text  # noqa: E402


def main():
    harness.require_tools()
    with harness.XSession("atrelle_unplugged") as x:
        config_home = x.new_dir("config")
        emu = Emulator(x, config_home, com=1)
        try:
            run(x, emu, config_home)
        finally:
            emu.stop()
    print("ok")


def run(x, emu, config_home):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    mark = emu.mark()
    app.click("btnConnect")
    app.wait_control("btnSet", lambda c: c.visible and c.enabled, timeout=15, what="SET enabled")
    wire = emu.received(mark)
    assert wire.startswith(b"ATGDM#") and wire.endswith(b"ATGRB#"), wire
    wait_text(app, "serialForm.edLocalDN", "Atrelle-BT")

    app.click("rbMaster")
    app.click("edLocalDN")
    app.key("ctrl+a")
    app.type_text("Gone")
    wait_text(app, "serialForm.edLocalDN", "Gone")
    emu.stop()  # unplugged

    app.click("btnSet")
    app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
    box = harness.wait_until(lambda: texts(app).get("MessageBox"), 20, "the failure box")
    assert "Not written: Device Mode, Local Device Name." in box, box
    assert "does not answer" in box, box
    x.screenshot("unplugged_box")
    app.wait_control("MessageBox.OK", lambda c: c.visible and c.enabled)
    app.click("MessageBox.OK")
    harness.wait_until(lambda: not texts(app).get("MessageBox"), 10, "the box to close")
    wait_text(app, "serialForm.edLocalDN", "Atrelle-BT")
    slave = app.control("serialForm.rbSlave")
    assert slave.state == 1, "the device mode the adapter last confirmed is not shown"
    x.screenshot("unplugged_panel")

    # Still usable: CLOSE sends its restart into the void and ends the program.
    app.click("serialForm.btnClose")
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"


if __name__ == "__main__":
    main()
