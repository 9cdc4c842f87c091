"""SIGINT and SIGTERM in the middle of a write: the setting in flight
finishes, nothing new starts, the results so far come out as valid JSON with
the rest interrupted, exit 130; a second signal ends at once. Either way the
port's line is put back as it was before the tool opened it."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, check_schema  # noqa: E402

# A line no program of ours sets: cooked, 4800 baud, two stop bits, XON/XOFF
# (a pseudo-terminal keeps no data bits or parity of its own).
ODD_LINE = ["4800", "cstopb", "-crtscts", "ixon", "icanon", "echo"]


def stty(device, *args):
    p = subprocess.run(["stty", "-F", device, *args], capture_output=True, text=True, timeout=10)
    if p.returncode != 0:
        raise AssertionError(f"stty -F {device} {' '.join(args)}: {p.stderr}")
    return p.stdout.strip()


class Interrupted(unittest.TestCase):
    def start(self, b, *args):
        env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
        return subprocess.Popen([binary("vantrel"), *args, "--json"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_for(self, emulator, needle):
        deadline = time.monotonic() + 15
        while needle not in emulator.received():
            self.assertLess(time.monotonic(), deadline, f"{needle!r} never went out")
            time.sleep(0.005)

    def finish(self, tool):
        try:
            out, err = tool.communicate(timeout=30)
        finally:
            if tool.poll() is None:
                tool.kill()
                tool.wait()
        return tool.returncode, out.decode(), err.decode()

    def test_the_setting_in_flight_finishes_and_the_rest_is_interrupted(self):
        cases = [
            (1, signal.SIGINT, ["DM=0", "DD=0", "AC=1"], b"ATSDM0#",
             {"role": "confirmed", "discoverable": "interrupted", "auto_reconnect": "interrupted"},
             [b"ATSDD", b"ATINI"]),
            (2, signal.SIGTERM, ["pin=4321", "name=Cut", "flow=true"], b"\x04\x0e",
             {"pin": "confirmed", "name": "interrupted", "flow": "interrupted"},
             [b"\x07\x1f", b"\x14\x01"]),
        ]
        for gen, sig, words, in_flight, results, never in cases:
            with self.subTest(generation=gen), Bench() as b:
                e = b.emulator(gen, 1, ["--slow", "300"])
                stty(e.device, *ODD_LINE)
                before = stty(e.device, "-g")
                tool = self.start(b, "write", "COM1", *words, "--generation", str(gen),
                                  "--baud", "115200")
                self.wait_for(e, in_flight)
                tool.send_signal(sig)
                rc, out, err = self.finish(tool)
                self.assertEqual(rc, 130, err)
                data = json.loads(out)
                check_schema("write", data)
                self.assertEqual(data[0]["status"], "interrupted")
                self.assertEqual({w["key"]: w["result"] for w in data[0]["written"]}, results)
                if gen == 1:
                    self.assertIs(data[0]["restarted"], False)
                for head in never:
                    self.assertNotIn(head, e.received())
                self.assertEqual(stty(e.device, "-g"), before, "the line as it was found")

    def test_a_second_signal_ends_at_once_and_still_restores_the_line(self):
        with Bench() as b:
            # DN is taken in and never answered: the tool would try for a while.
            e = b.emulator(1, 1, ["--silent-set", "DN"])
            stty(e.device, *ODD_LINE)
            before = stty(e.device, "-g")
            tool = self.start(b, "write", "COM1", "DN=Never", "--generation", "1",
                              "--baud", "115200")
            self.wait_for(e, b"ATSDNNever#")
            tool.send_signal(signal.SIGINT)
            time.sleep(0.05)
            start = time.monotonic()
            tool.send_signal(signal.SIGINT)
            rc, _, err = self.finish(tool)
            self.assertLess(time.monotonic() - start, 0.3, "the second signal waits for nothing")
            self.assertEqual(rc, 130, err)
            self.assertEqual(stty(e.device, "-g"), before)

    def test_an_interrupted_detect_lists_every_port(self):
        with Bench() as b:
            e = b.emulator(1, 1, ["--silent"])
            b.emulator(1, 2)
            tool = self.start(b, "detect", "COM1", "COM2")
            self.wait_for(e, b"ATGDM#")
            time.sleep(0.3)
            tool.send_signal(signal.SIGINT)
            rc, out, err = self.finish(tool)
            self.assertEqual(rc, 130, err)
            data = json.loads(out)
            check_schema("detect", data)
            self.assertEqual([(d["port"], d["status"]) for d in data],
                             [("COM1", "interrupted"), ("COM2", "ok")])


if __name__ == "__main__":
    unittest.main()
