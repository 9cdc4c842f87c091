"""vantrel detect against adapters as awkward as real ones: late, a byte at a
time, answering a probe only at their own rate; and a scan of every port
that passes over the kernel console and ports busy with another program."""

import fcntl
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench  # noqa: E402


def found(data):
    return [(d["port"], d["generation"], d["baud"]) for d in data if d["status"] == "ok"]


class LateAndSlowAdapters(unittest.TestCase):
    def test_an_adapter_150_ms_late_or_trickling_is_found_by_default(self):
        adapters = [
            (1, 1, 38400, ["--slow", "150"]),
            (2, 2, 57600, ["--slow", "150"]),
            (1, 3, 19200, ["--split", "--split-gap", "25"]),
            (2, 4, 9600, ["--split", "--split-gap", "25"]),
        ]
        with Bench() as b:
            for gen, com, baud, quirks in adapters:
                b.emulator(gen, com, ["--only-baud", str(baud), *quirks])
            rc, data, err = b.run_json("detect", "COM1", "COM2", "COM3", "COM4")
            self.assertEqual(rc, 0, err)
            self.assertEqual(found(data), [(f"COM{c}", g, r) for g, c, r, _ in adapters])
            # read and write detect the same way.
            rc, data, err = b.run_one("read", "COM2")
            self.assertEqual((rc, data["baud"], data["settings"]["name"]), (0, 57600, "Binvane-BT"))

    def test_the_garbled_echo_of_every_wrong_rate_is_passed_over(self):
        with Bench() as b:
            b.emulator(1, 1, ["--only-baud", "1200", "--garbled-echo"])
            b.emulator(1, 2, ["--only-baud", "460800", "--garbled-echo", "--slow", "150"])
            rc, data, err = b.run_json("detect", "COM1", "COM2")
            self.assertEqual(rc, 0, err)
            self.assertEqual(found(data), [("COM1", 1, 1200), ("COM2", 1, 460800)])
            self.assertEqual(data[0]["address"], "0013EF001A2B")

    def test_a_late_answer_to_an_earlier_rate_is_never_taken_for_the_next(self):
        # 9600 is the second rate tried: the answer to its probe comes while
        # the tool already listens at 38400.
        for gen in (1, 2):
            with self.subTest(generation=gen), Bench() as b:
                b.emulator(gen, 1, ["--slow", "300", "--only-baud", "9600"])
                rc, data, err = b.run_json("detect", "COM1")
                self.assertIn((data[0]["status"], data[0]["baud"]),
                              [("no_answer", None), ("ok", 9600)], err)
                # More patience finds it where it is.
                rc, data, err = b.run_json("detect", "COM1", "--patience", "450")
                self.assertEqual((rc, found(data)), (0, [("COM1", gen, 9600)]), err)
                rc, data, err = b.run_one("read", "COM1", "--patience=450")
                self.assertEqual((rc, data["baud"]), (0, 9600), err)


class Scan(unittest.TestCase):
    def test_every_port_but_the_console_and_busy_ones(self):
        with Bench() as b:
            rc, ports, _ = b.run_json("ports")
            try:
                with open("/sys/class/tty/console/active") as f:
                    consoles = set(f.read().split())
            except OSError:
                consoles = set()
            machine = [p for p in ports if p["source"] == "automatic map"]
            if any(os.path.basename(p["device"]) not in consoles for p in machine):
                self.skipTest("a scan would probe this machine's own serial ports")
            e1 = b.emulator(1, 11, ["--only-baud", "57600"])
            b.emulator(2, 12, ["--slow", "150"])
            b.emulator(1, 13, ["--silent"])
            # One held with flock, one behind a UUCP lock file of a live process.
            busy = b.emulator(2, 14)
            locked = b.emulator(1, 15)
            lock_dir = os.path.join(b.config_home, "locks")
            os.mkdir(lock_dir)
            with open(os.path.join(lock_dir, "LCK.." + os.path.basename(locked.device)), "w") as f:
                f.write("%10d\n" % os.getpid())
            holder = os.open(busy.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            os.environ["VANTREL_LOCK_DIR"] = lock_dir
            try:
                fcntl.flock(holder, fcntl.LOCK_EX)
                rc, data, err = b.run_json("detect")
            finally:
                os.close(holder)
                del os.environ["VANTREL_LOCK_DIR"]
            self.assertEqual(rc, 0, "an adapter was found; empty ports are no failure")
            status = {d["port"]: d for d in data}
            ours = ("COM11", "COM12", "COM13", "COM14", "COM15")
            self.assertEqual([(p, status[p]["status"]) for p in ours],
                             [("COM11", "ok"), ("COM12", "ok"), ("COM13", "no_answer"),
                              ("COM14", "skipped"), ("COM15", "skipped")])
            for port, emulator in (("COM14", busy), ("COM15", locked)):
                self.assertIn("in use", status[port]["error"])
                self.assertEqual(emulator.received(), b"", "nothing goes to a port someone holds")
                self.assertNotIn(port, err, "a busy port is no failure")
            for d in data:
                if d["device"] and os.path.basename(d["device"]) in consoles:
                    self.assertEqual(d["status"], "skipped")
                    self.assertIn("kernel console", d["error"])
            self.assertEqual(sorted(status), sorted(p["port"] for p in ports + [
                {"port": f"COM{n}"} for n in range(11, 16)]))
            # Nothing found anywhere: exit 1.
            e1.stop()
            for e in b.emulators[1:]:
                e.stop()
            rc, data, _ = b.run_json("detect", "--patience", "20")
            self.assertEqual(rc, 1)
            self.assertFalse(found(data))


if __name__ == "__main__":
    unittest.main()
