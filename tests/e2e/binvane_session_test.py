"""Binvane end to end: the real program under Xvfb, driven by real input
events, against `adapter-emulator --generation 2` on a pseudo-terminal.

Connect (address and firmware in the status bar), read and save every group
with the confirmation and result boxes, a wrong input refused, disconnect,
then a second start that finds the port and baud rate again. A screenshot of
each step lands in <build>/screenshots/binvane/.
"""

import sys

import harness

TITLE = "BT RS232 Serial Adapter Configuration"
COM = 4
BAUD = "115200"


def texts(app):
    """What each control shows and its state number, by `Form.control` name."""
    g = app.geometry()
    return g.texts, g.states


def text_of(app, name):
    return texts(app)[0].get(name, "")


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


def main():
    harness.require_tools()
    with harness.XSession("binvane") as x:
        config = x.new_dir("config")
        emulator = harness.Emulator(x, config, com=COM, generation=2)
        try:
            run(x, config)
        finally:
            emulator.stop()
    print("binvane end to end: 1 passed, 0 failed")


def run(x, config):
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    x.screenshot("01-started")

    # Connect: the status bar shows the address and the firmware version.
    retype(app, "rdCOM", f"COM{COM}")
    retype(app, "Com_Baud", BAUD)
    app.click("ConnectBtn")
    app.wait_control("DisconnectBtn", lambda c: c.enabled, what="connected")
    wait_text(app, "Form1.StatusBar1", lambda t: "MAC: 0013EF002C3D" in t
              and "Firmware V3.00(0)" in t, "address and firmware in the status bar")
    x.screenshot("02-connected")

    # Role: read, a wrong address refused, then saved as master.
    pick_entry(app, 0)
    app.wait_control("P_Role")
    harness.wait_until(lambda: texts(app)[1].get("Form1.Role_Slave_Dis_Chk") == 1, 10,
                       "the adapter's role read in")
    x.screenshot("03-role-read")
    press_box(app, "Role_Master_Rd")
    harness.wait_until(lambda: texts(app)[1].get("Form1.Role_Master_Rd") == 1, 10,
                       "master selected")
    retype(app, "Role_Master_RmtBd_Ed", "12345")
    wait_text(app, "Form1.Role_Master_RmtBd_Ed", lambda t: t == "12345", "the short address")
    app.click("Button5")
    answer_box(app, x, "04-role-refused", "BD_Address Format Wrong!!")
    retype(app, "Role_Master_RmtBd_Ed", "0123456789AB")
    save(app, x, "05-role-save", "Role Setting Success")
    pick_entry(app, 1)  # away and back: the adapter reports what was stored
    pick_entry(app, 0)
    harness.wait_until(lambda: texts(app)[1].get("Form1.Role_Master_Rd") == 1, 10,
                       "master read back")
    wait_text(app, "Form1.Role_Master_RmtBd_Ed", lambda t: t == "0123456789AB", "address back")

    # Security.
    pick_entry(app, 1)
    wait_text(app, "Form1.Security_Pin_Ed", lambda t: t == "1234", "the PIN read in")
    x.screenshot("06-security-read")
    retype(app, "Security_Pin_Ed", "")
    app.click("Button5")
    answer_box(app, x, "07-security-refused", "Pin Code Format Wrong!!")
    retype(app, "Security_Pin_Ed", "908172")
    save(app, x, "08-security-save", "Secure Setting Success")

    # UART: 9600 (index 3 of the long list), two stop bits, even parity.
    pick_entry(app, 2)
    wait_text(app, "Form1.c_baudrate", lambda t: t == "115200", "the UART read in")
    x.screenshot("09-uart-read")
    pick_item(app, "c_baudrate", 3)
    pick_item(app, "c_stop", 1)
    pick_item(app, "c_parity", 2)
    save(app, x, "10-uart-save", "UART Setting Success")
    pick_entry(app, 3)
    pick_entry(app, 2)
    wait_text(app, "Form1.c_baudrate", lambda t: t == "9600", "the new UART read back")

    # Local device name.
    pick_entry(app, 3)
    wait_text(app, "Form1.ch_name", lambda t: t == "Binvane-BT", "the name read in")
    retype(app, "ch_name", "Workshop-7")
    save(app, x, "11-name-save", "Local Device Name Setting Success")

    # Hardware flow control: stored now, in force after a restart.
    pick_entry(app, 4)
    app.wait_control("P_hw_flow")
    press_box(app, "Hw_flow_Chk")
    harness.wait_until(lambda: texts(app)[1].get("Form1.Hw_flow_Chk") == 1, 10, "ticked")
    save(app, x, "12-flow-save",
         "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into effect!")
    pick_entry(app, 3)
    wait_text(app, "Form1.ch_name", lambda t: t == "Workshop-7", "the new name read back")
    pick_entry(app, 4)
    wait_text(app, "Form1.Hint_Hw_flow", lambda t: t.startswith("NOTE: Your setting"),
              "the not-in-effect note")
    x.screenshot("13-flow-read")

    # Disconnect.
    app.click("DisconnectBtn")
    app.wait_control("ConnectBtn", lambda c: c.enabled, what="disconnected")
    wait_text(app, "Form1.StatusBar1", lambda t: t.startswith("Com Port Closed!"), "closed tip")
    app.wait_control("Panel1")
    x.screenshot("14-disconnected")
    app.close_window()
    app.wait_exit()

    # A second start finds the port and the baud rate again.
    again = x.start([x.bin("binvane")], config_home=config)
    again.wait_window(TITLE)
    wait_text(again, "Form1.rdCOM", lambda t: t == f"COM{COM}", "the remembered port")
    wait_text(again, "Form1.Com_Baud", lambda t: t == BAUD, "the remembered baud rate")
    x.screenshot("15-restarted")
    again.close_window()
    again.wait_exit()


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a failure names the step that did not happen
        print(f"binvane end to end failed: {e}", file=sys.stderr)
        print("0 passed, 1 failed")
        sys.exit(1)
