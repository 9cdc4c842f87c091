"""PINs: in no output, message, ledger line or trace unless asked for, also
when an adapter refuses one; given without the command line (pin=-,
--pin-file), where /proc/PID/cmdline would show it to every process."""

import json
import os
import re
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ansible_env import HAS_ANSIBLE, Play  # noqa: E402
from vantrel_env import Bench, binary, settings_of, write_file  # noqa: E402

OLD, NEW = "OLDPIN77", "NEWPIN55"


def hex_of(text):
    return " ".join(f"{b:02X}" for b in text.encode())


class Leaks(unittest.TestCase):
    def assertNoPin(self, where, text, *pins):
        for pin in pins:
            self.assertNotIn(pin, text, where)
            self.assertNotIn(hex_of(pin), text, where)

    def test_a_refused_pin_is_in_no_output_message_ledger_or_trace(self):
        # The first generation confirms its old PIN; the second refuses the group.
        for generation, refuse in ((1, "PC"), (2, "security")):
            with self.subTest(generation=generation), Bench() as b:
                b.emulator(generation, 1, ["--pin", OLD, "--refuse", refuse])
                pin_file = write_file(b, "pin.txt", NEW + "\n", 0o600)
                profile = write_file(b, "p.toml", 'name = "Shop-1"\n')
                ledger = os.path.join(b.config_home, "ledger.jsonl")
                trace = os.path.join(b.config_home, "trace")
                env = ["env", f"VANTREL_TRACE={trace}"]
                for json_out in ([], ["--json"]):
                    rc, out, err = b.run("apply", profile, "COM1", "--pin-file", pin_file,
                                         "--ledger", ledger, *json_out, prefix=env)
                    self.assertEqual(rc, 1, err)
                    self.assertIn("pin" if generation == 1 else "security", err)
                    self.assertNoPin("stdout", out, OLD, NEW)
                    self.assertNoPin("stderr", err, OLD, NEW)
                    rc, out, err = b.run("write", "COM1", "pin=" + NEW, *json_out, prefix=env)
                    self.assertEqual(rc, 1, err)
                    self.assertNoPin("stdout of write", out, OLD, NEW)
                    self.assertNoPin("stderr of write", err, OLD, NEW)
                if generation == 1:
                    self.assertIn("pin: not confirmed: the adapter holds another PIN", err)
                with open(ledger) as f:
                    lines = [json.loads(line) for line in f]
                self.assertEqual([r["status"] for r in lines if r["event"] == "ended"],
                                 ["refused"] * 2)
                self.assertNoPin("ledger", json.dumps(lines), OLD, NEW)
                with open(trace) as f:
                    traced = f.read()
                self.assertIn("(masked: an exchange that carries a PIN)", traced)
                self.assertNoPin("trace", traced, OLD, NEW)

    def test_output_masks_pins_unless_asked(self):
        with Bench() as b:
            b.emulator(1, 1, ["--pin", OLD])
            b.emulator(2, 2, ["--pin", OLD])
            for port in ("COM1", "COM2"):
                with self.subTest(port=port):
                    rc, out, err = b.run("read", port)
                    self.assertRegex(out, r"\n  pin +\*{8}[ \n]")
                    self.assertEqual(settings_of(b, port)["pin"], "********")
                    self.assertEqual(settings_of(b, port, "-s")["pin"], OLD)
                    rc, out, err = b.run("read", port, "--show-secrets")
                    self.assertIn(OLD, out)
                    rc, data, err = b.run_one("write", port, "pin=" + NEW, "--dry-run")
                    self.assertEqual(data["written"][0]["before"], "********")
                    self.assertEqual(data["written"][0]["value"], "********")
                    rc, data, err = b.run_one("write", port, "pin=" + NEW)
                    self.assertEqual(rc, 0, err)
                    self.assertNoPin("write --json", json.dumps(data), OLD, NEW)
                    rc, out, err = b.run("write", port, "pin=" + OLD, "-s", "--dry-run")
                    self.assertIn(f"pin: {NEW} -> {OLD}", out)
                    # The mask copied back from output is no PIN.
                    rc, out, err = b.run("write", port, "pin=********")
                    self.assertEqual(rc, 2)
                    self.assertIn("pin: ******** is how vantrel shows a PIN it keeps hidden", err)

    @unittest.skipUnless(HAS_ANSIBLE, "needs ansible-playbook and the built collection")
    def test_ansible_shows_no_pin_when_the_adapter_refuses_it(self):
        task = """
    - name: A PIN the adapters refuse
      vantrel.adapters.vantrel_adapter:
        port: [COM1, COM2]
        settings: {name: Fleet}
        pin: "{{ new_pin }}"
        vantrel: "{{ vantrel }}"
      register: result
      ignore_errors: true
"""
        with Bench() as b, Play({"gw": b}) as play:
            b.emulator(1, 1, ["--pin", OLD, "--refuse", "PC"])
            b.emulator(2, 2, ["--pin", OLD, "--refuse", "security"])
            run = play.run(task, extra={"new_pin": NEW})
            result = run.results["gw"]
            self.assertTrue(result.get("failed"), run.output)
            self.assertIn("pin", result["msg"])
            self.assertNoPin("Ansible's output", run.output, OLD, NEW)
            self.assertNoPin("the task's result", json.dumps(result), OLD, NEW)


