"""The generation and rate an adapter was found at are remembered by its
device and asked alone first the next time; a remembered rate that no
longer answers costs one probe, and the adapter is found and remembered
where it is now."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, settings_of  # noqa: E402

INFO = b"\xff\x00"


def rates_file(bench):
    return os.path.join(bench.config_home, "vantrel", "adapter-rates")


def remembered(bench):
    with open(rates_file(bench)) as f:
        return [line.split(" ", 2) for line in f.read().splitlines() if not line.startswith("#")]


class RememberedRates(unittest.TestCase):
    def test_the_next_read_asks_the_remembered_rate_alone(self):
        with Bench() as b:
            e = b.emulator(2, 3, ["--only-baud", "1382400"])
            settings_of(b, "COM3")
            self.assertEqual(remembered(b), [["2", "1382400", f"pty {e.device}"]])
            self.assertEqual(os.stat(rates_file(b)).st_mode & 0o777, 0o600)
            e.clear()
            s = settings_of(b, "COM3")
            self.assertEqual(s["uart_baud"], 115200)
            wire = e.received()
            # The probe and its confirmation, then the groups: no letters,
            # no other rate (each rate's probe would be one more FF 00).
            self.assertNotIn(b"AT", wire)
            self.assertEqual(wire.count(INFO), 2)
            self.assertTrue(wire.startswith(INFO + INFO))

    def test_a_remembered_rate_that_no_longer_answers_is_left_for_the_sweep(self):
        with Bench() as b:
            e = b.emulator(1, 3, ["--only-baud", "4800"])
            os.makedirs(os.path.dirname(rates_file(b)), exist_ok=True)
            with open(rates_file(b), "w") as f:
                f.write(f"# kept\n2 921600 pty {e.device}\n1 9600 pty /dev/pts/elsewhere\n")
            rc, data, err = b.run_one("detect", "COM3")
            self.assertEqual(rc, 0, err)
            self.assertEqual((data["generation"], data["baud"]), (1, 4800))
            # The remembered request went out first, alone.
            self.assertTrue(e.received().startswith(INFO), e.received()[:20])
            with open(rates_file(b)) as f:
                text = f.read()
            self.assertEqual(text, f"# kept\n1 9600 pty /dev/pts/elsewhere\n1 4800 pty {e.device}\n")

    def test_generation_given_passes_over_a_rate_remembered_for_the_other(self):
        with Bench() as b:
            e = b.emulator(1, 3, ["--only-baud", "9600"])
            settings_of(b, "COM3")
            e.clear()
            rc, data, err = b.run_one("read", "COM3", "--generation", "2")
            self.assertEqual(rc, 1, err)
            self.assertNotIn(b"AT", e.received())
            self.assertEqual(remembered(b), [["1", "9600", f"pty {e.device}"]])


if __name__ == "__main__":
    unittest.main()
