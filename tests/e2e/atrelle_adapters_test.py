"""Atrelle with two first-generation adapters in one run, in a real X server
against two `vantrel-emulator --generation 1` on COM1 and COM2 with different
settings: CONNECT to the first, DISCONNECT in the middle of its read-out,
CONNECT to the second, which must be asked for all ten settings and shown with
its own values (an 8-bit name among them). Then a name the second adapter
never confirms (--silent-set DN): SET must time out with no box, the panel
keeping what was typed. Every step checks the bytes on the wire."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import (TITLE, retype, run_with_adapters, texts,  # noqa: E402
                         wait_device_panel)

FIRST = {"name": "Alpha-BT", "pin": "1111", "address": "0013EF00AAAA"}
SECOND = {"name": "Caf\xe9 Bar", "pin": "2222", "address": "0013EF00BBBB"}
READ_OUT = ["ATGUR", "ATGDM", "ATGUS", "ATGDD", "ATGUP", "ATGAC", "ATGBD", "ATGDN", "ATGPC",
            "ATGRB"]


def commands(wire):
    """The commands in a stretch of the wire, "#" dropped."""
    return [c.decode("latin-1") for c in wire.split(b"#") if c]


def collapsed(items):
    """Runs of one command as one: a query resent until its answer arrives."""
    out = []
    for item in items:
        if not out or out[-1] != item:
            out.append(item)
    return out


def emulator_args(settings, *quirks):
    # The name goes to the emulator as its Latin-1 bytes, as the adapter holds it.
    return ("--name", settings["name"].encode("latin-1"), "--pin", settings["pin"],
            "--address", settings["address"], *quirks)


def main():
    # The first answers slowly, so its read-out is still running when
    # DISCONNECT comes.
    run_with_adapters("atrelle_adapters", run,
                      {"com": 1, "extra": emulator_args(FIRST, "--slow", "700")},
                      {"com": 2, "extra": emulator_args(SECOND, "--silent-set", "DN")})


def run(x, config_home, first, second):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)

    # The first adapter, on COM1: DISCONNECT while its read-out is under way.
    mark = first.mark()
    app.click_button("btnConnect", lambda: first.received(mark), "the first probe")
    first.wait_wire(mark, lambda b: b"ATGUS#" in b, "the first read-out to reach US", timeout=15)
    app.click("btnDisconnect")
    app.wait_control("serialForm.btnConnect", lambda c: c.enabled, what="CONNECT enabled again")
    assert not app.control("gbDevice").visible, "the first read-out completed before DISCONNECT"
    x.screenshot("first_disconnected")
    on_first = commands(first.received(mark))
    assert on_first[0] == "ATGDM", on_first
    assert "ATGRB" not in on_first, f"the first read-out ran to its end: {on_first}"
    after_first = first.mark()

    # The second adapter, on COM2.
    retype(app, "edPort", "2")
    mark = second.mark()
    app.click_button("btnConnect", lambda: second.received(mark), "the first probe")
    wait_device_panel(app, second, mark)
    x.screenshot("second_read_out")
    t = texts(app)
    for control, want in (("edLocalDN", SECOND["name"]), ("edLocalPC", SECOND["pin"]),
                          ("edLocalBD", SECOND["address"]), ("edRemoteBD", "000000000000")):
        got = t.get("serialForm." + control)
        assert got == want, f"{control} shows {got!r}, not the second adapter's {want!r}"
    on_second = collapsed(commands(second.received(mark)))
    assert on_second[0] == "ATGDM", on_second
    assert on_second[1:] == READ_OUT, f"the second adapter was not asked for everything: {on_second}"
    assert first.received(after_first) == b"", "the first adapter got bytes after DISCONNECT"

    # A name the second adapter takes in but never confirms.
    retype(app, "edLocalDN", "Quiet")
    mark = second.mark()
    app.click("btnSet")
    app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the progress window closed by the time-out")
    assert not texts(app).get("MessageBox"), texts(app).get("MessageBox")
    assert texts(app).get("serialForm.edLocalDN") == "Quiet", "what was typed was replaced"
    x.screenshot("silent_write_panel")
    on_set = commands(second.received(mark))
    assert on_set == ["ATSDNQuiet"] * 32, f"at SET and on each of 31 ticks: {on_set}"

    # A typed character beyond Latin-1 has no byte in the adapter's text: it
    # is refused, not taken as "?"; the next one is taken.
    app.click("edLocalDN")
    app.key("End")
    app.type_text("\u03a9")
    harness.wait_until(lambda: "U+03A9" in (texts(app).get("ToolTip") or ""), 10,
                       "the tip naming the refused character")
    app.type_text("#")
    harness.wait_until(lambda: '"#"' in (texts(app).get("ToolTip") or ""), 10,
                       "the tip naming the refused #")
    app.type_text("z")
    got = harness.wait_until(lambda: (texts(app).get("serialForm.edLocalDN") or "").endswith("z"),
                             10, "the typed z") and texts(app).get("serialForm.edLocalDN")
    assert got == "Quietz", f"the name reads {got!r}"
    x.screenshot("typed_characters")

    app.close_window()
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    got = second.query("ATGDN#", "GDN")
    assert got == SECOND["name"], f"the second adapter holds {got!r}"


if __name__ == "__main__":
    main()