class OffTheCommandLine(unittest.TestCase):
    def run_watching_cmdline(self, b, args, stdin_text, watched=True):
        """Runs vantrel, feeds stdin, and reads its /proc cmdline and environ
        until it ends: the exit status and everything read there."""
        env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
        p = subprocess.Popen([binary("vantrel"), *args], env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seen = b""
        p.stdin.write(stdin_text.encode())
        p.stdin.close()
        while p.poll() is None:
            for name in ("cmdline", "environ"):
                try:
                    with open(f"/proc/{p.pid}/{name}", "rb") as f:
                        seen += f.read()
                except OSError:
                    pass
            time.sleep(0.01)
        out, err = p.stdout.read(), p.stderr.read()
        p.stdout.close()
        p.stderr.close()
        if watched:
            self.assertIn(b"vantrel", seen)  # it was read while running
        return p.returncode, seen, out.decode(), err.decode()

    def test_pin_from_standard_input(self):
        for generation in (1, 2):
            with self.subTest(generation=generation), Bench() as b:
                # Slow, so that its /proc entries are there to read for a while.
                e = b.emulator(generation, 1, ["--slow", "20"])
                rc, seen, out, err = self.run_watching_cmdline(
                    b, ["write", "COM1", "pin=-", "name=Stdin"], NEW + "\n")
                self.assertEqual(rc, 0, err)
                self.assertNotIn(NEW.encode(), seen)
                self.assertIn(NEW.encode(), e.received())
                self.assertEqual(settings_of(b, "COM1", "-s")["pin"], NEW)
                self.assertNotIn(NEW, out + err)
        with Bench() as b:
            e = b.emulator(1, 1)
            e.clear()
            rc, seen, out, err = self.run_watching_cmdline(b, ["write", "COM1", "PC=-"], "",
                                                           watched=False)
            self.assertEqual(rc, 2)
            self.assertIn("PC=-: standard input gave no PIN", err)
            self.assertEqual(e.received(), b"")

    def test_pin_file_for_write_and_apply(self):
        with Bench() as b:
            e1 = b.emulator(1, 1, ["--slow", "20"])
            e2 = b.emulator(2, 2)
            pin_file = write_file(b, "pin.txt", NEW + "\r\n", 0o600)
            rc, seen, out, err = self.run_watching_cmdline(
                b, ["write", "COM1", "--pin-file", pin_file], "")
            self.assertEqual(rc, 0, err)
            self.assertNotIn(NEW.encode(), seen)
            self.assertIn(f"ATSPC{NEW}#".encode(), e1.received())
            profile = write_file(b, "p.json", '{"name": "Filed"}')
            e1.clear()
            rc, data, err = b.run_json("apply", profile, "COM1", "COM2", "--pin-file", pin_file)
            self.assertEqual([r["status"] for r in data], ["ok", "ok"], err)
            self.assertNotIn(b"ATSPC", e1.received())  # it holds that PIN already
            self.assertEqual(settings_of(b, "COM2", "-s")["pin"], NEW)
            # The profile's own PIN beside it is one too many.
            both = write_file(b, "both.json", '{"pin": "1234"}')
            rc, out, err = b.run("apply", both, "COM1", "--pin-file", pin_file)
            self.assertEqual(rc, 2)
            self.assertIn("the PIN is given here and by --pin-file; keep one", err)

    def test_a_pin_file_others_may_read_is_refused_before_any_byte(self):
        cases = [(0o644, "readable by others than its owner (mode 0644); make it private first: "
                         "chmod 600 "),
                 (0o640, "(mode 0640)"),
                 (0o600, None)]
        for mode, reason in cases:
            with self.subTest(mode=oct(mode)), Bench() as b:
                e = b.emulator(1, 1)
                pin_file = write_file(b, "pin.txt", "", mode)
                e.clear()
                rc, out, err = b.run("write", "COM1", "--pin-file", pin_file)
                self.assertEqual(rc, 2, err)
                self.assertIn(reason or "no PIN on its first line", err)
                self.assertEqual(e.received(), b"")
        with Bench() as b:
            rc, out, err = b.run("write", "COM1", "--pin-file", "/nonexistent/pin")
            self.assertEqual(rc, 2)
            self.assertIn("--pin-file /nonexistent/pin: No such file or directory", err)


if __name__ == "__main__":
    unittest.main()
