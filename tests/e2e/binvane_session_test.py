"""Binvane end to end: the real program under Xvfb, driven by real input
events, against `vantrel-emulator --generation 2` on a pseudo-terminal.

Connect (address and firmware in the status bar), read and save every group
with the confirmation and result boxes, a wrong input refused, disconnect,
then a second start that finds the port and baud rate again. Every step's
bytes on the wire are checked: exactly the frame it asks for, nothing from
the steps that send nothing. A screenshot of each step lands in
<build>/screenshots/binvane/.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from binvane_e2e import (BAUD, DEVICE_INFO, QUERIES, TITLE, answer_box, connect, flow,  # noqa: E402
                         local_name, pick_entry, pick_item, press_box, retype, role_master,
                         run_with_adapter, save, security, state_of, text_of, texts, uart,
                         wait_text)

COM = 4
BAUD_9600 = 1  # the adapter's code for 9600 baud


def main():
    run_with_adapter("binvane", run, COM, done="binvane end to end: 1 passed, 0 failed")


def run(x, config, emulator):
    wire = harness.Wire(emulator)
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    x.screenshot("01-started")

    # Connect: the status bar shows the address and the firmware version;
    # the wire carries the device-information request alone.
    connect(app, COM)
    wait_text(app, "Form1.StatusBar1", lambda t: "MAC: 0013EF002C3D" in t
              and "Firmware V3.00(0)" in t, "address and firmware in the status bar")
    wire.expect(DEVICE_INFO, "Connect")
    assert not app.control("P_Role").visible, "Connect opened the Role panel"
    x.screenshot("02-connected")

    # Role: read, a wrong address refused, then saved as master.
    pick_entry(app, 0)
    app.wait_control("P_Role")
    harness.wait_until(lambda: state_of(app, "Form1.Role_Slave_Dis_Chk") == 1, 10,
                       "the adapter's role read in")
    wire.expect(QUERIES[0], "the Role entry")
    x.screenshot("03-role-read")
    press_box(app, "Role_Master_Rd")
    harness.wait_until(lambda: state_of(app, "Form1.Role_Master_Rd") == 1, 10,
                       "master selected")
    retype(app, "Role_Master_RmtBd_Ed", "12345")
    wait_text(app, "Form1.Role_Master_RmtBd_Ed", lambda t: t == "12345", "the short address")
    app.click("Button5")
    answer_box(app, x, "04-role-refused", "BD_Address Format Wrong!!")
    wire.nothing("a refused address")
    retype(app, "Role_Master_RmtBd_Ed", "0123456789AB")
    save(app, x, "05-role-save", "Role Setting Success")
    wire.expect(role_master("0123456789AB"), "saving the master role")
    pick_entry(app, 1)  # away and back: the adapter reports what was stored
    pick_entry(app, 0)
    harness.wait_until(lambda: state_of(app, "Form1.Role_Master_Rd") == 1, 10,
                       "master read back")
    wait_text(app, "Form1.Role_Master_RmtBd_Ed", lambda t: t == "0123456789AB", "address back")
    wire.expect(QUERIES[1] + QUERIES[0], "Security, then Role")

    # Security.
    pick_entry(app, 1)
    wait_text(app, "Form1.Security_Pin_Ed", lambda t: t == "1234", "the PIN read in")
    wire.expect(QUERIES[1], "the Security entry")
    x.screenshot("06-security-read")
    retype(app, "Security_Pin_Ed", "")
    app.click("Button5")
    answer_box(app, x, "07-security-refused", "Pin Code Format Wrong!!")
    retype(app, "Security_Pin_Ed", "908172")
    save(app, x, "08-security-save", "Secure Setting Success")
    wire.expect(security(state_of(app, "Form1.Security_Chk") == 1, "908172"),
                "an empty PIN refused, then the new PIN saved")

    # UART: 9600 (index 3 of the long list), two stop bits, even parity.
    pick_entry(app, 2)
    wait_text(app, "Form1.c_baudrate", lambda t: t == "115200", "the UART read in")
    wire.expect(QUERIES[2], "the Uart Configure entry")
    x.screenshot("09-uart-read")
    pick_item(app, "c_baudrate", 3)
    pick_item(app, "c_stop", 1)
    pick_item(app, "c_parity", 2)
    save(app, x, "10-uart-save", "UART Setting Success")
    wire.expect(uart(BAUD_9600, 1, 2), "the three lists picked, then the UART saved")
    pick_entry(app, 3)
    pick_entry(app, 2)
    wait_text(app, "Form1.c_baudrate", lambda t: t == "9600", "the new UART read back")
    wire.expect(QUERIES[3] + QUERIES[2], "Local Device Name, then Uart Configure")

    # Local device name.
    pick_entry(app, 3)
    wait_text(app, "Form1.ch_name", lambda t: t == "Binvane-BT", "the name read in")
    # A character the adapter's 8-bit text cannot hold is refused where it
    # is typed, with a tip that names it; the name stays as it was.
    app.click("ch_name")
    app.key("End")
    app.type_text("\u03a9")
    harness.wait_until(lambda: "U+03A9" in (texts(app)[0].get("ToolTip") or ""), 10,
                       "the tip naming the refused character")
    x.screenshot("11-name-refused")
    assert text_of(app, "Form1.ch_name") == "Binvane-BT", text_of(app, "Form1.ch_name")
    app.key("ctrl+a", "BackSpace")  # the focus is still there
    app.type_text("Workshop-7")
    save(app, x, "11-name-save", "Local Device Name Setting Success")
    wire.expect(QUERIES[3] + local_name("Workshop-7"), "the name read and saved")

    # Hardware flow control: stored now, in force after a restart.
    pick_entry(app, 4)
    app.wait_control("P_hw_flow")
    press_box(app, "Hw_flow_Chk")
    harness.wait_until(lambda: state_of(app, "Form1.Hw_flow_Chk") == 1, 10, "ticked")
    save(app, x, "12-flow-save",
         "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into effect!")
    wire.expect(QUERIES[4] + flow(True), "flow control read, ticked and saved")
    pick_entry(app, 3)
    wait_text(app, "Form1.ch_name", lambda t: t == "Workshop-7", "the new name read back")
    pick_entry(app, 4)
    wait_text(app, "Form1.Hint_Hw_flow", lambda t: t.startswith("NOTE: Your setting"),
              "the not-in-effect note")
    wire.expect(QUERIES[3] + QUERIES[4], "Local Device Name, then Hardware Flow Control")
    x.screenshot("13-flow-read")

    # Disconnect.
    app.click("DisconnectBtn")
    app.wait_control("ConnectBtn", lambda c: c.enabled, what="disconnected")
    wait_text(app, "Form1.StatusBar1", lambda t: t.startswith("Com Port Closed!"), "closed tip")
    app.wait_control("Panel1")
    x.screenshot("14-disconnected")
    app.close_window()
    app.wait_exit()
    wire.nothing("Disconnect and closing the window")

    # A second start finds the port and the baud rate again, and sends nothing.
    again = x.start([x.bin("binvane")], config_home=config)
    again.wait_window(TITLE)
    wait_text(again, "Form1.rdCOM", lambda t: t == f"COM{COM}", "the remembered port")
    wait_text(again, "Form1.Com_Baud", lambda t: t == BAUD, "the remembered baud rate")
    x.screenshot("15-restarted")
    again.close_window()
    again.wait_exit()
    wire.nothing("a second start")


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a failure names the step that did not happen
        print(f"binvane end to end failed: {e}", file=sys.stderr)
        print("0 passed, 1 failed")
        sys.exit(1)
