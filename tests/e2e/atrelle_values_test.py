"""Atrelle's values against `vantrel-emulator --generation 1`, with real
input: a name that spells an answer ("Lab GUR:9600") is written and the next
SET, which changes only the PIN, sends nothing else; a PIN pasted from the
clipboard with a line end (as copied from a spreadsheet cell) goes out and is
stored without it; and on an adapter that never confirms a name, the write
times out with no box, the PIN that waited behind it is never sent, and both
keep what the user typed."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import (TITLE, commands, connect, retype,  # noqa: E402
                         run_with_adapters, settings_sent, texts, wait_text)


def main():
    if shutil.which("xclip") is None:
        print("skipped: missing xclip", file=sys.stderr)
        sys.exit(77)
    run_with_adapters("atrelle_values", run, {"com": 1}, {"com": 2, "extra": ["--silent-set", "DN"]})


def set_and_wait(app, emu, expect):
    """SET pressed; once `expect` went out, the write is over and the wire has
    been quiet a while (the emulator takes bytes in at its own pace), what SET
    sent."""
    mark = emu.mark()
    app.click("btnSet")
    emu.wait_wire(mark, lambda b: expect in b, f"{expect!r} on the wire")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=15,
                     what="the progress window closed")
    seen = [None]

    def quiet():
        now = emu.received(mark)
        settled, seen[0] = now == seen[0], now
        time.sleep(0.2)
        return settled

    harness.wait_until(quiet, 10, "the wire to settle")
    return emu.received(mark)


def paste(x, app, edit, data, want):
    """`data` on the clipboard, as another program offers it, then ctrl+a
    ctrl+v in `edit`, until it reads `want`."""
    owner = x.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=x.env(),
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        owner.stdin.write(data)
        owner.stdin.close()
        app.click(edit)
        app.key("ctrl+a", "ctrl+v")
        wait_text(app, "serialForm." + edit, want)
    finally:
        owner.kill()
        owner.wait()


def run(x, config_home, emu, silent):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    connect(app, emu)
    before = texts(app)
    assert before.get("serialForm.edLocalPC") == "1234", before.get("serialForm.edLocalPC")

    # A name that spells a baud rate answer and a device mode answer.
    retype(app, "edLocalDN", "Lab GUR:9600")
    sent = settings_sent(set_and_wait(app, emu, b"ATSDNLab GUR:9600#"))
    assert set(sent) == {"DN"} and set(sent["DN"]) == {"Lab GUR:9600"}, sent
    assert not texts(app).get("MessageBox")

    # Only the PIN changes: nothing the name's echo or confirmation spelled goes out.
    retype(app, "edLocalPC", "2468")
    wire = set_and_wait(app, emu, b"ATSPC2468#")
    assert b"ATSUR" not in wire and b"ATSDM" not in wire, commands(wire)
    sent = settings_sent(wire)
    assert set(sent) == {"PC"} and set(sent["PC"]) == {"2468"}, commands(wire)
    x.screenshot("pin_only_set")

    # "4321" and a line end from the clipboard.
    paste(x, app, "edLocalPC", b"4321\n", "4321")
    wire = set_and_wait(app, emu, b"ATSPC4321")
    assert set(commands(wire)) == {"ATSPC4321#"}, commands(wire)
    assert not texts(app).get("MessageBox"), texts(app).get("MessageBox")
    x.screenshot("pasted_pin_set")

    app.close_window()
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    for command, key, want in (("ATGPC#", "GPC", "4321"), ("ATGDN#", "GDN", "Lab GUR:9600"),
                               ("ATGUR#", "GUR", "115200"), ("ATGDM#", "GDM", "1")):
        got = emu.query(command, key)
        assert got == want, f"{key} holds {got!r}, not {want!r}"

    # An adapter that takes the name in and never confirms it.
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    retype(app, "edPort", "2")
    connect(app, silent)
    retype(app, "edLocalDN", "Quiet")
    retype(app, "edLocalPC", "9999")
    mark = silent.mark()
    app.click("btnSet")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the progress window closed by the time-out")
    assert not texts(app).get("MessageBox"), texts(app).get("MessageBox")
    wire = silent.received(mark)
    assert b"ATSPC" not in wire, commands(wire)
    for control, want in (("edLocalDN", "Quiet"), ("edLocalPC", "9999")):
        got = texts(app).get("serialForm." + control)
        assert got == want, f"{control} reads {got!r}: what was typed was replaced"
    x.screenshot("unconfirmed_write_panel")
    app.close_window()
    app.wait_exit(timeout=10)
    got = silent.query("ATGPC#", "GPC")
    assert got == "1234", f"the PIN that was never sent is {got!r}"


if __name__ == "__main__":
    main()
