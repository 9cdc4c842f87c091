"""Atrelle's SET after the adapter has gone, in a real X server: the emulated
adapter is read out, then stopped (its pseudo-terminal hangs up, as an
unplugged USB adapter does). SET must time out with no box, the panel must
keep what was typed, and the program must stay usable."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atrelle_e2e import (TITLE, retype, run_with_adapters, texts,  # noqa: E402
                         wait_device_panel, wait_text)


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
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the progress window closed by the time-out")
    assert not texts(app).get("MessageBox"), texts(app).get("MessageBox")
    assert texts(app).get("serialForm.edLocalDN") == "Gone", "what was typed was replaced"
    assert app.control("serialForm.rbMaster").state == 1, "the device mode chosen was replaced"
    x.screenshot("unplugged_panel")

    # Still usable: CLOSE sends its restart into the void and ends the program.
    app.click("serialForm.btnClose")
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"


if __name__ == "__main__":
    main()
