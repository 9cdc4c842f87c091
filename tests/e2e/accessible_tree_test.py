"""What a screen reader gets of both programs through AT-SPI, with Qt's
accessibility bridge on, in a D-Bus session of the test's own: windows are
frames, radio buttons radio buttons, tooltips plain text, the lamp, the
progress bar, the function list and the hint panel named, Binvane's two
remote-address edits named apart; and a function chosen through AT-SPI opens
its panel and sends its query, as a click does."""

import os
import shutil
import subprocess
import sys
import tempfile
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

if "VANTREL_OWN_DBUS" not in os.environ:
    # A bus of our own, so the accessibility bus and its registry are ours
    # too, with a runtime folder of our own for their sockets (two runs at
    # once would otherwise share one).
    if not shutil.which("dbus-run-session"):
        print("dbus-run-session is missing")
        sys.exit(77)
    runtime = tempfile.mkdtemp(prefix="e2e-a11y-")
    try:
        env = dict(os.environ, VANTREL_OWN_DBUS="1", XDG_RUNTIME_DIR=runtime)
        code = subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv], env=env)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(code)

warnings.filterwarnings("ignore", category=DeprecationWarning)  # Atspi's *_iface getters

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi  # noqa: E402
except (ImportError, ValueError):
    print("gir1.2-atspi-2.0 and python3-gi are missing")
    sys.exit(77)

import atrelle_e2e  # noqa: E402
import binvane_e2e  # noqa: E402

A11Y = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}


def application(pid):
    def found():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return harness.wait_until(found, 20, f"process {pid} on the accessibility bus")


def walk(node, depth=0):
    """Every object under `node`, as (object, role name, name, description)."""
    if node is None or depth > 30:
        return
    try:
        yield node, node.get_role_name(), node.get_name() or "", node.get_description() or ""
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    for i in range(count):
        yield from walk(node.get_child_at_index(i), depth + 1)


def tree(app):
    return list(walk(app))


def find(nodes, role, name):
    for node, r, n, _ in nodes:
        if r == role and n == name:
            return node
    return None


def assert_plain(nodes):
    for _, role, name, description in nodes:
        for text in (name, description):
            assert "<p" not in text and "<br" not in text, f"markup for {role} {name!r}: {text!r}"


def main():
    harness.require_tools()
    with harness.XSession("accessible_tree") as x:
        config = x.new_dir("config")
        first = atrelle_e2e.Emulator(x, config, com=1)
        second = harness.Emulator(x, config, com=2, generation=2)
        try:
            atrelle(x, config, first)
            binvane(x, config, second)
        finally:
            first.stop()
            second.stop()
    print("ok")


def atrelle(x, config, emu):
    app = x.start([x.bin("atrelle")], env=A11Y, config_home=config)
    app.wait_window(atrelle_e2e.TITLE)
    atrelle_e2e.connect(app, emu)
    root = application(app.proc.pid)
    nodes = harness.wait_until(lambda: (lambda n: n if find(n, "radio button", "Master") else None)(
        tree(root)), 15, "the device panel in the tree")
    roles = {(r, n) for _, r, n, _ in nodes}
    assert ("frame", atrelle_e2e.TITLE) in roles, sorted(roles)
    for name in ("Master", "Slave", "Enable", "Disable"):
        assert ("radio button", name) in roles, f"no radio button {name!r}: {sorted(roles)}"
    assert not any(r == "check box" for r, _ in roles), sorted(roles)
    lamp = [n for n in nodes if n[2] == "Status lamp"]
    assert lamp, "the lamp has no name"
    assert_plain(nodes)
    # The port's description (the edit's tooltip) reaches the reader as plain text.
    port = [d for _, r, n, d in nodes if r == "text" and n.startswith("Connect Port")]
    assert port and port[0].startswith("COM1: "), f"the port's description: {port}"
    # A form shown modally is a dialog, as Qt's own are.
    app.click("btnAdvance")
    dialog = "Device UART Configure (V1.0)"
    harness.wait_until(lambda: find(tree(root), "dialog", dialog), 10, f"the dialog {dialog!r}")
    app.key("Escape")
    harness.wait_until(lambda: not app.shown(dialog), 10, "the dialog closed")
    app.close_window()
    assert app.wait_exit(timeout=10) == 0, app.output()


def binvane(x, config, emu):
    app = x.start([x.bin("binvane")], env=A11Y, config_home=config)
    app.wait_window(binvane_e2e.TITLE)
    binvane_e2e.connect(app, 2)
    root = application(app.proc.pid)
    nodes = tree(root)
    roles = {(r, n) for _, r, n, _ in nodes}
    assert ("frame", binvane_e2e.TITLE) in roles, sorted(roles)
    assert ("panel", "Please Select Function to Set") in roles, sorted(roles)
    functions = find(nodes, "list", "Function")
    assert functions is not None, f"no list named Function: {sorted(roles)}"
    assert_plain(nodes)

    # Chosen through AT-SPI, as a reader's user chooses it: the panel opens.
    wire = harness.Wire(emu)
    selection, table = functions.get_selection_iface(), functions.get_table_iface()
    if selection is not None:
        chosen = selection.select_child(0)
    else:  # Qt before 6.5 offers a list's selection as a table's rows
        assert table is not None, "the list offers neither Selection nor Table"
        chosen = table.add_row_selection(0)
    assert chosen, "the list took no selection"
    app.wait_control("P_Role", lambda c: c.visible, what="the Role panel")
    wire.expect(binvane_e2e.QUERIES[0], "the Role query")
    nodes = harness.wait_until(
        lambda: (lambda n: n if find(n, "text", "Slave Remote BD Address:") else None)(tree(root)),
        10, "the Role panel in the tree")
    roles = {(r, n) for _, r, n, _ in nodes}
    assert ("text", "Master Remote BD Address:") in roles, sorted(roles)
    assert ("radio button", "Master") in roles, sorted(roles)
    app.close_window()
    assert app.wait_exit(timeout=10) == 0, app.output()


if __name__ == "__main__":
    main()
