"""Shared steps of Binvane's end-to-end tests: texts and states from the
geometry file, real clicks on list rows, boxes and check marks, and the
request frames the program must send for each step."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TITLE = "BT RS232 Serial Adapter Configuration"
BAUD = "115200"


def run_with_adapter(test_name, run, com, done="ok"):
    """A session with one emulated second-generation adapter on COM<com>;
    calls run(x, config_home, emulator) and stops the emulator on the way out."""
    harness.require_tools()
    with harness.XSession(test_name) as x:
        config = x.new_dir("config")
        emulator = harness.Emulator(x, config, com=com, generation=2)
        try:
            run(x, config, emulator)
        finally:
            emulator.stop()
    print(done)


def texts(app):
    """What each control shows and its state number, by `Form.control` name."""
    g = app.geometry()
    return g.texts, g.states


def text_of(app, name):
    return texts(app)[0].get(name, "")


def state_of(app, name):
    return texts(app)[1].get(name, -1)


def wait_text(app, name, predicate, what, timeout=10):
    return harness.wait_until(lambda: predicate(text_of(app, name)), timeout, what)


def box_text(app):
    return text_of(app, "MessageBox")


def answer_box(app, x, step, expect_text, button="OK"):
    """Waits for the message box with `expect_text`, shoots it, presses `button`."""
    harness.wait_until(lambda: box_text(app) == expect_text.replace("\n", " "), 10,
                       f"box {expect_text!r} (showing {box_text(app)!r})")
    app.wait_control("MessageBox." + button, lambda c: c.visible and c.enabled)
    x.screenshot(step)
    app.click("MessageBox." + button)
    harness.wait_until(lambda: box_text(app) != expect_text.replace("\n", " "), 10,
                       f"box {expect_text!r} to close")


def retype(app, name, text):
    app.click(name)
    app.key("ctrl+a")
    app.key("BackSpace")
    if text:
        app.type_text(text)


def press_box(app, name):
    """A real click on the indicator of a check box or radio button (Qt takes
    clicks only on the indicator and the label, not the whole control)."""
    c = app.control(name)
    app.click_at(c.x + 8, c.y + c.h // 2)


def pick_entry(app, row):
    """A real click on row `row` of the function list."""
    c = app.control("Form1.ListBox2")
    state = texts(app)[1]
    item = 12  # ItemHeight 16 at 120 pixels per inch, scaled down and cut to whole pixels
    app.click_at(c.x + 30, c.y + 2 + row * item + item // 2)
    harness.wait_until(lambda: texts(app)[1].get("Form1.ListBox2") == row, 10,
                       f"list entry {row} selected (was {state.get('Form1.ListBox2')})")


def pick_item(app, name, index):
    """Opens a drop-down list with a click and picks item `index` with the keys."""
    app.click(name)
    app.key("Home")
    for _ in range(index):
        app.key("Down")
    app.key("Return")
    harness.wait_until(lambda: texts(app)[1].get("Form1." + name) == index, 10,
                       f"{name} item {index}")


def save(app, x, step, result):
    app.click("Button5")
    answer_box(app, x, step + "-confirm", "Are you sure SAVE this setting?", "Yes")
    answer_box(app, x, step + "-result", result)


def connect(app, com, baud=BAUD):
    """Port and baud rate typed, Connect clicked; returns once the status bar
    shows the adapter's address."""
    retype(app, "rdCOM", f"COM{com}")
    retype(app, "Com_Baud", baud)

    def pressed():  # the button locked, or a box saying why not
        c = app.control("Form1.ConnectBtn")
        return (c is not None and not c.enabled) or app.geometry().texts.get("MessageBox")
    app.click_button("ConnectBtn", pressed, "Connect pressed")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
    wait_text(app, "Form1.StatusBar1", lambda t: "MAC: " in t, "the address in the status bar")


# Request frames: opcode, payload length, payload.
DEVICE_INFO = b"\xff\x00"
QUERIES = (b"\x02\x00", b"\x05\x00", b"\x0b\x00", b"\x08\x00", b"\x15\x00")  # by list entry


def frame(opcode, payload):
    return bytes([opcode, len(payload)]) + payload


def field(text, width):
    return text.encode("latin-1").ljust(width, b"\0")


def role_master(address):
    return frame(0x01, b"\x01" + field(address, 12))


def security(secure, pin):
    return frame(0x04, bytes([1 if secure else 0, len(pin)]) + field(pin, 12))


# The adapter's baud codes by the rate the UART panel shows.
BAUD_CODES = {"9600": 1, "19200": 2, "38400": 3, "57600": 4, "115200": 5, "230400": 6,
              "460800": 7, "921600": 8, "1382400": 9, "1200": 10, "2400": 11, "4800": 12}


def uart(baud_code, stop, parity):
    return frame(0x0A, bytes([baud_code, stop, parity]))


def local_name(name):
    return frame(0x07, field(name, 31))


def flow(on):
    return frame(0x14, b"\x01" if on else b"\x00")
