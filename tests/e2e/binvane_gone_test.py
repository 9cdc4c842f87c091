"""Binvane against `vantrel-emulator --generation 2`, the emulator killed
while a save's confirmation is open (the adapter pulled out during a save):
Yes sends nothing, the window tells it once in the "Comm Error" box with the
port's reason ("went away") below its text and is disconnected as Disconnect
leaves it; once an emulator is back on the same COM number, Connect works
again and the save goes through. Each step's bytes on the wire are checked."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from binvane_e2e import (DEVICE_INFO, QUERIES, TITLE, box_text, connect,  # noqa: E402
                         local_name, pick_entry, retype, run_with_adapter, save, text_of,
                         wait_text)

COM = 6


def main():
    run_with_adapter("binvane_gone", run, COM)


def run(x, config, emu):
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    mark = emu.mark()
    connect(app, COM)
    assert emu.received(mark) == DEVICE_INFO, harness.hex_bytes(emu.received(mark))

    mark = emu.mark()
    pick_entry(app, 3)
    wait_text(app, "Form1.ch_name", lambda t: t != "", "the name read")
    assert emu.received(mark) == QUERIES[3], harness.hex_bytes(emu.received(mark))
    retype(app, "ch_name", "Gone-Test")

    # Save, and the adapter goes while the confirmation is open.
    mark = emu.mark()
    app.click("Button5")
    harness.wait_until(lambda: box_text(app) == "Are you sure SAVE this setting?", 10,
                       "the confirmation")
    emu.stop()
    time.sleep(0.5)  # the reader finds it gone meanwhile; nothing is told over the box
    assert box_text(app) == "Are you sure SAVE this setting?", box_text(app)
    app.wait_control("MessageBox.Yes", lambda c: c.visible and c.enabled)
    app.click("MessageBox.Yes")
    harness.wait_until(lambda: box_text(app) == "COM Port Lost", 10,
                       f"the lost port's box (showing {box_text(app)!r})")
    g = app.geometry()
    assert g.captions.get("MessageBox") == "Comm Error", g.captions.get("MessageBox")
    detail = harness.hints(app).get("MessageBox.detail") or ""
    assert "went away" in detail and f"COM{COM}" in detail, detail
    x.screenshot("lost_box")
    assert emu.received(mark) == b"", harness.hex_bytes(emu.received(mark))

    # Disconnected, as Disconnect leaves the window.
    app.wait_control("Form1.ConnectBtn", lambda c: c.enabled, what="Connect enabled")
    for name, enabled in (("DisconnectBtn", False), ("rdCOM", True), ("Com_Baud", True)):
        app.wait_control("Form1." + name, lambda c, e=enabled: c.enabled == e,
                         what=f"{name} {'enabled' if enabled else 'disabled'}")
    status = text_of(app, "Form1.StatusBar1")
    assert "Com Port Closed!" in status and "MAC: " not in status, status
    app.click("MessageBox.OK")
    harness.wait_until(lambda: box_text(app) == "", 10, "the box to close")
    time.sleep(0.3)
    assert box_text(app) == "", f"told twice: {box_text(app)!r}"
    x.screenshot("disconnected")

    # The adapter back on the same number: Connect, and the save goes through.
    back = harness.Emulator(x, config, com=COM, generation=2)
    try:
        mark = back.mark()
        connect(app, COM)
        assert back.received(mark) == DEVICE_INFO, harness.hex_bytes(back.received(mark))
        mark = back.mark()
        pick_entry(app, 3)
        wait_text(app, "Form1.ch_name", lambda t: t != "", "the name read again")
        retype(app, "ch_name", "Back-Again")
        save(app, x, "saved_after_reconnect", "Local Device Name Setting Success")
        assert back.received(mark) == QUERIES[3] + local_name("Back-Again"), \
            harness.hex_bytes(back.received(mark))
        x.screenshot("reconnected")
        app.close_window()
        app.wait_exit(timeout=10)
    finally:
        back.stop()


if __name__ == "__main__":
    main()
