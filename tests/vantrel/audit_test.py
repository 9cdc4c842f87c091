"""What vantrel reports is what happened on each adapter: ports held from the
first query to the read-back, an adapter that changed under a run left alone,
ports a run never wrote told as such, a ledger that survives SIGKILL, and
first-generation restarts that a killed write left waiting."""

import json
import os
import random
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, gen1_sent, gen2_sent, ledger_lines, write_file  # noqa: E402

ADDRESSES = ["0013EF00A001", "0013EF00B002", "0013EF00C003"]


class SameAdapter(unittest.TestCase):
    def test_a_ports_link_repointed_between_read_and_write_gets_nothing(self):
        with Bench() as b:
            first = b.emulator(1, 1, ["--address", ADDRESSES[0]])
            # Slow, so that the run is still reading it when COM1 is repointed.
            slow = b.emulator(2, 2, ["--address", ADDRESSES[1], "--slow", "150"])
            swapped_in = b.emulator(1, 5, ["--address", ADDRESSES[2]])
            profile = write_file(b, "p.toml", 'name = "R-{address_last4}"\n')
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            run = b.start("apply", profile, "COM1", "COM2", "--json", "--patience", "500",
                        "--ledger", ledger)
            first.wait_for(b"ATGRB#", "COM1 read")  # its last query
            self.assertIsNone(run.poll(), "the run ended before COM1 was repointed")
            new = first.link + ".new"
            os.symlink(swapped_in.device, new)
            os.replace(new, first.link)
            out, err = run.communicate(timeout=30)
            data = json.loads(out)
            self.assertEqual(run.returncode, 1, err)
            self.assertEqual([(d["port"], d["status"]) for d in data],
                             [("COM1", "adapter_changed"), ("COM2", "ok")])
            self.assertIn("now leads to " + swapped_in.device, data[0]["error"])
            self.assertIn("nothing was written", data[0]["error"])
            self.assertEqual(data[1]["after"]["name"], "R-B002")
            self.assertEqual(swapped_in.received(), b"", "the swapped-in adapter got nothing")
            self.assertEqual(gen1_sent(first.received()), [])
            ended = {r["port"]: r for r in ledger_lines(ledger) if r["event"] == "ended"}
            self.assertEqual(ended["COM1"]["status"], "adapter_changed")
            self.assertEqual(ended["COM2"]["status"], "ok")

    def test_every_value_is_checked_on_every_adapter_before_any_setting(self):
        with Bench() as b:
            gen1, gen2 = b.emulator(1, 1), b.emulator(2, 2)
            # auto_reconnect is a first-generation key: COM2 cannot take it.
            for json_out in ([], ["--json"]):
                gen1.clear()
                gen2.clear()
                rc, out, err = b.run("write", "COM1", "COM2", "name=Shop-7",
                                     "auto_reconnect=true", *json_out)
                self.assertEqual(rc, 2, err)
                self.assertEqual((gen1_sent(gen1.received()), gen2_sent(gen2.received())),
                                 ([], []))
                self.assertIn("COM2: a second-generation adapter answered", err)
                if json_out:
                    self.assertEqual([(d["port"], d["status"]) for d in json.loads(out)],
                                     [("COM1", "not_written"), ("COM2", "refused")])
                else:
                    self.assertRegex(out, r"COM1 .* not_written: nothing was written: COM2")
                    self.assertNotIn("done", out)

    def test_a_second_write_of_the_same_value_sends_no_setting(self):
        with Bench() as b:
            gen1, gen2 = b.emulator(1, 1), b.emulator(2, 2)
            rc, data, err = b.run_json("write", "COM1", "COM2", "name=Twice")
            self.assertEqual((rc, [d["status"] for d in data]), (0, ["ok", "ok"]), err)
            gen1.clear()
            gen2.clear()
            rc, data, err = b.run_json("write", "COM1", "COM2", "name=Twice")
            self.assertEqual((rc, [d["status"] for d in data]), (0, ["unchanged"] * 2), err)
            self.assertEqual([d["restarted"] for d in data], [None, None])
            self.assertEqual((gen1_sent(gen1.received()), gen2_sent(gen2.received())), ([], []))


