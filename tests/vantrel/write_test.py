"""vantrel write against emulated adapters: what goes over the wire, what the
adapter holds afterwards, and how a refusal shows."""

import json
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, check_schema, settings_of  # noqa: E402

# Second-generation setting requests by their first two bytes (opcode, n).
SETTING_HEADS = [b"\x01\x0d", b"\x04\x0e", b"\x0a\x03", b"\x07\x1f", b"\x14\x01"]


def gen1_settings_sent(wire):
    return re.findall(rb"ATS[A-Z]{2}[^#]*#", wire)


class FirstGeneration(unittest.TestCase):
    def test_changes_exactly_the_given_settings_in_order_then_restarts(self):
        with Bench() as b:
            e = b.emulator(1, 1, ["--only-baud", "38400"])
            before = settings_of(b, "COM1", "--show-secrets")
            e.clear()
            # The common names and the AT keys mixed: each is written under its name.
            rc, data, err = b.run_one("write", "COM1", "pin=9876", "DN=Line 4", "role=master", "-s")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["written"], [
                {"key": "role", "before": before["role"], "value": "master", "result": "confirmed",
                 "answer": "0"},
                {"key": "name", "before": before["name"], "value": "Line 4", "result": "confirmed",
                 "answer": "Line 4"},
                {"key": "pin", "before": before["pin"], "value": "9876", "result": "confirmed",
                 "answer": "9876"}])
            self.assertEqual((data["status"], data["error"]), ("ok", None))
            self.assertIs(data["restarted"], True)
            wire = e.received()
            self.assertEqual(gen1_settings_sent(wire), [b"ATSDM0#", b"ATSDNLine 4#", b"ATSPC9876#"])
            self.assertTrue(wire.endswith(b"ATINI#"))
            self.assertEqual(settings_of(b, "COM1", "-s"),
                             dict(before, role="master", name="Line 4", pin="9876"))

    def test_a_value_that_starts_with_a_colon_is_confirmed_by_the_answer_not_the_echo(self):
        # The echo "ATSDN:Line#" holds "SDN:" too, followed by "Line#".
        for quirks in ([], ["--no-echo"]):
            with self.subTest(quirks=quirks), Bench() as b:
                b.emulator(1, 1, quirks)
                rc, data, err = b.run_one("write", "COM1", "DN=:Line", "PC=:12")
                self.assertEqual(rc, 0, err)
                self.assertEqual([w["result"] for w in data["written"]], ["confirmed"] * 2)
                self.assertIs(data["restarted"], True)
                s = settings_of(b, "COM1", "-s")
                self.assertEqual((s["name"], s["pin"]), (":Line", ":12"))

    def test_no_restart_sends_no_atini(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            rc, data, _ = b.run_one("write", "COM1", "discoverable=false", "--no-restart")
            self.assertEqual((rc, data["restarted"]), (0, None))
            self.assertNotIn(b"ATINI#", e.received())
            self.assertIn(b"ATSDD0#", e.received())
            self.assertIs(settings_of(b, "COM1")["discoverable"], False)

    def test_refused_or_unconfirmed_exits_1_without_restart(self):
        cases = [
            ("refused key", ["--refuse", "PC"], ["pin=1111"], "refused"),
            ("name cut short", ["--short-names", "3"], ["name=Longer"], "refused"),
            ("no answer", ["--silent-set", "DN"], ["name=x1"], "unconfirmed"),
            # Silent from the start: the read that comes first gets no answer, so
            # nothing is sent.
            ("silent", ["--silent"], ["name=x1", "--generation", "1", "--baud", "115200"],
             "not_sent"),
        ]
        for name, quirks, words, result in cases:
            with self.subTest(name), Bench() as b:
                e = b.emulator(1, 1, quirks)
                rc, data, err = b.run_one("write", "COM1", "UR=9600", *words)
                self.assertEqual(rc, 1, err)
                results = {w["key"]: w["result"] for w in data["written"]}
                self.assertEqual(results[words[0].split("=")[0]], result)
                self.assertEqual(results["uart_baud"], "not_sent" if result == "not_sent"
                                 else "confirmed")
                self.assertIs(data["restarted"], None if result == "not_sent" else False)
                self.assertNotIn(b"ATINI#", e.received(), "half-taken settings are not restarted")
                self.assertIn("no answer to ATGUR#" if result == "not_sent" else "not confirmed", err)

    def test_a_setting_whose_command_never_went_out_is_not_sent(self):
        # DN goes out and is never answered; while the tool waits for it the
        # adapter goes away, so the PIN that waited behind it is never sent.
        with Bench() as b:
            e = b.emulator(1, 1, ["--silent-set", "DN"])
            env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
            tool = subprocess.Popen(
                [binary("vantrel"), "write", "COM1", "DN=Gone", "PC=2468", "--generation", "1",
                 "--baud", "115200", "--json"],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                deadline = time.monotonic() + 10
                while b"ATSDNGone#" not in e.received():
                    self.assertLess(time.monotonic(), deadline, "DN never went out")
                    time.sleep(0.01)
                e.stop()
                out, err = tool.communicate(timeout=30)
            finally:
                if tool.poll() is None:
                    tool.kill()
                    tool.wait()
            self.assertEqual(tool.returncode, 1, err)
            [data] = json.loads(out)
            check_schema("write", [data])
            results = {w["key"]: w["result"] for w in data["written"]}
            self.assertEqual(results, {"name": "unconfirmed", "pin": "not_sent"})
            self.assertNotIn(b"ATSPC", e.received())

    def test_several_ports_get_the_same_settings(self):
        with Bench() as b:
            e1, e2 = b.emulator(1, 1), b.emulator(1, 2, ["--only-baud", "57600"])
            rc, out, err = b.run("write", "COM1", "COM2", "auto_reconnect=true")
            self.assertEqual(rc, 0, err)
            for e, port in ((e1, "COM1"), (e2, "COM2")):
                self.assertEqual(gen1_settings_sent(e.received()), [b"ATSAC1#"])
                self.assertIs(settings_of(b, port)["auto_reconnect"], True)
            self.assertRegex(out, r"\nCOM1 .* done\nCOM2 .* 57600 +done\n$")


class SecondGeneration(unittest.TestCase):
    def test_changes_exactly_the_given_settings_by_group(self):
        with Bench() as b:
            e = b.emulator(2, 2, ["--only-baud", "19200"])
            before = settings_of(b, "COM2")
            e.clear()
            rc, data, err = b.run_one("write", "COM2", "name=Robot-3", "uart_baud=57600",
                                       "uart_parity=even", "secure=false")
            self.assertEqual(rc, 0, err)
            self.assertEqual({w["key"]: w["result"] for w in data["written"]},
                             dict.fromkeys(["secure", "uart_baud", "uart_parity", "name"],
                                           "confirmed"))
            self.assertIsNone(data["restarted"])
            wire = e.received()
            # Each group read first, then sent with the keys not given as they were.
            self.assertIn(b"\x05\x00", wire)
            self.assertIn(b"\x04\x0e\x00\x04" + b"1234" + bytes(8), wire)
            self.assertIn(b"\x0b\x00", wire)
            self.assertIn(b"\x0a\x03\x04\x00\x02", wire)
            self.assertIn(b"\x07\x1f" + b"Robot-3" + bytes(24), wire)
            self.assertNotIn(b"\x01\x0d", wire)
            self.assertNotIn(b"\x14\x01", wire)
            self.assertEqual(settings_of(b, "COM2"),
                             dict(before, name="Robot-3", uart_baud=57600, uart_parity="even",
                                  secure=False))

    def test_role_and_flow(self):
        with Bench() as b:
            b.emulator(2, 1)
            rc, _, err = b.run_one("write", "COM1", "role=master", "remote=AABBCCDDEEFF",
                                    "flow=true")
            self.assertEqual(rc, 0, err)
            s = settings_of(b, "COM1")
            self.assertEqual((s["role"], s["remote"], s["discoverable"]),
                             ("master", "AABBCCDDEEFF", False))
            # Stored, in force only after a power cycle.
            self.assertEqual((s["flow"], s["flow_in_force"]), (True, False))

    def test_a_refused_group_exits_1_and_the_others_are_stored(self):
        with Bench() as b:
            b.emulator(2, 1, ["--refuse", "name"])
            rc, data, err = b.run_one("write", "COM1", "name=Other", "pin=55")
            self.assertEqual(rc, 1)
            self.assertEqual({w["key"]: w["result"] for w in data["written"]},
                             {"pin": "confirmed", "name": "refused"})
            self.assertIn("name setting was not stored", err)
            s = settings_of(b, "COM1", "-s")
            self.assertEqual((s["name"], s["pin"]), ("Binvane-BT", "55"))


class EightBitTexts(unittest.TestCase):
    def test_a_typed_latin1_text_goes_out_as_its_bytes_and_reads_back_whole(self):
        # The command line is UTF-8; the adapters hold 8-bit text, shown as Latin-1.
        cases = [
            (1, "DN", "Caf\u00e9 Bar", b"ATSDNCaf\xe9 Bar#"),
            (1, "pin", "\u00c5\u00e5", b"ATSPC\xc5\xe5#"),
            (2, "name", "Caf\u00e9 Bar", b"\x07\x1f" + b"Caf\xe9 Bar" + bytes(23)),
            (2, "pin", "\u00fc12", b"\x04\x0e\x01\x03" + b"\xfc12" + bytes(9)),
        ]
        names = {"DN": "name"}
        for generation, key, text, sent in cases:
            with self.subTest(key=key), Bench() as b:
                e = b.emulator(generation, 1)
                rc, data, err = b.run_one("write", "COM1", f"{key}={text}", "--show-secrets")
                self.assertEqual(rc, 0, err)
                self.assertEqual(data["written"][0]["value"], text)
                self.assertEqual(data["written"][0]["result"], "confirmed")
                self.assertIn(sent, e.received())
                self.assertEqual(settings_of(b, "COM1", "-s")[names.get(key, key)], text)


class BadValues(unittest.TestCase):
    def test_refused_with_reason_before_anything_is_sent(self):
        cases = [
            ("COM1", ["DN=a#b"], "'#'"),
            ("COM1", ["DN=tab\there"], "character code 9"),
            ("COM1", ["DN=a~b"], "character code 126"),
            ("COM1", ["DN=\u03a9mega"], "no byte for the character U+03A9"),
            ("COM2", ["name=\u03a9mega"], "no byte for the character U+03A9"),
            ("COM2", ["pin=\U0001F600"], "no byte for the character U+1F600"),
            ("COM1", [b"DN=\xe9t\xe9"], "not UTF-8 text"),  # Latin-1 bytes typed raw
            ("COM2", [b"name=a\xe0\x81\x81"], "not UTF-8 text"),  # an over-long "A"
            ("COM1", ["DN="], "DN: 1 to 31"),
            ("COM1", ["PC=1234567890123"], "PC: 1 to 12"),
            ("COM1", ["RB=12345"], "RB: exactly 12"),
            ("COM1", ["UR=14400"], "UR: one of"),
            ("COM1", ["UR=921600"], "UR: one of"),
            ("COM1", ["DM=2"], "DM: 0 or 1"),
            ("COM1", ["UP=3"], "UP: 0, 1 or 2"),
            ("COM1", ["BD=001122334455"], "read only"),
            ("COM2", ["name="], "name: 1 to 31"),
            ("COM2", ["name=" + "x" * 32], "name: 1 to 31"),
            ("COM2", ["pin="], "pin: 1 to 12"),
            ("COM2", ["pin=1234567890123"], "pin: 1 to 12"),
            ("COM2", ["remote=0123456789ABC"], "remote: 0 to 12"),
            ("COM2", ["uart_baud=300"], "uart_baud: one of"),
            ("COM2", ["uart_parity=mark"], "none, odd or even"),
            ("COM2", ["uart_stop_bits=0"], "1 or 2"),
            ("COM2", ["role=boss"], "master or slave"),
            ("COM2", ["flow=yes"], "true or false"),
            ("COM2", ["flow_in_force=true"], "read only"),
            ("COM2", ["colour=red"], "unknown key"),
            ("COM2", ["name=x", "DN=y"], "name is given twice (DN is name)"),
            ("COM1", ["DN=x", "DN=y"], "twice"),
            ("COM1", ["auto_reconnect=true", "secure=true"], "all of one generation"),
            ("COM1", ["uart_baud=921600", "AC=1"], "all of one generation"),
            ("COM1", ["auto_reconnect=true", "--generation", "2"], "--generation 2"),
            ("COM1", ["auto_reconnect=true", "--baud", "921600"], "the first generation runs at"),
            # Keys that contradict each other need no adapter to tell.
            ("COM2", ["role=master", "remote=AABBCCDDEEFF", "discoverable=true"], "slave only"),
            ("COM2", ["role=master", "remote="], "a master needs a remote address"),
            ("COM2", ["remote_set=true", "remote=AB12"], "remote_set needs a remote address"),
        ]
        with Bench() as b:
            emus = [b.emulator(1, 1), b.emulator(2, 2)]
            for port, words, reason in cases:
                with self.subTest(words=words):
                    rc, out, err = b.run("write", port, *words)
                    self.assertEqual(rc, 2)
                    self.assertIn(reason, err)
                    self.assertIn("nothing was written", err)
                    self.assertEqual(out, "")
            for e in emus:
                self.assertEqual(e.received(), b"", f"COM{e.com} heard something")

    def test_group_checks_read_the_group_and_write_nothing(self):
        cases = [
            ([], ["role=master"], "a master needs a remote address"),
            ([], ["remote_set=true"], "remote_set needs a remote address"),
            (["--firmware-version", "100"], ["uart_baud=2400"], "9600 to 1382400"),
        ]
        for quirks, words, reason in cases:
            with self.subTest(words=words), Bench() as b:
                e = b.emulator(2, 1, quirks)
                before = settings_of(b, "COM1")
                e.clear()
                rc, _, err = b.run("write", "COM1", *words)
                self.assertEqual(rc, 2)
                self.assertIn(reason, err)
                wire = e.received()
                self.assertTrue(wire, "the group is read from the adapter")
                for head in SETTING_HEADS:
                    self.assertNotIn(head, wire)
                self.assertEqual(settings_of(b, "COM1"), before)


if __name__ == "__main__":
    unittest.main()
