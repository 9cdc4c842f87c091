"""Binvane against a slow `vantrel-emulator --generation 2` (every reply
late): the user picks the name, types one before the adapter's answer has
come and saves; the answer arrives while the confirmation is open. Yes sends
the typed name, and the panel shows it again at once and under the adapter's
"Setting Success", not the late answer. Each step's bytes on the wire are
checked."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from binvane_e2e import (DEVICE_INFO, QUERIES, TITLE, answer_box, box_text, connect,  # noqa: E402
                         local_name, pick_entry, retype, text_of, wait_text)

COM = 7
SLOW_MS = 3000
ADAPTER_NAME = "Binvane-BT"


def main():
    harness.require_tools()
    with harness.XSession("binvane_saved_panel") as x:
        config = x.new_dir("config")
        emu = harness.Emulator(x, config, com=COM, generation=2,
                               extra=["--slow", str(SLOW_MS)])
        try:
            run(x, config, emu)
        finally:
            emu.stop()
    print("ok")


def run(x, config, emu):
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    mark = emu.mark()
    connect(app, COM)
    assert emu.received(mark) == DEVICE_INFO, harness.hex_bytes(emu.received(mark))

    mark = emu.mark()
    pick_entry(app, 3)
    retype(app, "ch_name", "Mine")
    wait_text(app, "Form1.ch_name", lambda t: t == "Mine", "the typed name")
    app.click("Button5")
    harness.wait_until(lambda: box_text(app) == "Are you sure SAVE this setting?", 10,
                       "the confirmation")
    # The late answer fills the panel under the open box.
    wait_text(app, "Form1.ch_name", lambda t: t == ADAPTER_NAME, "the late answer",
              timeout=SLOW_MS / 1000 + 10)
    x.screenshot("late_answer_under_the_box")
    assert emu.received(mark) == QUERIES[3], harness.hex_bytes(emu.received(mark))
    answer_box(app, x, "confirm", "Are you sure SAVE this setting?", "Yes")
    wait_text(app, "Form1.ch_name", lambda t: t == "Mine", "the saved name shown again")
    answer_box_checking(app, x, "Local Device Name Setting Success",
                        lambda: text_of(app, "Form1.ch_name") == "Mine")
    assert emu.received(mark) == QUERIES[3] + local_name("Mine"), \
        harness.hex_bytes(emu.received(mark))
    app.close_window()
    app.wait_exit(timeout=10)


def answer_box_checking(app, x, text, panel_ok):
    """The result box, with the panel checked while it is open."""
    harness.wait_until(lambda: box_text(app) == text, SLOW_MS / 1000 + 10,
                       f"box {text!r} (showing {box_text(app)!r})")
    assert panel_ok(), f"under {text!r} the name reads {text_of(app, 'Form1.ch_name')!r}"
    answer_box(app, x, "result", text)


if __name__ == "__main__":
    main()
