"""Binvane end to end with more than one adapter, and with a reply that comes
while the user is asked to confirm a save.

1. Two second-generation adapters with different settings on COM4 and COM6
   (emulators), connected one after the other in one run: each connection
   shows that adapter's own address, firmware, baud list, name and UART.
2. A line whose far end this test plays itself (a pseudo-terminal linked as
   COM8): while "Are you sure SAVE this setting?" is open it sends the
   adapter's UART setting again, which fills the panel; Yes must still send
   the values the user picked.

The bytes the program writes are checked at every step. Screenshots land in
<build>/screenshots/binvane_adapters/.
"""

import os
import select
import sys
import threading
import time

import harness
from binvane_e2e import (TITLE, answer_box, box_text, pick_entry, pick_item, retype,
                         text_of, texts, wait_text)

FIRST = dict(com=4, mac="0013EF002C3D", firmware="Firmware V3.00(0)", name="Binvane-BT",
             bauds=12)
SECOND = dict(com=6, mac="00A0B0C0D0E0", firmware="Firmware V1.00(0)", name="Bench-Six",
              bauds=10)
PEER_COM = 8


class PtyPeer:
    """The far end of a pseudo-terminal linked as $CONFIG/vantrel/ports/COM<com>,
    played by this test: it answers the device-information request, the UART
    query and the UART setting, records every frame the program writes, and
    sends whatever the test asks it to."""

    def __init__(self, config_home, com):
        self.master, self._slave = os.openpty()
        ports = os.path.join(config_home, "vantrel", "ports")
        os.makedirs(ports, exist_ok=True)
        self.link = os.path.join(ports, f"COM{com}")
        os.symlink(os.ttyname(self._slave), self.link)
        self.frames = []  # every frame the program wrote, as bytes
        self._lock = threading.Lock()
        self._stop = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    ANSWERS = {
        0xFF: bytes([0xFF, 0x0E, 0x01, 0x2C]) + b"0013EF00AAAA",
        0x0B: bytes([0x0B, 0x03, 0x05, 0x00, 0x00]),  # 115200, one stop bit, no parity
        0x0A: bytes([0x0C, 0x01, 0x00]),  # stored
    }

    def _serve(self):
        pending = b""
        while not self._stop:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                pending += os.read(self.master, 4096)
            except OSError:  # no opener on the other side just now
                time.sleep(0.05)
                continue
            while len(pending) >= 2 and len(pending) >= 2 + pending[1]:
                frame, pending = pending[:2 + pending[1]], pending[2 + pending[1]:]
                with self._lock:
                    self.frames.append(frame)
                if frame[0] in self.ANSWERS:
                    self.send(self.ANSWERS[frame[0]])

    def send(self, data):
        os.write(self.master, data)

    def mark(self):
        with self._lock:
            return len(self.frames)

    def since(self, mark):
        with self._lock:
            return self.frames[mark:]

    def wait_frames(self, mark, expected, what):
        harness.wait_until(lambda: self.since(mark) == expected, 10,
                           f"{what} (written: {[f.hex(' ') for f in self.since(mark)]})")

    def stop(self):
        self._stop = True
        self._thread.join(2)
        os.unlink(self.link)
        os.close(self.master)
        os.close(self._slave)


def connect(app, com):
    retype(app, "rdCOM", f"COM{com}")
    app.click("ConnectBtn")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what=f"connected to COM{com}")


def disconnect(app):
    app.click("DisconnectBtn")
    app.wait_control("ConnectBtn", lambda c: c.enabled, what="disconnected")
    wait_text(app, "Form1.StatusBar1", lambda t: t.startswith("Com Port Closed!"), "closed tip")


