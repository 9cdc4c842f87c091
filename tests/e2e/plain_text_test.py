"""Text from outside is shown as plain text, end to end: in Binvane a baud
rate remembered in HKCU.reg, one typed with real keys, and an adapter's
firmware text, in Atrelle an adapter's name, each show on screen as they
are, markup and entities included, and an <img src="/dev/zero"> in them is
never loaded (the box shows and the program's memory stays flat). The wire
carries nothing for a refused rate, the device request for Binvane's
connect and the read-out for Atrelle's."""

import os

import atrelle_e2e as a
import binvane_e2e as b
import harness

COM = 7
ATRELLE_COM = 3
# Each with a tag, an image that would never finish loading, and an entity.
REMEMBERED = '<b>9600</b><img src="/dev/zero">&amp;'
TYPED = '<i>x</i><img src="/dev/zero">&lt;'
FIRMWARE = '<b>fw</b> <img src="/dev/zero"> &amp; 1.0'
NAME = '<b>n</b><img src="/dev/zero">&amp;'
# Far below the gigabytes an image of /dev/zero takes, far above what a box costs.
GROWTH_LIMIT_KB = 150 * 1024


def rss_kb(app):
    with open(f"/proc/{app.proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def remember_baud(config, baud):
    """HKCU.reg as Binvane writes it, with the baud rate given (quotes escaped)."""
    folder = os.path.join(config, "vantrel")
    os.makedirs(folder, exist_ok=True)
    quoted = baud.replace("\\", "\\\\").replace('"', '\\"')
    with open(os.path.join(folder, "HKCU.reg"), "w", newline="") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened]"
                f'\r\n"COM Baud Last Opened"="{quoted}"\r\n')


def refused_rate_box(app, x, emu, rate, step):
    """Connect with `rate` in the box: the exception box quotes it as it is,
    the program stays small, and nothing goes over the wire."""
    before = rss_kb(app)
    mark = emu.mark()
    app.click("ConnectBtn")
    want = f"'{rate}' is not a valid integer value."
    harness.wait_until(lambda: b.box_text(app) == want, 15,
                       f"the box {want!r} (showing {b.box_text(app)!r})")
    grown = rss_kb(app) - before
    assert grown < GROWTH_LIMIT_KB, f"{step}: grew by {grown} kB"
    app.wait_control("MessageBox.OK", lambda c: c.visible and c.enabled)
    x.screenshot(step)
    app.click("MessageBox.OK")
    harness.wait_until(lambda: b.box_text(app) == "", 10, "the box to close")
    assert emu.received(mark) == b"", emu.received(mark)


def run(x, config, emu):
    remember_baud(config, REMEMBERED)
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(b.TITLE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    b.wait_text(app, "Form1.Com_Baud", lambda t: t == REMEMBERED,
                f"the remembered rate (showing {b.text_of(app, 'Form1.Com_Baud')!r})")
    b.retype(app, "rdCOM", f"COM{COM}")

    # From the user's file, then from the keyboard.
    refused_rate_box(app, x, emu, REMEMBERED, "remembered")
    b.retype(app, "Com_Baud", TYPED)
    b.wait_text(app, "Form1.Com_Baud", lambda t: t == TYPED,
                f"the typed rate (showing {b.text_of(app, 'Form1.Com_Baud')!r})")
    refused_rate_box(app, x, emu, TYPED, "typed")

    # From the adapter: its firmware text in the status bar.
    before = rss_kb(app)
    mark = emu.mark()
    b.connect(app, COM)
    emu.wait_wire(mark, lambda w: w == b.DEVICE_INFO, "the device request")
    b.wait_text(app, "Form1.StatusBar1", lambda t: FIRMWARE in t,
                f"the firmware text (showing {b.text_of(app, 'Form1.StatusBar1')!r})")
    grown = rss_kb(app) - before
    assert grown < GROWTH_LIMIT_KB, f"adapter text: grew by {grown} kB"
    x.screenshot("firmware")
    assert app.alive()
    app.kill()


def run_atrelle(x, config, emu):
    app = x.start([x.bin("atrelle")], config_home=config)
    app.wait_window(a.TITLE)
    a.retype(app, "edPort", str(ATRELLE_COM))
    before = rss_kb(app)
    sent = a.commands(a.connect(app, emu))
    assert "ATGDN#" in sent and all(c.startswith("ATG") for c in sent), sent
    a.wait_text(app, "serialForm.edLocalDN", NAME)
    grown = rss_kb(app) - before
    assert grown < GROWTH_LIMIT_KB, f"adapter's name: grew by {grown} kB"
    x.screenshot("atrelle_name")
    app.kill()


def main():
    harness.require_tools()
    with harness.XSession("plain_text") as x:
        config = x.new_dir("config")
        emu = harness.Emulator(x, config, com=COM, generation=2,
                               extra=("--firmware-text", FIRMWARE))
        try:
            run(x, config, emu)
        finally:
            emu.stop()
        gen1 = harness.Emulator(x, config, com=ATRELLE_COM, generation=1, extra=("--name", NAME))
        try:
            run_atrelle(x, config, gen1)
        finally:
            gen1.stop()
    print("plain text end to end: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
