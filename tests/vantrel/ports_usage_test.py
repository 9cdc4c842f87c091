"""vantrel ports, ports that cannot be opened, and the command line itself."""

import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary  # noqa: E402


class Ports(unittest.TestCase):
    def test_lists_the_ports_folder_with_devices_and_access(self):
        with Bench() as b:
            e1, e2 = b.emulator(1, 3), b.emulator(2, 5)
            rc, ports, _ = b.run_json("ports")
            self.assertEqual(rc, 0)
            mine = {p["port"]: p for p in ports if p["source"] == "ports folder"}
            self.assertEqual(sorted(mine), ["COM3", "COM5"])
            for e, name in ((e1, "COM3"), (e2, "COM5")):
                p = mine[name]
                self.assertEqual(p["device"], e.device)
                self.assertIsNone(p["usb"], "a pseudo-terminal is not on USB")
                self.assertTrue(p["description"].startswith(f"{name}: {e.device}"))
                self.assertIs(p["may_open"], True)
            rc, out, _ = b.run("ports")
            self.assertRegex(out, rf"(?m)^COM3 +{e1.device} +ports folder +- +may open$")
            # One column writer: the device and the access start where they
            # do on every other line, however long the cells before them.
            lines = out.splitlines()
            self.assertGreater(len(lines), 1)
            self.assertEqual({line.index("/dev/") for line in lines}, {len("COMn  ") + (
                max(len(line.split()[0]) for line in lines) - 4)})
            self.assertEqual(len({line.rindex("may open") if "may open" in line
                                  else line.rindex("no access") for line in lines}), 1)


    def test_automatic_numbers_stay_with_their_device_while_links_come_and_go(self):
        def automatic(b):
            rc, ports, _ = b.run_json("ports")
            self.assertEqual(rc, 0)
            for p in ports:
                if p["source"] == "ports folder":
                    self.assertIsNone(p["kept_by"])
            return {p["port"]: p["kept_by"] for p in ports if p["source"] == "automatic map"}

        def remembered(b):
            """COMn -> identity, as $CONFIG/com-numbers keeps them."""
            path = os.path.join(b.config_home, "vantrel", "com-numbers")
            if not os.path.exists(path):
                return {}
            with open(path, encoding="utf-8") as f:
                return dict(line.rstrip("\n").split(" ", 1) for line in f
                            if line.startswith("COM"))

        # This machine's own serial ports first, then an emulator on COM1.
        with Bench() as b:
            before = automatic(b)
            kept = remembered(b)
            for name, identity in before.items():
                self.assertTrue(identity)
                self.assertEqual(kept.get(name), identity)
            e = b.emulator(1, 1)
            self.assertEqual(automatic(b), {n: k for n, k in before.items() if n != "COM1"},
                             "the link hides the device on COM1 and moves no other")
            e.stop()
            self.assertEqual(automatic(b), before)
            rc, out, _ = b.run("ports")
            for name, identity in before.items():
                self.assertIn(f"{name}  ", out)
                self.assertIn(f"  automatic map, kept by {identity}  ", out)

        # The emulator first: this machine's ports take the numbers after it
        # and keep them once it is gone.
        with Bench() as b:
            e = b.emulator(1, 1)
            during = automatic(b)
            self.assertNotIn("COM1", during)
            e.stop()
            self.assertEqual(automatic(b), during)

    def test_paths_in_the_json_are_the_systems_utf8_unchanged(self):
        with Bench() as b:
            # A home folder of a user named Jörg; paths are UTF-8, not the
            # adapters' single-byte texts.
            b.config_home = os.path.join(b.config_home, "J\u00f6rg")
            os.makedirs(b.config_home)
            e = b.emulator(1, 3)
            rc, ports, _ = b.run_json("ports")
            self.assertEqual(rc, 0)
            com3 = [p for p in ports if p["port"] == "COM3"]
            self.assertEqual(len(com3), 1)
            self.assertIn(f"(through {e.link})", com3[0]["description"])
            self.assertIn("J\u00f6rg", e.link)
            link = os.path.join(b.config_home, "by-id-\u00e9")
            os.symlink(e.device, link)
            rc, found, _ = b.run_json("detect", link)
            self.assertEqual((rc, found[0]["port"]), (0, "COM3"))
            # A path no COM name maps to stays the path the user gave.
            os.unlink(e.link)
            rc, found, _ = b.run_json("detect", link)
            self.assertEqual((rc, found[0]["port"], found[0]["device"]), (0, link, e.device))


