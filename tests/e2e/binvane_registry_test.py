"""Binvane's HKCU.reg when it cannot be saved, end to end: with the user's
folder read only (as an unprivileged user, whom the mode stops) and with
the disk full (a tiny file system of its own, mounted in a private mount
namespace), Connect opens the port, the box says the save failed with the
reason on its second line, the same reason goes to standard error, and the
adapter is still asked who it is. The file is left as it was."""

import os
import shlex
import shutil
import subprocess

import binvane_e2e as b
import harness

COM = 8
BOX = "Failed to set data for 'COM Last Opened'"
OLD_FILE = ("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Theirs]\r\n\"kept\"=\"yes\"\r\n")


def folder_of(config):
    return os.path.join(config, "vantrel")


def write_old_file(config):
    path = os.path.join(folder_of(config), "HKCU.reg")
    with open(path, "w", newline="") as f:
        f.write(OLD_FILE)
    return path


def read_only_folder(x, config, emu):
    """The user's own folder, mode 0555, the user not root."""
    folder = folder_of(config)
    hive = write_old_file(config)
    app = harness.start_unprivileged(x, [x.bin("binvane")], config)
    # The emulator's device (root's) is opened by anyone here; the folder is
    # the user's own, and only its mode keeps the user out.
    os.chmod(os.path.realpath(emu.link), 0o666)
    for path in (folder, hive):
        os.chown(path, harness.NOBODY, harness.NOBODY)
    os.chmod(folder, 0o555)
    return app, "Permission denied", hive


def full_disk(x, config, emu):
    """The folder on a file system of 16 kB that a filler file has taken."""
    folder = folder_of(config)
    hive = write_old_file(config)
    saved = x.new_dir("saved")
    shutil.copytree(folder, os.path.join(saved, "vantrel"), symlinks=True)
    script = (
        "set -e; mount --make-rprivate /; "
        f"mount -t tmpfs -o size=16k tmpfs {shlex.quote(folder)}; "
        f"cp -a {shlex.quote(os.path.join(saved, 'vantrel'))}/. {shlex.quote(folder)}/; "
        f"dd if=/dev/zero of={shlex.quote(os.path.join(folder, 'filler'))} bs=1k 2>/dev/null "
        "|| true; exec \"$@\"")
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        return None, "", hive
    app = x.start(["unshare", "-m", "sh", "-c", script, "sh", x.bin("binvane")],
                  config_home=config)
    return app, "No space left on device", hive


FAULTS = (("read_only_folder", read_only_folder), ("full_disk", full_disk))


def run(x, config, emu):
    ran = 0
    for name, make in FAULTS:
        app, reason, hive = make(x, config, emu)
        if app is None:
            print(f"{name}: skipped, no private mount namespace here")
            continue
        ran += 1
        app.wait_window(b.TITLE)
        app.wait_control("ConnectBtn", lambda c: c.visible and c.enabled)
        b.retype(app, "rdCOM", f"COM{COM}")
        b.retype(app, "Com_Baud", b.BAUD)
        mark = emu.mark()
        app.click("ConnectBtn")
        harness.wait_until(lambda: b.box_text(app) == BOX, 15,
                           f"{name}: the box {BOX!r} (showing {b.box_text(app)!r}; "
                           f"output {app.output()!r})")
        detail = harness.hints(app).get("MessageBox.detail", "")
        assert detail.startswith(hive + ": ") and detail.endswith(reason), \
            f"{name}: second line {detail!r}"
        assert f"binvane: cannot save {detail}" in app.output(), f"{name}: {app.output()!r}"
        x.screenshot(name)
        app.click("MessageBox.OK")
        harness.wait_until(lambda: b.box_text(app) == "", 10, "the box to close")
        # The port is open and usable: the adapter is still asked who it is.
        emu.wait_wire(mark, lambda w: w == b.DEVICE_INFO, f"{name}: the device request")
        b.wait_text(app, "Form1.StatusBar1", lambda t: "MAC: " in t,
                    f"{name}: the address in the status bar")
        # As the program sees it (the full disk is in its own mount namespace).
        with open(f"/proc/{app.proc.pid}/root{hive}", newline="") as f:
            assert f.read() == OLD_FILE, f"{name}: the old file changed"
        app.kill()
        os.chmod(folder_of(config), 0o755)
        os.remove(hive)
    assert ran > 0


if __name__ == "__main__":
    b.run_with_adapter("binvane_registry", run, COM,
                       "Binvane registry faults end to end: 1 passed, 0 failed")
