"""The provisioning station (`vantrel apply --watch`) against emulated
adapters plugged in and out while it runs: every port gets its line, an
adapter keeps its {n} by its address across replugs and restarts, a manifest
line goes to one adapter, a busy port waits its turn, and a station killed at
any moment leaves a ledger line for every adapter it changed and no port
locked."""

import json
import os
import random
import re
import select
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, settings_of, write_file  # noqa: E402

A, B, C = "0013EF00A001", "0013EF00B002", "0013EF00C003"


def station_env(bench):
    """The bench's emulators alone: the machine's own serial ports are out of sight."""
    return dict(os.environ, XDG_CONFIG_HOME=bench.config_home,
                VANTREL_SYSFS=os.path.join(bench.config_home, "no-serial-ports"))


def ledger_lines(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


class Station:
    """One station process; lines() waits for its next stdout lines."""

    def __init__(self, bench, *args):
        self.proc = subprocess.Popen(
            [binary("vantrel"), "apply", *args, "--watch"],
            env=station_env(bench), stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.seen = []
        # The first stderr lines say what is present and that it waits.
        self.start_note = self.proc.stderr.readline().decode()
        self.proc.stderr.readline()

    def line(self, timeout=20):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise AssertionError(f"no station line within {timeout} s; so far {self.seen}")
        line = self.proc.stdout.readline().decode()
        if not line:
            raise AssertionError(f"the station ended early: {self.proc.stderr.read()}")
        self.seen.append(line)
        return line.rstrip("\n")

    def stop(self):
        """Ctrl-C: the lines left and the summary, and the exit status."""
        self.proc.send_signal(signal.SIGINT)
        out, err = self.proc.communicate(timeout=30)
        return out.decode().splitlines(), self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.communicate()


class Station_(unittest.TestCase):
    def test_every_port_gets_its_line_and_an_address_keeps_its_n(self):
        with Bench() as b:
            busy = b.emulator(1, 9, ["--address", C])  # there before the station
            profile = write_file(b, "p.toml", 'name = "St-{n}"\n')
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            holder = os.open(busy.device, os.O_RDWR | os.O_NOCTTY)
            station = Station(b, profile, "--ledger", ledger, "--present")
            try:
                self.assertIn(f"present at the start: COM9 ({busy.device})", station.start_note)
                # Busy with another program: said once, and tried again later.
                line = station.line()
                self.assertRegex(line, r"^COM9 .*: skipped: .*; tried again when it is free$")
                # A silent port and an adapter plugged in together: the
                # adapter's line does not wait for the silent one's patience.
                b.emulator(1, 1, ["--silent"])
                b.emulator(1, 2, ["--address", A])
                line = station.line()
                self.assertRegex(line, rf"^COM2 .*, generation 1, address {A}, n 1, name St-1: "
                                       r"ok, 1 written$")
                line = station.line()
                self.assertRegex(line, r"^COM1 .*: FAILED: no adapter answered")
                self.assertTrue(line.endswith("\a"))
                # Another adapter with an address seen before keeps its n.
                clone = b.emulator(2, 3, ["--address", A])
                line = station.line()
                self.assertRegex(line, rf"^COM3 .*, generation 2, address {A}, n 1, name St-1 "
                                       r"\(address seen before on COM2 as n 1\): ok, 1 written$")
                clone.stop()
                # The busy port's turn comes once it is free.
                os.close(holder)
                holder = None
                line = station.line()
                self.assertRegex(line, rf"^COM9 .*, address {C}, n 2, name St-2: ok, 1 written$")
                # Replugged: the same n, and nothing to change.
                b.emulators[-2].stop()  # COM2
                b.emulator(1, 2, ["--address", A, "--name", "St-1"])
                line = station.line()
                self.assertRegex(line, rf"^COM2 .*, n 1, name St-1 \(address seen before on "
                                       r"COM3 as n 1\): unchanged$")
                rest, rc = station.stop()
            finally:
                if holder is not None:
                    os.close(holder)
                station.kill()
            self.assertEqual(rest[-1], "3 ok, 1 unchanged, 1 failed")
            self.assertEqual(rc, 1)
            ledgered = ledger_lines(ledger)
            ended = [r for r in ledgered if r.get("status")]
            self.assertEqual(sorted((r["port"], r["status"], r["n"]) for r in ended),
                             [("COM1", "no_answer", None), ("COM2", "ok", 1),
                              ("COM2", "unchanged", 1), ("COM3", "ok", 1), ("COM9", "ok", 2)])

            # A station started again goes on from its ledger.
            station = Station(b, profile, "--ledger", ledger)
            try:
                b.emulator(2, 4, ["--address", B])
                line = station.line()
                self.assertRegex(line, rf"^COM4 .*, address {B}, n 3, name St-3: ok, 1 written$")
                b.emulator(1, 5, ["--address", C])
                line = station.line()
                self.assertRegex(line, rf"^COM5 .*, address {C}, n 2, name St-2 \(address seen "
                                       r"before \(ledger\) on COM9 as n 2\): ok, 1 written$")
                rest, rc = station.stop()
            finally:
                station.kill()
            self.assertEqual((rest[-1], rc), ("2 ok, 0 unchanged, 0 failed", 0))

    def test_a_manifest_line_goes_to_one_adapter_and_the_progress_is_shown(self):
        with Bench() as b:
            profile = write_file(b, "p.toml", 'name = "X-{n}"\n')
            manifest = write_file(b, "m.csv", f"address,name\n{A},Till-A\n{B},Till-B\n")
            station = Station(b, profile, "--manifest", manifest)
            try:
                self.assertIn("present at the start: none", station.start_note)
                b.emulator(1, 1, ["--address", A])
                self.assertRegex(station.line(), rf"^COM1 .*, address {A}, n 1, name Till-A, "
                                                 r"manifest line 2: ok, 1 written$")
                self.assertEqual(station.line(), "manifest: 1 of 2 rows done, 1 open")
                # A second adapter with the same address: its line is not given again.
                clone = b.emulator(2, 2, ["--address", A, "--name", "Other"])
                self.assertRegex(station.line(),
                                 rf"^COM2 .*, address {A} \(address seen before on COM1 as n 1\): "
                                 r"skipped: manifest line 2 was given before; --again gives it "
                                 r"again$")
                rest, rc = station.stop()
            finally:
                station.kill()
            self.assertEqual(settings_of(b, "COM2")["name"], "Other")
            self.assertEqual(rest[-1], "1 ok, 0 unchanged, 0 failed, 1 skipped; "
                                       "manifest: 1 of 2 rows done, 1 open")
            self.assertEqual(rc, 0)
            clone.stop()

            # With --again it goes to the second one too.
            station = Station(b, profile, "--manifest", manifest, "--again")
            try:
                b.emulator(2, 3, ["--address", A])
                self.assertRegex(station.line(), r"^COM3 .*name Till-A, manifest line 2: ok")
                station.stop()
            finally:
                station.kill()

    def test_an_adapter_whose_parser_waits_for_the_announced_length_is_provisioned(self):
        with Bench() as b:
            profile = write_file(b, "p.toml", 'name = "Strict-{n}"\n')
            station = Station(b, profile)
            try:
                b.emulator(2, 1, ["--address", A, "--strict-length"])
                self.assertRegex(station.line(timeout=30),
                                 rf"^COM1 .*, generation 2, address {A}, n 1, name Strict-1: "
                                 r"ok, 1 written$")
                rest, rc = station.stop()
            finally:
                station.kill()
            self.assertEqual((rest[-1], rc), ("1 ok, 0 unchanged, 0 failed", 0))

    def test_a_link_that_outlived_its_terminal_is_passed_over(self):
        with Bench() as b:
            profile = write_file(b, "p.toml", 'name = "L-{n}"\n')
            station = Station(b, profile)
            try:
                for _ in range(5):
                    first = b.emulator(1, 5, ["--address", A])
                    self.assertRegex(station.line(), rf"^COM5 .*address {A}, n 1.*: ok")
                    first.proc.send_signal(signal.SIGKILL)  # its link stays
                    first.proc.wait()
                    time.sleep(0.03)
                    second = b.emulator(2, 6, ["--address", B])
                    if second.device == first.device:
                        break
                    second.stop()
                    os.unlink(first.link)
                else:
                    self.skipTest("no new terminal got the freed number")
                # The terminal now behind COM5 is COM6's: one line, for COM6.
                self.assertRegex(station.line(), rf"^COM6 \({second.device}\), generation 2, "
                                                 rf"address {B}, n 2, name L-2: ok, 1 written$")
                rest, rc = station.stop()
            finally:
                station.kill()
            tries = sum(line.startswith("COM5 ") for line in station.seen)
            self.assertEqual(rest, [f"{tries + 1} ok, 0 unchanged, 0 failed"])

class Killed(unittest.TestCase):
    RUNS = 50

    def test_a_station_killed_at_any_moment_leaves_its_record_and_no_lock(self):
        with Bench() as b:
            e = b.emulator(1, 1, ["--address", A])
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            rng = random.Random(23)
            changed_unrecorded = []
            for run in range(self.RUNS):
                profile = write_file(b, "p.toml", f'name = "K-{run}"\n')
                before = len(re.findall(rb"ATSDN", e.received()))
                recorded = len(ledger_lines(ledger)) if os.path.exists(ledger) else 0
                station = subprocess.Popen(
                    [binary("vantrel"), "apply", profile, "--watch", "--present",
                     "--ledger", ledger],
                    env=station_env(b), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if run % 2:
                    time.sleep(rng.uniform(0.0, 0.25))
                else:
                    # Around the write, where a record is easiest to lose.
                    deadline = time.monotonic() + 2
                    while (len(re.findall(rb"ATSDN", e.received())) == before
                           and time.monotonic() < deadline):
                        time.sleep(0.001)
                    time.sleep(rng.uniform(0.0, 0.03))
                station.kill()
                station.wait()
                sent = len(re.findall(rb"ATSDN", e.received())) > before
                if sent:
                    fresh = ledger_lines(ledger)[recorded:] if os.path.exists(ledger) else []
                    if not any(r["address"] == A for r in fresh):
                        changed_unrecorded.append(run)
                # The next run opens the port.
                rc, out, err = b.run("read", "COM1", "--generation", "1", "--baud", "9600")
                self.assertEqual(rc, 0, f"run {run}: {err}")
            self.assertEqual(changed_unrecorded, [])


if __name__ == "__main__":
    unittest.main()
