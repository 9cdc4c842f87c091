"""vantrel's command line as scripts and hurried people type it: nothing
reaches any adapter unless the whole line is understood, every port opened
and every value checked; one JSON document whatever happens."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, check_schema  # noqa: E402
import json  # noqa: E402


class NothingSentUnlessUnderstood(unittest.TestCase):
    def test_help_anywhere_does_nothing_else(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            for args in (["write", "COM1", "DN=HelpTest", "-h"],
                         ["write", "COM1", "-h", "DN=HelpTest"],
                         ["write", "COM1", "DN=x", "--help"],
                         ["write", "COM1", "DN=x", "--bogus", "--help"],
                         ["read", "COM9", "-h"], ["-h", "read", "COM1"],
                         ["frobnicate", "-h"]):
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual((rc, err), (0, ""))
                    self.assertTrue(out.startswith("Usage: vantrel "), out)
            self.assertEqual(e.received(), b"")

    def test_bad_words_are_usage_errors_and_nothing_is_sent(self):
        cases = [
            (["read", "COM1", "-n"], "unknown option '-n'"),
            (["write", "COM1", "DN=My", "Shop"], "'Shop' is neither a port"),
            (["write", "COM1", "DN=My", "Shop"], "quote a value that holds blanks"),
            (["read", "COM1", "extra"], "'extra' is neither a port"),
            (["read", "--", "-h"], "'-h' is neither a port"),
            (["detect", "COM1", "--patience", "0"], "--patience: milliseconds"),
            (["detect", "COM1", "--patience=soon"], "--patience: milliseconds"),
            (["--bogus", "read", "COM1"], "unknown option '--bogus' before the command"),
            (["apply"], "apply needs a PROFILE"),
            (["apply", "p.toml", "COM1", "--watch"], "--watch takes the ports that appear"),
            (["apply", "p.toml", "--watch", "-n"], "--dry-run cannot go with it"),
            (["write", "COM1", "DN=x", "--manifest", "m.csv"], "unknown option '--manifest'"),
        ]
        with Bench() as b:
            e = b.emulator(1, 1)
            for args, reason in cases:
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual(rc, 2)
                    self.assertIn(reason, err)
                    self.assertEqual(err.count("vantrel:"), 1, err)
                    self.assertEqual(out, "")
            self.assertEqual(e.received(), b"")

    def test_options_anywhere_and_the_tools_own_before_the_command(self):
        with Bench() as b:
            b.emulator(1, 1, ["--only-baud", "9600"])
            for args in (["--json", "read", "COM1", "--baud", "9600"],
                         ["read", "--baud=9600", "--json", "COM1"],
                         ["read", "--json", "--baud", "9600", "--", "COM1"]):
                with self.subTest(args=args):
                    rc, out, err = b.run(*args)
                    self.assertEqual(rc, 0, err)
                    [data] = json.loads(out)
                    self.assertEqual((data["port"], data["baud"]), ("COM1", 9600))

    def test_one_device_named_twice_is_refused(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            # COM20 links to the device the emulator's COM1 is.
            os.symlink(e.device, os.path.join(b.config_home, "vantrel", "ports", "COM20"))
            by_id = os.path.join(b.config_home, "by-id-adapter")
            os.symlink(e.device, by_id)
            for names in (["COM1", "COM20"], ["COM1", e.device], ["COM20", by_id],
                          ["COM1", "COM1"]):
                for command in (["read"], ["detect"], ["write", "DN=x"]):
                    with self.subTest(names=names, command=command[0]):
                        rc, data, err = b.run_json(command[0], *names, *command[1:])
                        self.assertEqual(rc, 2)
                        self.assertTrue("same device" in err or "given twice" in err, err)
                        self.assertEqual([d["status"] for d in data],
                                         ["not_written" if command[0] == "write" else "unchanged"]
                                         * 2)
            self.assertEqual(e.received(), b"")


class OneJsonDocument(unittest.TestCase):
    def test_every_failure_still_gives_one_list_with_a_status_per_port(self):
        with Bench() as b:
            b.emulator(1, 1, ["--silent"])
            b.emulator(2, 2, ["--refuse", "name"])
            b.emulator(1, 3)
            cases = [
                (["read", "COM1", "--patience", "20"], 1, [("COM1", "no_answer")]),
                (["write", "COM2", "name=x"], 1, [("COM2", "refused")]),
                (["write", "COM3", "secure=true"], 2, [("COM3", "refused")]),
                (["write", "COM3", "DN="], 2, [("COM3", "not_written")]),
                (["read", "COM3", "--bogus"], 2, [("COM3", "unchanged")]),
                (["write", "COM3", "COM9", "DN=x"], 3,
                 [("COM3", "not_written"), ("COM9", "open_failed")]),
                (["read", "COM3", "COM2"], 0, [("COM3", "ok"), ("COM2", "ok")]),
            ]
            for args, rc_wanted, statuses in cases:
                with self.subTest(args=args):
                    rc, data, err = b.run_json(*args)
                    self.assertEqual(rc, rc_wanted, err)
                    self.assertEqual([(d["port"], d["status"]) for d in data], statuses)
                    for d in data:
                        if d["status"] != "ok":
                            self.assertTrue(d["error"])
            # Every key of a write has its entry, also where nothing was sent.
            rc, data, _ = b.run_json("write", "COM3", "COM9", "DN=x", "PC=12")
            for d in data:
                self.assertEqual([(w["key"], w["result"], w["answer"]) for w in d["written"]],
                                 [("name", "not_sent", None), ("pin", "not_sent", None)])
            rc, data, _ = b.run_json("write", "COM3", "secure=true")
            self.assertEqual([w["result"] for w in data[0]["written"]], ["not_sent"])
            # The refusal says why, on stdout as on stderr, once.
            rc, data, err = b.run_json("write", "COM2", "name=x")
            self.assertEqual(data[0]["written"][0]["result"], "refused")
            self.assertEqual(data[0]["written"][0]["answer"], 1)
            self.assertIn(data[0]["error"], err)
            self.assertEqual(err.count("\n"), 1, err)

    def test_a_key_the_adapter_lacks_names_the_adapter_and_the_key(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            b.emulator(2, 2)
            rc, data, err = b.run_json("write", "COM2", "auto_reconnect=true")
            self.assertEqual(rc, 2)
            self.assertIn("second-generation adapter answered", err)
            self.assertIn("auto_reconnect: the second generation has no such setting", err)
            self.assertNotIn("no adapter answered", err)
            rc, data, err = b.run_json("write", "COM1", "secure=true")
            self.assertEqual(rc, 2)
            self.assertIn("first-generation adapter answered", err)
            self.assertIn("secure: the first generation has no such setting", err)
            self.assertNotIn(b"ATS", e.received())

    def test_a_common_key_and_its_at_alias_write_either_generation(self):
        with Bench() as b:
            b.emulator(1, 1)
            b.emulator(2, 2)
            for port, words in (("COM2", ["DN=Shop", "pin=4321"]),
                                ("COM1", ["name=Shop", "PC=4321"])):
                with self.subTest(port=port, words=words):
                    rc, data, err = b.run_json("write", port, *words, "--no-restart", "-s")
                    self.assertEqual(rc, 0, err)
                    self.assertEqual({w["key"]: w["value"] for w in data[0]["written"]},
                                     {"name": "Shop", "pin": "4321"})
                    rc, data, err = b.run_json("read", port, "--show-secrets")
                    self.assertEqual((data[0]["settings"]["name"], data[0]["settings"]["pin"]),
                                     ("Shop", "4321"))

    def test_output_that_cannot_be_written_is_an_error(self):
        with Bench() as b:
            b.emulator(1, 1)
            env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
            for args in (["read", "COM1", "--json"], ["read", "COM1"], ["ports", "--json"],
                         ["detect", "COM1"], ["--help"]):
                with self.subTest(args=args), open("/dev/full", "w") as full:
                    p = subprocess.run([binary("vantrel"), *args], env=env, stdout=full,
                                       stderr=subprocess.PIPE, timeout=30)
                    self.assertNotEqual(p.returncode, 0)
                    if args[0] != "--help":
                        self.assertEqual(p.returncode, 4)
                        self.assertIn(b"cannot write the output: No space left on device",
                                      p.stderr)


class SchemaCheck(unittest.TestCase):
    def test_the_check_catches_what_the_man_page_does_not_allow(self):
        good = {"port": "COM1", "device": None, "status": "no_answer", "error": "why",
                "generation": None, "baud": None, "address": None}
        check_schema("detect", [good])
        for bad in (dict(good, status="failed"), dict(good, error=None), dict(good, baud="9600"),
                    {k: v for k, v in good.items() if k != "address"},
                    dict(good, extra=1)):
            with self.subTest(bad=bad), self.assertRaises(AssertionError):
                check_schema("detect", [bad])
        with self.assertRaises(AssertionError):
            check_schema("detect", good)


if __name__ == "__main__":
    unittest.main()