class PortsNotWritten(unittest.TestCase):
    def test_one_port_taken_by_another_process_stops_an_apply_of_three(self):
        with Bench() as b:
            emulators = [b.emulator(1 + n % 2, n + 1, ["--address", a])
                         for n, a in enumerate(ADDRESSES)]
            profile = write_file(b, "p.toml", 'name = "T-{n}"\n')
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            # Another program holds COM2 as a careful one does: lock and exclusive flag.
            holder = subprocess.Popen(
                [sys.executable, "-c",
                 "import fcntl, os, sys, termios\n"
                 "fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n"
                 "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                 "fcntl.ioctl(fd, termios.TIOCEXCL)\n"
                 "print('held', flush=True)\n"
                 "sys.stdin.read()\n", emulators[1].device],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            try:
                self.assertEqual(holder.stdout.readline().strip(), b"held")
                rc, data, err = b.run_json("apply", profile, "COM1", "COM2", "COM3",
                                           "--ledger", ledger)
                rc_text, out, err_text = b.run("apply", profile, "COM1", "COM2", "COM3",
                                               "--ledger", ledger)
            finally:
                holder.stdin.close()
                holder.stdout.close()
                holder.wait(10)
            self.assertEqual((rc, rc_text), (3, 3), err)
            self.assertEqual([(d["port"], d["status"]) for d in data],
                             [("COM1", "not_written"), ("COM2", "open_failed"),
                              ("COM3", "not_written")])
            for d in (data[0], data[2]):
                self.assertEqual(d["written"], [])
                self.assertIn("COM2 could not be opened", d["error"])
            self.assertIn("COM2: cannot open: the port is in use", err)
            self.assertEqual(len(re.findall(r"not_written: nothing was sent: COM2", out)), 2, out)
            self.assertNotIn("done", out)
            self.assertNotIn("ok", [r["status"] for r in ledger_lines(ledger)])
            for e in emulators:
                self.assertEqual(e.received(), b"", "nothing goes anywhere")

    def test_a_ledger_that_cannot_be_written_stops_the_run_before_any_byte(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            profile = write_file(b, "p.toml", 'name = "L"\n')
            for ledger in (os.path.join(b.config_home, "no", "such", "ledger.jsonl"), "/dev/full",
                           b.config_home):
                with self.subTest(ledger=ledger):
                    rc, data, err = b.run_json("apply", profile, "COM1", "--ledger", ledger)
                    self.assertEqual(rc, 2, err)
                    self.assertIn("the ledger", err)
                    self.assertEqual([d["status"] for d in data], ["not_written"])
                    self.assertEqual(e.received(), b"")


class Killed(unittest.TestCase):
    def test_apply_killed_at_random_moments_leaves_a_line_for_every_changed_adapter(self):
        with Bench() as b:
            gen1 = b.emulator(1, 1, ["--address", ADDRESSES[0]])
            gen2 = b.emulator(2, 2, ["--address", ADDRESSES[1]])
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            rng = random.Random(1723)
            changed = 0
            for run in range(50):
                profile = write_file(b, "p.toml", f'name = "K{run}-{{n}}"\n')
                gen1.clear()
                gen2.clear()
                seen = len(ledger_lines(ledger))
                apply = b.start("apply", profile, "COM1", "COM2", "--ledger", ledger)
                time.sleep(rng.uniform(0.0, 0.12))
                apply.send_signal(signal.SIGKILL)
                apply.communicate()
                started = {r["port"] for r in ledger_lines(ledger)[seen:]
                           if r["event"] == "started"}
                wrote = {"COM1": bool(gen1_sent(gen1.received())),
                         "COM2": bool(gen2_sent(gen2.received()))}
                for port, sent in wrote.items():
                    if sent:
                        self.assertIn(port, started, f"run {run}: {port} was written unrecorded")
                changed += any(wrote.values())
                # The next run opens every port: the killed one left no claim.
                rc, data, err = b.run_json("detect", "COM1", "COM2")
                self.assertEqual((rc, [d["status"] for d in data]), (0, ["ok", "ok"]),
                                 f"after run {run}: {err}")
            self.assertGreater(changed, 5, "the kills should land during writes too")


class PendingRestart(unittest.TestCase):
    def kill_between_setting_and_restart(self, b, com, text=False):
        # Hears only the rate in force; slow, so the kill lands before the
        # confirmation (and so before ATINI#).
        e = b.emulator(1, com, ["--only-baud", "115200", "--slow", "100"])
        write = b.start("write", f"COM{com}", "uart_baud=57600", "--patience", "300")
        e.wait_for(b"ATSUR57600#", "the setting")
        write.send_signal(signal.SIGKILL)
        write.communicate()
        self.assertNotIn(b"ATINI#", e.received())
        if text:
            rc, out, err = b.run("read", f"COM{com}", "--patience", "300")
            self.assertIn("restart pending: the stored UART rate 57600 is not in force", out)
        else:
            rc, data, err = b.run_one("read", f"COM{com}", "--patience", "300")
            self.assertEqual(
                (data["baud"], data["settings"]["uart_baud"], data["restart_pending"]),
                (115200, 57600, True))
        self.assertEqual(rc, 0, err)
        e.clear()
        return e

    def test_the_next_apply_restarts_an_adapter_a_killed_write_left_waiting(self):
        with Bench() as b:
            e = self.kill_between_setting_and_restart(b, 1)
            profile = write_file(b, "p.toml", "uart_baud = 57600\n")
            rc, data, err = b.run_one("apply", profile, "COM1", "--patience", "300", "--json")
            self.assertEqual((rc, data["status"], data["restarted"]), (0, "ok", True), err)
            self.assertEqual([w["result"] for w in data["written"]], ["unchanged"])
            self.assertEqual(gen1_sent(e.received()), [b"ATINI#"])
            # In force now: found at the new rate, nothing waits, nothing to do.
            e.clear()
            rc, data, err = b.run_one("apply", profile, "COM1", "--patience", "300", "--json",
                                      "--baud", "57600")
            self.assertEqual((rc, data["status"], data["restarted"]), (0, "unchanged", None), err)
            self.assertEqual(gen1_sent(e.received()), [])

    def test_vantrel_restart_brings_the_waiting_settings_into_force_on_its_own(self):
        with Bench() as b:
            e = self.kill_between_setting_and_restart(b, 1, text=True)
            rc, out, err = b.run("restart", "COM1", "--dry-run", "--baud", "115200")
            self.assertEqual(rc, 0, err)
            self.assertRegex(out, r"restart \(ATINI#\) +would restart")
            self.assertEqual(gen1_sent(e.received()), [])
            rc, data, err = b.run_one("restart", "COM1", "--baud", "115200", "--json")
            self.assertEqual((rc, data["status"], data["restarted"], data["written"]),
                             (0, "ok", True, []), err)
            self.assertEqual(gen1_sent(e.received()), [b"ATINI#"])
            rc, data, err = b.run_one("read", "COM1", "--json", "--generation", "1",
                                      "--baud", "57600")
            self.assertEqual((rc, data["restart_pending"]), (0, False), err)

    def test_restart_refuses_a_second_generation_adapter_before_restarting_any(self):
        with Bench() as b:
            gen1, gen2 = b.emulator(1, 1), b.emulator(2, 2)
            rc, data, err = b.run_json("restart", "COM1", "COM2")
            self.assertEqual(rc, 2, err)
            self.assertEqual([d["status"] for d in data], ["not_written", "refused"])
            self.assertIn("no restart command", data[1]["error"])
            self.assertEqual(gen1_sent(gen1.received()), [])


if __name__ == "__main__":
    unittest.main()
