"""detect, read, write and apply against adapters whose parsers forgive
nothing: a second-generation one that takes the letters of the first
generation's probe for a frame header and swallows what follows for a
second, and a first-generation one deaf to a command that follows noise
closely. Each is found, read and written; --generation sends the other
generation's probe not at all."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import QUIET_GAP, STRICT_LENGTH, Bench, settings_of, write_file  # noqa: E402

INFO = b"\xff\x00"
PROBE = b"ATGDM#"


class StrictLength(unittest.TestCase):
    def test_found_and_read_after_its_parser_swallowed_the_first_confirmation(self):
        with Bench() as b:
            # Late enough that the probe's letters go out before the answer.
            e = b.emulator(2, 1, STRICT_LENGTH + ["--only-baud", "57600", "--slow", "20"])
            rc, data, err = b.run_one("detect", "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual((data["generation"], data["baud"]), (2, 57600))
            wire = e.received()
            # The letters went out behind the request; what came after them
            # within the parser's second was asked again.
            self.assertIn(INFO + PROBE, wire)
            self.assertGreaterEqual(wire[wire.index(INFO + PROBE):].count(INFO), 3)
            s = settings_of(b, "COM1")
            self.assertEqual(s["name"], "Binvane-BT")

    def test_write_and_apply(self):
        with Bench() as b:
            b.emulator(2, 1, STRICT_LENGTH + ["--slow", "20"])
            rc, data, err = b.run_one("write", "COM1", "name=Strict-1")
            self.assertEqual(rc, 0, err)
            self.assertEqual([w["result"] for w in data["written"]], ["confirmed"])
            profile = write_file(b, "p.toml", 'name = "Strict-{address_last4}"\npin = "4321"\n')
            rc, data, err = b.run_one("apply", profile, "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["status"], "ok")
            s = settings_of(b, "COM1", "-s")
            self.assertEqual((s["name"], s["pin"]), ("Strict-2C3D", "4321"))

    def test_second_generation_alone_sends_no_letters(self):
        with Bench() as b:
            e = b.emulator(2, 1, STRICT_LENGTH + ["--only-baud", "9600", "--slow", "20"])
            rc, data, err = b.run_one("read", "COM1", "--generation", "2")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["baud"], 9600)
            self.assertNotIn(b"AT", e.received())


class QuietGap(unittest.TestCase):
    def test_found_and_read(self):
        with Bench() as b:
            # Heard at any rate: a loaded machine may keep the emulator from
            # reading the two requests apart at one of them (the virtual-clock
            # test has the gap at each rate).
            e = b.emulator(1, 1, QUIET_GAP)
            rc, data, err = b.run_one("detect", "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["generation"], 1)
            self.assertIn(INFO, e.received())
            self.assertEqual(settings_of(b, "COM1")["name"], "Atrelle-BT")

    def test_write_and_apply(self):
        with Bench() as b:
            b.emulator(1, 1, QUIET_GAP)
            rc, data, err = b.run_one("write", "COM1", "name=Quiet-1")
            self.assertEqual(rc, 0, err)
            self.assertEqual([w["result"] for w in data["written"]], ["confirmed"])
            profile = write_file(b, "p.toml", 'name = "Quiet-{address_last4}"\npin = "4321"\n')
            rc, data, err = b.run_one("apply", profile, "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["status"], "ok")
            s = settings_of(b, "COM1", "-s")
            self.assertEqual((s["name"], s["pin"]), ("Quiet-1A2B", "4321"))

    def test_first_generation_alone_sends_no_binary_request(self):
        with Bench() as b:
            e = b.emulator(1, 1, QUIET_GAP + ["--only-baud", "4800"])
            rc, data, err = b.run_one("read", "COM1", "--generation", "1")
            self.assertEqual(rc, 0, err)
            self.assertEqual(data["baud"], 4800)
            self.assertNotIn(b"\xff", e.received())


if __name__ == "__main__":
    unittest.main()
