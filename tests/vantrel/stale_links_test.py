"""A ports link that outlived the pseudo-terminal it was made for (its
emulator was killed) while the next terminal took the same path: that
terminal is younger than the link and belongs to someone else. Such a link
claims no number, is probed by no scan, and `vantrel ports` says why."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench  # noqa: E402


def stale_entries(bench):
    rc, data, err = bench.run_json("ports")
    if rc != 0:
        raise AssertionError(f"ports failed ({rc}): {err}")
    return {p["port"]: p for p in data if p["description"].startswith("stale link")}


def left_behind(bench):
    """An emulator killed on COM5, and another on COM6 that got its terminal;
    None when other programs kept taking the freed number."""
    for _ in range(5):
        first = bench.emulator(1, 5)
        first.proc.send_signal(signal.SIGKILL)
        first.proc.wait()
        # A process's start is known to the clock tick (10 ms): the next
        # one starts later than that after the link was made.
        time.sleep(0.03)
        second = bench.emulator(2, 6, ["--address", "0013EF00BEEF"])
        if second.device == first.device:
            return second
        second.stop()
        os.unlink(first.link)
    return None


class StaleLinks(unittest.TestCase):
    def test_the_link_of_a_killed_emulator_does_not_reach_the_next_one(self):
        with Bench() as b:
            second = left_behind(b)
            if second is None:
                self.skipTest("no new terminal got the freed number")
            entries = stale_entries(b)
            self.assertEqual(list(entries), ["COM5"])
            self.assertEqual(entries["COM5"]["device"], second.device)
            self.assertIn("younger than the link", entries["COM5"]["description"])
            self.assertIs(entries["COM5"]["may_open"], False)
            rc, out, err = b.run("ports")
            self.assertRegex(out, r"COM5 +" + second.device + r" .*stale link: .*younger")
            # Given by its number it names nothing; a scan passes over it.
            rc, data, err = b.run_one("read", "COM5")
            self.assertEqual(rc, 3, err)
            self.assertIn("stale", data["error"])
            rc, data, err = b.run_json("detect")
            self.assertEqual([(d["port"], d["address"]) for d in data if d["address"]],
                             [("COM6", "0013EF00BEEF")])
            self.assertEqual(second.received().count(b"\xff\x00"), 2, "probed once, by COM6")

    def test_a_terminal_whose_mode_changed_after_the_link_keeps_its_number(self):
        with Bench() as b:
            e = b.emulator(1, 5)
            # As a test does to let another user in: the change time moves on.
            os.chmod(e.device, 0o666)
            self.assertEqual(stale_entries(b), {})
            rc, data, err = b.run_one("detect", "COM5")
            self.assertEqual((rc, data["generation"]), (0, 1), err)


if __name__ == "__main__":
    unittest.main()
