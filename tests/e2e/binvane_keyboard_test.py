"""Binvane's Connect by a mouse click, then the keyboard: Connect writes the
device-information request and nothing else, and no panel opens; Tab walks
round the window, before and after connecting, with a digit typed at every
stop, and opens no panel and sends nothing (the focus reaching the function
list is not a click on it); in each function panel the walk changes only its
visible edits, and Save sends exactly what the panel shows. An arrow key in
the list still reads the entry it moves to."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from binvane_e2e import (BAUD_CODES, DEVICE_INFO, QUERIES, TITLE, answer_box, connect,  # noqa: E402
                         field, flow, frame, local_name, pick_entry, run_with_adapter, security,
                         state_of, text_of, uart, wait_text)

COM = 5


def main():
    run_with_adapter("binvane_keyboard", run, COM)


def stops(app):
    """How many named controls the window has: no walk round it has more stops."""
    return sum(1 for n in app.geometry().controls if n.startswith("Form1."))


def only_placeholder(app, what):
    g = app.geometry()
    shown = [n for n in ("P_Role", "P_Secure", "P_UART", "P_Change_L_Name", "P_hw_flow")
             if g.find(n).visible]
    assert not shown, f"{what} opened {shown}"
    assert g.find("Panel1").visible, f"{what} hid the placeholder"


def role_shown(app):
    if state_of(app, "Form1.Role_Master_Rd") == 1:
        return frame(0x01, b"\x01" + field(text_of(app, "Form1.Role_Master_RmtBd_Ed"), 12))
    role = (2 if state_of(app, "Form1.Role_Slave_Dis_Chk") == 1 else 0) + \
        (4 if state_of(app, "Form1.Role_Slave_RmtBd_Chk") == 1 else 0)
    return frame(0x01, bytes([role]) + field(text_of(app, "Form1.Role_Slave_RmtBd_Ed"), 12))


# List row, panel, its values read in, the edits the walk must type into, the
# request for what the panel shows, the result box.
PANELS = (
    (1, "P_Secure", lambda app: text_of(app, "Form1.Security_Pin_Ed") == "1234",
     ("Security_Pin_Ed",),
     lambda app: security(state_of(app, "Form1.Security_Chk") == 1,
                          text_of(app, "Form1.Security_Pin_Ed")),
     "Secure Setting Success"),
    (0, "P_Role", lambda app: state_of(app, "Form1.Role_Slave_Dis_Chk") == 1, (),
     role_shown, "Role Setting Success"),
    (2, "P_UART", lambda app: text_of(app, "Form1.c_baudrate") == "115200", (),
     lambda app: uart(BAUD_CODES[text_of(app, "Form1.c_baudrate")],
                      state_of(app, "Form1.c_stop"), state_of(app, "Form1.c_parity")),
     "UART Setting Success"),
    (3, "P_Change_L_Name", lambda app: text_of(app, "Form1.ch_name") == "Binvane-BT",
     ("ch_name",), lambda app: local_name(text_of(app, "Form1.ch_name")),
     "Local Device Name Setting Success"),
    (4, "P_hw_flow", lambda app: state_of(app, "Form1.Hw_flow_Chk") == 0, (),
     lambda app: flow(state_of(app, "Form1.Hw_flow_Chk") == 1),
     "Hardware Flow Control Setting Success!\n"
     "NOTE: Reboot is needed to take into effect!"),
)


def run(x, config, emulator):
    wire = harness.Wire(emulator)

    # A fresh start, Connect clicked with the mouse: the focus leaves the
    # disabled button for the function list, which must not count as a click.
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    connect(app, COM)
    wire.expect(DEVICE_INFO, "Connect clicked")
    only_placeholder(app, "Connect")
    x.screenshot("connected_by_mouse")
    app.click("DisconnectBtn")
    app.wait_control("ConnectBtn", lambda c: c.enabled, what="disconnected")
    app.close_window()
    app.wait_exit()
    wire.nothing("Disconnect and closing the window")

    # Another start, round the window before connecting: the list takes the
    # focus and a "7", and no panel opens.
    app = x.start([x.bin("binvane")], config_home=config)
    app.wait_window(TITLE)
    app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
    app.tab_and_type(stops(app))
    wait_text(app, "Form1.rdCOM", lambda t: t == "7", "the walk typing into the port box")
    wait_text(app, "Form1.Com_Baud", lambda t: t == "7", "the walk typing into the baud box")
    only_placeholder(app, "Tab round the window")
    x.screenshot("walked_before_connect")
    connect(app, COM)
    wire.expect(DEVICE_INFO, "Connect after the walk")
    only_placeholder(app, "Connect after the walk")

    # Round the window connected: nothing is asked for; a click on Security
    # is then the first request since Connect.
    app.tab_and_type(stops(app))
    pick_entry(app, 1)
    wait_text(app, "Form1.Security_Pin_Ed", lambda t: t == "1234", "the PIN read in")
    wire.expect(QUERIES[1], "Tab round the window, then a click on Security")

    # Each panel in turn, read in and then walked round: only its visible
    # edits take the typing, and Save sends the panel as shown.
    for row, panel, read_in, edits, request, result in PANELS:
        if row != 1:
            pick_entry(app, row)
            harness.wait_until(lambda: read_in(app), 10, f"{panel} read in")
            wire.expect(QUERIES[row], f"a click on the {panel} entry")
        app.tab_and_type(stops(app))
        app.click("Button5")
        answer_box(app, x, f"{panel}_typed_confirm", "Are you sure SAVE this setting?", "Yes")
        for edit in edits:
            got = text_of(app, "Form1." + edit)
            assert got == "7", f"the walk did not type into {edit}: {got!r}"
        want = request(app)
        answer_box(app, x, f"{panel}_typed_result", result)
        wire.expect(want, f"Tab round {panel}, then Save")

    # An arrow key in the list is the user's choice: it reads the entry it
    # moves to.
    pick_entry(app, 3)
    app.key("Up")
    harness.wait_until(lambda: state_of(app, "Form1.ListBox2") == 2, 10, "Up to Uart Configure")
    app.wait_control("P_UART", what="the UART panel")
    wire.expect(QUERIES[3] + QUERIES[2], "a click on Local Device Name, then Up")

    app.click("DisconnectBtn")
    app.wait_control("ConnectBtn", lambda c: c.enabled, what="disconnected")
    only_placeholder(app, "Disconnect")
    app.close_window()
    app.wait_exit()
    wire.nothing("Disconnect and closing the window")


if __name__ == "__main__":
    main()