def check_adapter(x, app, emu, adapter, step):
    """Connect, see the adapter's identity, read its name and UART: each
    request on its own line, nothing else written."""
    mark = emu.mark()
    connect(app, adapter["com"])
    emu.wait_wire(mark, lambda b: b == b"\xff\x00", f"FF 00 to COM{adapter['com']}")
    wait_text(app, "Form1.StatusBar1", lambda t: f"MAC: {adapter['mac']}" in t
              and adapter["firmware"] in t, f"COM{adapter['com']}'s address and firmware")
    x.screenshot(f"{step}-connected")

    mark = emu.mark()
    pick_entry(app, 3)
    emu.wait_wire(mark, lambda b: b == b"\x08\x00", "08 00")
    wait_text(app, "Form1.ch_name", lambda t: t == adapter["name"], f"the name {adapter['name']}")

    mark = emu.mark()
    pick_entry(app, 2)
    emu.wait_wire(mark, lambda b: b == b"\x0b\x00", "0B 00")
    wait_text(app, "Form1.c_baudrate", lambda t: t == "115200", "the UART read in")
    # The adapter's code 5 is 115200 in both lists: at item 5 of the legacy
    # list, at item 7 of the long one.
    index = 5 if adapter["bauds"] == 10 else 7
    harness.wait_until(lambda: texts(app)[1].get("Form1.c_baudrate") == index, 10,
                       f"115200 at item {index} of the {adapter['bauds']}-entry list")
    x.screenshot(f"{step}-uart")
    assert emu.received(mark) == b"\x0b\x00", emu.received(mark)
    mark = emu.mark()
    disconnect(app)
    time.sleep(0.2)
    assert emu.received(mark) == b"", f"written on disconnect: {emu.received(mark)!r}"


def two_adapters(x, config):
    first = harness.Emulator(x, config, com=FIRST["com"], generation=2)
    second = harness.Emulator(x, config, com=SECOND["com"], generation=2, extra=[
        "--firmware-version", "100", "--address", SECOND["mac"], "--name", SECOND["name"]])
    try:
        app = x.start([x.bin("binvane")], config_home=config)
        app.wait_window(TITLE)
        retype(app, "Com_Baud", "115200")
        check_adapter(x, app, first, FIRST, "01-first")
        before = first.mark()
        check_adapter(x, app, second, SECOND, "02-second")
        assert first.received(before) == b"", "the first adapter was written to"
        app.close_window()
        app.wait_exit()
    finally:
        first.stop()
        second.stop()


def reply_during_confirmation(x, config):
    peer = PtyPeer(config, PEER_COM)
    try:
        app = x.start([x.bin("binvane")], config_home=config)
        app.wait_window(TITLE)
        mark = peer.mark()
        connect(app, PEER_COM)
        peer.wait_frames(mark, [b"\xff\x00"], "FF 00")
        wait_text(app, "Form1.StatusBar1", lambda t: "MAC: 0013EF00AAAA" in t, "identified")

        mark = peer.mark()
        pick_entry(app, 2)
        peer.wait_frames(mark, [b"\x0b\x00"], "0B 00")
        wait_text(app, "Form1.c_baudrate", lambda t: t == "115200", "the UART read in")
        # The user's choice: 9600 (item 3 of the long list), two stop bits, even.
        pick_item(app, "c_baudrate", 3)
        pick_item(app, "c_stop", 1)
        pick_item(app, "c_parity", 2)
        x.screenshot("03-user-choice")

        mark = peer.mark()
        app.click("Button5")
        harness.wait_until(lambda: box_text(app) == "Are you sure SAVE this setting?", 10,
                           "the confirmation")
        # The adapter's own setting arrives while the box is open.
        peer.send(bytes([0x0B, 0x03, 0x05, 0x00, 0x00]))
        wait_text(app, "Form1.c_baudrate", lambda t: t == "115200",
                  "the late reply in the panel behind the box")
        x.screenshot("04-reply-behind-the-box")
        assert peer.since(mark) == [], f"written before Yes: {peer.since(mark)}"
        answer_box(app, x, "05-confirm", "Are you sure SAVE this setting?", "Yes")
        peer.wait_frames(mark, [bytes([0x0A, 0x03, 0x01, 0x01, 0x02])],
                         "0A 03 01 01 02: 9600, two stop bits, even, as the user was asked")
        answer_box(app, x, "06-result", "UART Setting Success")

        mark = peer.mark()
        disconnect(app)
        assert peer.since(mark) == [], f"written on disconnect: {peer.since(mark)}"
        app.close_window()
        app.wait_exit()
    finally:
        peer.stop()


def main():
    harness.require_tools()
    with harness.XSession("binvane_adapters") as x:
        two_adapters(x, x.new_dir("config-two"))
        reply_during_confirmation(x, x.new_dir("config-peer"))
    print("binvane adapters end to end: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a failure names the step that did not happen
        print(f"binvane adapters end to end failed: {e}", file=sys.stderr)
        print("0 passed, 1 failed")
        sys.exit(1)
