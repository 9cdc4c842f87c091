"""Atrelle's SET after the adapter has gone, in a real X server: the emulated
adapter is read out, then stopped (its pseudo-terminal hangs up, as an
unplugged USB adapter does). SET must end in a box that says the adapter does
not answer and which settings were not written, the panel must show what the
adapter last confirmed, and the program must stay usable."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atrelle_e2e import (TITLE, press_box_ok, retype, run_with_adapters, texts,  # noqa: E402
                         wait_box, wait_device_panel, wait_text)


def main():
    run_with_adapters("atrelle_unplugged", run, {"com": 1})


def run(x, config_home, emu):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    mark = emu.mark()
    app.click("btnConnect")
    wait_device_panel(app, emu, mark)
    wire = emu.received(mark)
    assert wire.startswith(b"ATGDM#") and wire.endswith(b"ATGRB#"), wire
    wait_text(app, "serialForm.edLocalDN", "Atrelle-BT")

    app.click("rbMaster")
    retype(app, "edLocalDN", "Gone")
    emu.stop()  # unplugged

    app.click("btnSet")
    app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
    box = wait_box(app)
    assert "Not written: Device Mode, Local Device Name." in box, box
    assert "does not answer" in box, box
    x.screenshot("unplugged_box")
    press_box_ok(app)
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
