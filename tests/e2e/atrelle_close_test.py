"""Atrelle's windows that the user must not close: the progress window
("Wait ....") while a write runs, and the main window once a UART change
waits for SET and CLOSE. Alt+F4, the window manager's close request (or,
without one, the message it would send) and its title bar's close button
leave both open, and the wire shows the write going on and no restart
command until the user presses CLOSE."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import (TITLE, run_with_adapters, commands, connect, settings_sent,  # noqa: E402
                         wait_text)

PROGRESS = "Wait ...."
SETTLE = 0.5  # long enough for a close that was going to happen (scaled)


def main():
    run_with_adapters("atrelle_close", lambda x, config_home, emu: run(x, emu, config_home),
                      {"com": 1})


def try_to_close(app, title, form):
    """Alt+F4 on the window, the close request and, under a window manager,
    a click on its title bar's close button: after each the program still
    runs and the window is still up."""
    app.wait_window(title)
    ways = [("Alt+F4", app.alt_f4), ("the close request", app.close_window)]
    if app.session.wm:
        ways.append(("the title bar's close button", lambda: app.click_close_button(form)))
    for how, request in ways:
        app.focus()
        request()
        time.sleep(harness.scaled(SETTLE))
        assert app.alive(), (f"{how} on {title!r} ended the program ({app.proc.returncode}); "
                             f"output:\n{app.output()}")
        assert app.shown(title) and app.control(form).visible, f"{how} closed {title!r}"


def run(x, emu, config_home):
    app = x.start([x.bin("atrelle")], config_home=config_home)
    app.wait_window(TITLE)
    wire = connect(app, emu)
    assert all(c.startswith("ATG") for c in commands(wire)), commands(wire)

    # A name change written while the adapter does not answer: the progress
    # window stays up, Timer2 resending.
    app.click("edLocalDN")
    app.key("ctrl+a")
    app.type_text("Kept-Open")
    wait_text(app, "serialForm.edLocalDN", "Kept-Open")
    emu.pause()
    mark = emu.mark()
    try:
        app.click("btnSet")
        app.wait_control("progressForm", lambda c: c.visible, what="the progress window")
        try_to_close(app, PROGRESS, "progressForm")
        x.screenshot("progress_after_close_requests")
    finally:
        emu.resume()
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the write to end")
    app.wait_window(TITLE)
    wire = emu.wait_wire(mark, lambda b: b.endswith(b"ATSDNKept-Open#"), "the name written")
    sent = commands(wire)
    assert set(sent) == {"ATSDNKept-Open#"}, f"during the write the wire shows {sent}"
    assert app.alive() and app.control("serialForm").visible

    # A UART change: the main window must stay until SET and CLOSE.
    app.click("btnAdvance")
    app.wait_control("Form3", lambda c: c.visible, what="the UART dialog")
    app.click("cbUR")
    app.key("Up")
    wait_text(app, "Form3.cbUR", "57600")
    app.click("btnOK")
    app.wait_control("Form3", lambda c: not c.visible, what="the dialog closed")
    app.wait_control("serialForm.btnClose", lambda c: not c.enabled,
                     what="CLOSE locked after a UART change")
    mark = emu.mark()
    try_to_close(app, TITLE, "serialForm")
    x.screenshot("main_after_close_requests")
    assert emu.received(mark) == b"", f"sent on a close request: {emu.received(mark)!r}"

    # The way out: SET writes the rate, CLOSE restarts the adapter.
    app.click("btnSet")
    app.wait_control("serialForm.btnClose", lambda c: c.enabled, what="SET unlocks CLOSE")
    app.wait_control("progressForm", lambda c: not c.visible, timeout=30,
                     what="the write to end")
    app.click("serialForm.btnClose")
    code = app.wait_exit(timeout=10)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    sent = commands(emu.received(mark))
    assert "ATINI#" in sent and "ATSUR57600#" in sent, sent
    first_restart = sent.index("ATINI#")
    assert set(settings_sent(b"".join(c.encode() for c in sent[:first_restart]))) == {"UR"}, sent
    assert all(c == "ATINI#" for c in sent[first_restart:]), f"after the restart: {sent}"
    assert emu.query("ATGUR#", "GUR") == "57600"


if __name__ == "__main__":
    main()