class PortNotOpened(unittest.TestCase):
    def test_a_missing_port_exits_3_with_the_reason(self):
        cases = [
            (["read", "COM9"], "COM9: cannot open: no such port; this system has COM1"),
            (["write", "COM9", "DN=x"], "COM9: cannot open: no such port"),
            (["detect", "COM9"], "COM9: cannot open: no such port"),
            (["read", "/dev/no-such-tty"], "/dev/no-such-tty: cannot open: no such device"),
            (["read", "COM1", "COM9"], "COM9: cannot open: no such port"),
            (["write", "COM1", "COM9", "DN=x"], "COM9: cannot open: no such port"),
        ]
        with Bench() as b:
            e = b.emulator(1, 1)
            for args, reason in cases:
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual(rc, 3)
                    self.assertEqual(err, f"vantrel: {reason}" + err.split(reason, 1)[1], err)
                    self.assertEqual(err.count("\n"), 1, "told once")
            # The port that opened was not touched: nothing goes anywhere
            # until every port is open.
            for command in (["read"], ["write", "DN=x"], ["detect"]):
                with self.subTest(command=command):
                    rc, data, _ = b.run_json(command[0], "COM1", "COM9", *command[1:])
                    self.assertEqual(rc, 3)
                    self.assertEqual([(d["port"], d["status"]) for d in data],
                                     [("COM1", "not_written" if command[0] == "write"
                                               else "unchanged"), ("COM9", "open_failed")])
                    self.assertEqual(data[0]["device"], e.device)
                    self.assertIn("COM9 could not be opened", data[0]["error"])
                    self.assertIsNone(data[1]["device"])
            self.assertEqual(e.received(), b"")

    def test_a_path_that_is_no_terminal_is_told_once_and_not_as_missing(self):
        with Bench() as b:
            for args in (["read", "/dev/null"], ["detect", "/dev/null"]):
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual(rc, 3)
                    self.assertEqual(err.count("not a serial device"), 1, err)
                    self.assertNotIn("No such file", out + err)

    def test_a_port_in_use_exits_3(self):
        with Bench() as b:
            e = b.emulator(1, 1, ["--slow", "1500"])
            # The first holds the port while it waits for the slow answers.
            env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
            first = subprocess.Popen([binary("vantrel"), "read", "COM1", "--generation", "1",
                                      "--baud", "115200"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                # Holding it once it has written its first query.
                deadline = time.monotonic() + 10
                while not e.received() and time.monotonic() < deadline:
                    time.sleep(0.02)
                rc, _, err = b.run("read", "COM1")
                self.assertEqual(rc, 3)
                self.assertRegex(err, r"^vantrel: COM1: cannot open: the port is in use by "
                                      r"vantrel \(pid \d+\)\n$")
            finally:
                first.kill()
                first.wait()

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root to run vantrel as another user")
    def test_a_port_this_user_may_not_open_exits_3(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            rc, out, err = b.run("read", e.device, prefix=[
                "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"])
            self.assertEqual(rc, 3, out + err)
            self.assertIn("cannot open: permission denied", err)
            self.assertEqual(e.received(), b"")

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root to run vantrel as another user")
    def test_ports_tells_whether_this_user_may_open_a_port(self):
        with Bench() as b:
            e = b.emulator(1, 2)
            # The folder readable, the device (root's pseudo-terminal) not.
            for d in (b.config_home, os.path.join(b.config_home, "vantrel"),
                      os.path.dirname(e.link)):
                os.chmod(d, 0o755)
            nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
            rc, out, err = b.run("ports", "--json", prefix=nobody)
            self.assertEqual(rc, 0, err)
            com2 = [p for p in json.loads(out) if p["port"] == "COM2"]
            self.assertEqual([(p["device"], p["may_open"]) for p in com2], [(e.device, False)])
            rc, _, err = b.run("read", "COM2", prefix=nobody)
            self.assertEqual(rc, 3)
            self.assertIn("permission denied", err)


class CommandLine(unittest.TestCase):
    def test_help_and_version_on_the_tool_and_each_command(self):
        with Bench() as b:
            rc, out, _ = b.run("--version")
            self.assertEqual(rc, 0)
            self.assertRegex(out, r"^vantrel \d")
            rc, out, _ = b.run("--help")
            self.assertEqual(rc, 0)
            for command in ("ports", "detect", "read", "write"):
                self.assertIn(command, out)
                rc, text, _ = b.run(command, "--help")
                self.assertEqual(rc, 0)
                self.assertTrue(text.startswith(f"Usage: vantrel {command}"), text)
                self.assertIn("Exit status", text)
                rc, text, _ = b.run(command, "--version")
                self.assertEqual((rc, text.split()[0]), (0, "vantrel"))
            _, text, _ = b.run("write", "--help")
            for option in ("--generation", "--baud", "--no-restart", "--json", "uart_baud",
                           "UR", "ATINI#"):
                self.assertIn(option, text)

    def test_bad_usage_exits_2(self):
        cases = [
            ([], "no command"),
            (["frobnicate"], "unknown command"),
            (["read"], "needs a PORT"),
            (["write", "COM1"], "KEY=VALUE"),
            (["read", "COM1", "--generation", "3"], "--generation: 1 or 2"),
            (["read", "COM1", "--baud", "14400"], "--baud: one of"),
            (["read", "COM1", "--baud"], "needs a value"),
            (["read", "COM1", "--generation", "1", "--baud", "921600"], "first generation"),
            (["detect", "--baud", "9600"], "unknown option"),
            (["ports", "COM1"], "unexpected argument"),
            (["read", "COM1", "--no-restart"], "unknown option"),
            (["read", "COM1", "COM1"], "given twice"),
            (["read", "COM1", "--json=yes"], "takes no value"),
        ]
        with Bench() as b:
            e = b.emulator(1, 1)
            for args, reason in cases:
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual(rc, 2)
                    self.assertIn(reason, err)
                    self.assertEqual(out, "")
            self.assertEqual(e.received(), b"")

    def test_parity_codes_are_told_as_the_readme_table_has_them(self):
        # Atrelle's "Even" is code 1, which is odd parity on the line: the
        # tool must not read the code as the entry's name.
        root = os.path.join(os.path.dirname(__file__), "..", "..")
        with open(os.path.join(root, "README.md")) as f:
            readme = f.read()
        table = readme[readme.index("## Atrelle's parity entries"):]
        rows = re.findall(r"^\| (\w+) \| (\d) \| ([a-z ]+parity) \|", table, re.M)
        self.assertEqual([code for _, code, _ in rows], ["0", "1", "2"])
        wanted = [f'{code} "{entry}" ({line})' for entry, code, line in rows]

        def flat(text):
            return " ".join(text.split())

        with Bench() as b:
            _, help_text, _ = b.run("write", "--help")
            b.emulator(1, 1, ["--only-baud", "38400"])
            rc, read_text, err = b.run("read", "COM1")
            self.assertEqual(rc, 0, err)
        up = [line for line in read_text.splitlines() if line.split()[:1] == ["uart_parity"]]
        shown = {"help": flat(help_text), "read": flat(" ".join(up))}
        if shutil.which("groff"):
            p = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou",
                                os.path.join(root, "vantrel", "vantrel.1")],
                               capture_output=True, timeout=30)
            self.assertEqual(p.returncode, 0, p.stderr)
            shown["man page"] = flat(p.stdout.decode("ascii", "replace"))
        for where, text in shown.items():
            for phrase in wanted:
                self.assertIn(phrase, text, where)
            self.assertNotIn("1 even", text, where)

    def test_man_page_is_troff_and_names_every_command(self):
        page = os.path.join(os.path.dirname(__file__), "..", "..", "vantrel", "vantrel.1")
        with open(page) as f:
            text = f.read()
        self.assertTrue(text.startswith(".TH VANTREL 1"))
        for word in ("ports", "detect", "read", "write", "EXIT STATUS", "\\-\\-json",
                     "\\-\\-no\\-restart"):
            self.assertIn(word, text)
        if shutil.which("man"):
            p = subprocess.run(["man", "-l", "-P", "cat", page], capture_output=True, timeout=30,
                               env=dict(os.environ, MANWIDTH="80"))
            self.assertEqual(p.returncode, 0, p.stderr)

    @unittest.skipUnless(shutil.which("groff"), "needs groff to render the page")
    def test_man_page_shows_the_json_shapes_with_their_quotes(self):
        # troff takes double quotes in a macro's arguments as its own, which
        # ate the quotes and spaced out the field names; nor may a field name
        # be hyphenated at a line's end.
        page = os.path.join(os.path.dirname(__file__), "..", "..", "vantrel", "vantrel.1")
        p = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page],
                           capture_output=True, timeout=30)
        self.assertEqual(p.returncode, 0, p.stderr)
        shown = " ".join(p.stdout.decode("ascii", "replace").split())
        for shape in (
                'list of {"key", "before", "value", "result", "answer"}:',
                '{"uart_baud", "role", "uart_stop_bits", "discoverable", "uart_parity", '
                '"auto_reconnect", "address", "name", "pin", "remote"}',
                '{"role", "discoverable", "remote_set", "remote", "secure", "pin", '
                '"uart_baud", "uart_stop_bits", "uart_parity", "name", "flow", '
                '"flow_in_force"}',
                '{"port", "device", "source", "kept_by", "usb", "description", "may_open"}',
                '{"manufacturer", "product", "serial", "vendor_id", "product_id"})',
                "one of ok, unchanged, not_written, adapter_changed, refused, no_answer, "
                "unconfirmed, open_failed, skipped, interrupted:",
                "$CONFIG/ports/COMn Links"):
            self.assertIn(shape, shown)


if __name__ == "__main__":
    unittest.main()
