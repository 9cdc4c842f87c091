"""Values that travel through vantrel's files and back: what `read --json`
prints is a profile `apply` takes on either generation (texts with bytes
from 128 up included), a text no adapter can hold is refused before any
byte goes out, and a profile the reader cannot take is refused with where
and why, never a crash."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, settings_of, write_file  # noqa: E402

# Second-generation setting requests by their first two bytes (opcode, n).
GEN2_SETTINGS = [b"\x01\x0d", b"\x04\x0e", b"\x0a\x03", b"\x07\x1f", b"\x14\x01"]


def setting_requests(wire):
    return [h for h in GEN2_SETTINGS if h in wire] + ([b"ATS"] if b"ATS" in wire else [])


class RoundTrip(unittest.TestCase):
    def test_a_latin1_name_read_as_json_is_applied_back_on_both_generations(self):
        for generation in (1, 2):
            with self.subTest(generation=generation), Bench() as b:
                b.emulator(generation, 1, ["--name", b"Caf\xe9"])
                target = b.emulator(generation, 2, ["--name", b"Other"])
                rc, out, err = b.run("read", "COM1", "--json")
                self.assertEqual(rc, 0, err)
                self.assertEqual(json.loads(out)[0]["settings"]["name"], "Caf\u00e9")
                profile = write_file(b, "r.json", out)
                target.clear()
                rc, data, err = b.run_json("apply", profile, "COM2")
                self.assertEqual((rc, data[0]["status"]), (0, "ok"), err)
                # The adapter gets the one byte 0xE9, as the source holds it.
                self.assertIn(b"Caf\xe9", target.received())
                self.assertEqual(settings_of(b, "COM2")["name"], "Caf\u00e9")

    def test_the_same_name_from_toml_csv_and_a_json_escape(self):
        with Bench() as b:
            e = b.emulator(2, 1)
            for name, text in [("p.toml", 'name = "Caf\u00e9"\n'),
                               ("p.json", '{"name": "Caf\\u00e9", "pin": "1"}')]:
                with self.subTest(file=name):
                    rc, data, err = b.run_json("apply", write_file(b, name, text), "COM1")
                    self.assertEqual(rc, 0, err)
                    self.assertEqual(settings_of(b, "COM1")["name"], "Caf\u00e9")
                    rc, _, err = b.run("write", "COM1", "name=x")
                    self.assertEqual(rc, 0, err)
            manifest = write_file(b, "m.csv", "port,name\nCOM1,Caf\u00e9\n")
            profile = write_file(b, "empty.toml", "")
            rc, data, err = b.run_json("apply", profile, "--manifest", manifest, "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual(settings_of(b, "COM1")["name"], "Caf\u00e9")
            self.assertIn(b"Caf\xe9", e.received())


class Manifests(unittest.TestCase):
    def test_a_manifest_gives_every_setting_without_a_profile(self):
        with Bench() as b:
            e1 = b.emulator(1, 1)
            e2 = b.emulator(2, 2)
            manifest = write_file(b, "m.csv", "port;name;pin\nCOM1;Till-1;1111\nCOM2;Till-2;2222\n")
            rc, data, err = b.run_json("apply", "--manifest", manifest, "COM1", "COM2")
            self.assertEqual(rc, 0, err)
            self.assertEqual([r["status"] for r in data], ["ok", "ok"])
            self.assertIn(b"ATSDNTill-1#", e1.received())
            self.assertEqual(settings_of(b, "COM2")["name"], "Till-2")
            # An empty profile beside it is the same.
            rc, data, err = b.run_json("apply", write_file(b, "p.json", "{}"), "COM1", "COM2",
                                       "--manifest", manifest)
            self.assertEqual([r["status"] for r in data], ["unchanged"] * 2, err)
            rc, out, err = b.run("apply", "--manifest", write_file(b, "n.csv", "port\nCOM1\n"))
            self.assertEqual(rc, 2)
            self.assertIn("neither the profile nor the manifest gives a setting", err)

    def test_a_name_given_twice_is_refused_naming_both_rows_unless_allowed(self):
        with Bench() as b:
            e1 = b.emulator(1, 1)
            e2 = b.emulator(2, 2)
            manifest = write_file(b, "m.csv", "port,name\nCOM1,Till\nCOM2,Till\n")
            e1.clear()
            e2.clear()
            rc, out, err = b.run("apply", "--manifest", manifest, "COM1", "COM2")
            self.assertEqual(rc, 2)
            self.assertIn("lines 2 and 3 both give the name 'Till' (--allow-duplicate-names to "
                          "accept)", err)
            self.assertEqual(e1.received() + e2.received(), b"")
            rc, data, err = b.run_json("apply", "--manifest", manifest, "COM1", "COM2",
                                       "--allow-duplicate-names")
            self.assertEqual([r["status"] for r in data], ["ok", "ok"], err)


class RefusedBeforeAnyByte(unittest.TestCase):
    def test_a_text_no_adapter_holds_is_refused_with_its_key_on_both_generations(self):
        cases = [('{"name": "ab\\u0000cd"}', "name: a text may not hold a control character "
                                              "(character code 0)"),
                 ('{"name": "a#b"}', "name: a text may not hold '#'"),
                 ('{"pin": "12\\u001b"}', "pin: a text may not hold a control character"),
                 ('{"name": "\\u20ac"}', "name: the adapter's 8-bit text has no byte for the "
                                         "character U+20AC")]
        for text, reason in cases:
            for generation in (1, 2):
                with self.subTest(text=text, generation=generation), Bench() as b:
                    e = b.emulator(generation, 1)
                    key, value = json.loads(text).popitem()
                    runs = [["apply", write_file(b, "p.json", text), "COM1"]]
                    if "\0" not in value:  # argv cannot carry a NUL
                        runs.append(["write", "COM1", f"{key}={value}"])
                    for args in runs:
                        e.clear()
                        rc, out, err = b.run(*args)
                        self.assertEqual(rc, 2, err)
                        self.assertIn(reason, err)
                        self.assertEqual(setting_requests(e.received()), [])


class BadProfiles(unittest.TestCase):
    def test_refused_with_where_and_why_never_a_crash(self):
        cases = [("nested.json", b"[" * 100000, "line 1, column 65: nested deeper than 64 levels"),
                 ("twice.json", b'{"name": "a",\n "name": "b"}',
                  "line 2, column 2: 'name' is given twice in one object"),
                 ("bad.json", b'{"name": "Caf\xe9"}', "line 1, column 14: the file is not UTF-8"),
                 ("big.toml", b"# " + b"x" * (1 << 20) + b"\n", "larger than")]
        for name, data, reason in cases:
            with self.subTest(file=name), Bench() as b:
                e = b.emulator(1, 1)
                e.clear()
                rc, out, err = b.run("apply", write_file(b, name, data), "COM1")
                self.assertEqual(rc, 2, err)
                self.assertIn(reason, err)
                self.assertEqual(e.received(), b"")
                rc, out, err = b.run("apply", write_file(b, name, data), "COM1", "--json")
                self.assertEqual(rc, 2, err)
                json.loads(out)


if __name__ == "__main__":
    unittest.main()
