"""vantrel apply and the idempotent write against emulated adapters of both
generations: what goes over the wire on a first and a second run, dry runs,
per-adapter values from a manifest and templates, the ledger, and the
provisioning station that waits for adapters to be plugged in."""

import hashlib
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, settings_of, write_file  # noqa: E402

# Second-generation setting requests by their first two bytes (opcode, n).
GEN2_SETTINGS = [b"\x01\x0d", b"\x04\x0e", b"\x0a\x03", b"\x07\x1f", b"\x14\x01"]
ADDRESSES = ["0013EF00A001", "0013EF00B002", "0013EF00C003"]


def gen1_sent(wire):
    return re.findall(rb"ATS[A-Z]{2}[^#]*#|ATINI#", wire)


def gen2_sent(wire):
    """The setting requests a host wrote, by their heads."""
    return [m.group() for m in re.finditer(b"|".join(re.escape(h) for h in GEN2_SETTINGS), wire)]


SHOP = 'name = "Shop-{address_last4}"\npin = "4321"\nuart_baud = 9600\nauto_reconnect = true\n'


class Idempotent(unittest.TestCase):
    def test_a_second_run_sends_no_setting_and_no_restart(self):
        with Bench() as b:
            gen1 = [b.emulator(1, 1, ["--address", ADDRESSES[0]]),
                    b.emulator(1, 2, ["--address", ADDRESSES[1], "--only-baud", "38400"])]
            gen2 = [b.emulator(2, 3, ["--address", ADDRESSES[2]]), b.emulator(2, 4)]
            profile = write_file(b, "shop.toml", SHOP)
            ports = ["COM1", "COM2", "COM3", "COM4"]
            rc, data, err = b.run_json("apply", profile, *ports)
            self.assertEqual(rc, 0, err)
            self.assertEqual([r["status"] for r in data], ["ok"] * 4)
            self.assertEqual(gen1_sent(gen1[0].received()),
                             [b"ATSAC1#", b"ATSDNShop-A001#", b"ATSPC4321#", b"ATSUR9600#",
                              b"ATINI#"])
            self.assertEqual(len(gen2_sent(gen2[0].received())), 3)  # security, UART, name
            # A key the second generation lacks is a note, not a failure.
            self.assertIn("auto_reconnect: a second-generation adapter has no such setting; left out",
                          data[2]["notes"])
            self.assertEqual(data[2]["after"]["name"], "Shop-C003")
            self.assertEqual(settings_of(b, "COM2")["name"], "Shop-B002")

            for e in gen1 + gen2:
                e.clear()
            rc, data, err = b.run_json("apply", profile, *ports)
            self.assertEqual(rc, 0, err)
            self.assertEqual([r["status"] for r in data], ["unchanged"] * 4)
            for r in data:
                self.assertEqual({w["result"] for w in r["written"]}, {"unchanged"})
                self.assertIsNone(r["restarted"])
                self.assertEqual(r["before"], r["after"])
            for e in gen1:
                self.assertEqual(gen1_sent(e.received()), [])
                self.assertIn(b"ATGDN#", e.received())  # it was read
            for e in gen2:
                self.assertEqual(gen2_sent(e.received()), [])

    def test_write_sends_only_what_differs_and_restarts_only_when_it_wrote(self):
        with Bench() as b:
            e = b.emulator(1, 1)
            before = settings_of(b, "COM1")
            e.clear()
            rc, data, err = b.run_one("write", "COM1", f"name={before['name']}", "PC=9876")
            self.assertEqual(rc, 0, err)
            self.assertEqual([(w["key"], w["before"], w["result"]) for w in data["written"]],
                             [("pin", before["pin"], "confirmed"),
                              ("name", before["name"], "unchanged")])
            self.assertEqual(gen1_sent(e.received()), [b"ATSPC9876#", b"ATINI#"])
            e.clear()
            rc, data, err = b.run_one("write", "COM1", "pin=9876")
            self.assertEqual((rc, data["status"], data["restarted"]), (0, "unchanged", None), err)
            self.assertEqual(gen1_sent(e.received()), [])

    def test_dry_run_sends_only_queries_and_names_each_change(self):
        with Bench() as b:
            e1, e2 = b.emulator(1, 1), b.emulator(2, 2)
            for dry in ("--dry-run", "-n"):
                e1.clear()
                e2.clear()
                rc, out, err = b.run("write", "COM1", "COM2", "name=Bench 4", "pin=1234", dry)
                self.assertEqual(rc, 0, err)
                self.assertEqual((gen1_sent(e1.received()), gen2_sent(e2.received())), ([], []))
                self.assertRegex(out, r"name: Atrelle-BT -> Bench 4 +would write")
                self.assertRegex(out, r"name: Binvane-BT -> Bench 4 +would write")
                self.assertRegex(out, r"pin: \*{8} +unchanged")  # a PIN is never shown
                self.assertRegex(out, r"COM1 .* would change")
            # A second-generation master needs a remote address: the dry run
            # checks what the write would.
            profile = write_file(b, "p.json", '{"uart_baud": 57600, "name": "Dry"}')
            rc, data, err = b.run_json("apply", profile, "COM1", "COM2", "--dry-run")
            self.assertEqual(rc, 0, err)
            self.assertEqual((gen1_sent(e1.received()), gen2_sent(e2.received())), ([], []))
            for r in data:
                self.assertEqual(r["after"]["uart_baud"], 57600)
                self.assertEqual(r["before"]["uart_baud"], 115200)
            self.assertEqual(settings_of(b, "COM1")["uart_baud"], 115200)


class PerAdapterValues(unittest.TestCase):
    def adapters(self, b, generation=1):
        return [b.emulator(generation, n + 1, ["--address", a]) for n, a in enumerate(ADDRESSES)]

    def test_a_manifest_by_address_gives_three_adapters_three_names(self):
        with Bench() as b:
            self.adapters(b)
            manifest = write_file(b, "adapters.csv",
                                  "address,name,pin\r\n"
                                  "00:13:EF:00:C0:03,\"Till 3, back\",3333\r\n"
                                  "0013ef00a001,Till 1,\r\n"
                                  "0013EF00B002,Till {n},2222\r\n")
            profile = write_file(b, "p.json", '{"pin": "0000"}')
            rc, data, err = b.run_json("apply", profile, "COM1", "COM2", "COM3",
                                       "--manifest", manifest)
            self.assertEqual(rc, 0, err)
            names = [settings_of(b, f"COM{n}")["name"] for n in (1, 2, 3)]
            pins = [settings_of(b, f"COM{n}", "-s")["pin"] for n in (1, 2, 3)]
            self.assertEqual(names, ["Till 1", "Till 2", "Till 3, back"])
            self.assertEqual(pins, ["0000", "2222", "3333"])  # an empty cell keeps the profile's

    def test_a_manifest_column_by_its_at_key_takes_the_adapters_codes(self):
        with Bench() as b:
            self.adapters(b)
            manifest = write_file(b, "m.csv", f"address,DM,DN\n{ADDRESSES[0]},0,Coded\n")
            profile = write_file(b, "p.json", '{"pin": "0000"}')
            rc, data, err = b.run_json("apply", profile, "COM1", "--manifest", manifest)
            self.assertEqual(rc, 0, err)
            s = settings_of(b, "COM1")
            self.assertEqual((s["role"], s["name"]), ("master", "Coded"))

    def test_an_adapter_the_manifest_lacks_is_skipped_with_the_reason(self):
        with Bench() as b:
            e = self.adapters(b)[0]
            manifest = write_file(b, "m.csv", "address,name\n0013EF00FFFF,Other\n")
            profile = write_file(b, "p.json", '{"pin": "0000"}')
            e.clear()
            rc, data, err = b.run_json("apply", profile, "COM1", "--manifest", manifest)
            self.assertEqual((rc, data[0]["status"]), (0, "skipped"), err)
            self.assertIn("not in the manifest", data[0]["error"])
            self.assertEqual(gen1_sent(e.received()), [])

    def test_a_template_name_without_a_manifest(self):
        with Bench() as b:
            self.adapters(b, generation=2)
            profile = write_file(b, "p.toml", 'name = "Shop-{address_last4}-{n}"\n')
            rc, data, err = b.run_json("apply", profile, "COM3", "COM1")
            self.assertEqual(rc, 0, err)
            self.assertEqual([r["after"]["name"] for r in data], ["Shop-C003-1", "Shop-A001-2"])

    def test_nothing_is_written_anywhere_when_one_adapter_cannot_take_its_value(self):
        with Bench() as b:
            e1 = b.emulator(1, 1, ["--address", ADDRESSES[0]])
            e2 = b.emulator(2, 2)
            # {usb_serial}: an emulated adapter is no USB adapter.
            profile = write_file(b, "p.toml", 'name = "A-{usb_serial}"\n')
            rc, data, err = b.run_json("apply", profile, "COM1", "COM2")
            self.assertEqual(rc, 2, err)
            self.assertEqual([r["status"] for r in data], ["refused", "refused"])
            self.assertEqual((gen1_sent(e1.received()), gen2_sent(e2.received())), ([], []))

    def test_read_output_is_a_profile_and_its_read_only_keys_are_notes(self):
        with Bench() as b:
            b.emulator(1, 1, ["--name", "Model"])
            e2 = b.emulator(1, 2)
            rc, out, err = b.run("read", "COM1", "--json")
            self.assertEqual(rc, 0, err)
            profile = write_file(b, "read.json", out)
            e2.clear()
            rc, data, err = b.run_json("apply", profile, "COM2")
            self.assertEqual(rc, 0, err)
            self.assertIn("address: read only; left out", data[0]["notes"])
            self.assertEqual(gen1_sent(e2.received()), [b"ATSDNModel#", b"ATINI#"])
            # A key the first generation lacks, with --strict, is refused.
            strict = write_file(b, "s.json", '{"flow": true}')
            rc, data, err = b.run_json("apply", strict, "COM2", "--strict")
            self.assertEqual((rc, data[0]["status"]), (2, "refused"), err)

    def test_bad_profiles_are_refused_before_any_port_is_opened(self):
        cases = [("p.json", '{"nmae": "x"}', "unknown key 'nmae'"),
                 ("p.json", '{"uart_baud": 9601}', "uart_baud"),
                 ("p.toml", 'name = "{adress}"\n', "unknown placeholder {adress}"),
                 ("p.toml", "name = [1]\n", "line 1: an array or table")]
        for name, text, reason in cases:
            with self.subTest(text=text), Bench() as b:
                e = b.emulator(1, 1)
                e.clear()
                rc, out, err = b.run("apply", write_file(b, name, text), "COM1")
                self.assertEqual(rc, 2)
                self.assertIn(reason, err)
                self.assertEqual(e.received(), b"")


class Ledger(unittest.TestCase):
    def test_one_line_per_adapter_each_run_and_no_pin_in_the_clear(self):
        with Bench() as b:
            b.emulator(1, 1, ["--address", ADDRESSES[0]])
            b.emulator(2, 2, ["--address", ADDRESSES[1]])
            profile = write_file(b, "p.toml", 'pin = "8642"\nname = "L-{n}"\n')
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            for _ in range(2):
                rc, _, err = b.run("apply", profile, "COM1", "COM2", "--ledger", ledger)
                self.assertEqual(rc, 0, err)
            with open(ledger) as f:
                text = f.read()
            every = [json.loads(line) for line in text.splitlines()]
            # The first run: each adapter started before it ended (the two
            # adapters' lines interleave as their work happens to go).
            first = [(r["event"], r["port"]) for r in every[:4]]
            self.assertEqual(sorted(first), [("ended", "COM1"), ("ended", "COM2"),
                                             ("started", "COM1"), ("started", "COM2")])
            for port in ("COM1", "COM2"):
                self.assertLess(first.index(("started", port)), first.index(("ended", port)))
            for r in every[:4]:
                if r["event"] == "started":
                    self.assertIsNone(r["status"])
                    self.assertEqual(r["before"]["pin"], "********")
            for r in every:
                self.assertEqual(r["profile_sha256"], hashlib.sha256(open(profile, "rb").read())
                                 .hexdigest())
                self.assertIsNone(r["manifest_sha256"])
                self.assertEqual(r["host"], socket.gethostname())
            lines = sorted((r for r in every if r["event"] == "ended"),
                           key=lambda r: (r["status"] != "ok", r["port"]))
            self.assertEqual(len(every), 6, "nothing to write: no started line")
            self.assertEqual([(r["port"], r["status"]) for r in lines],
                             [("COM1", "ok"), ("COM2", "ok"),
                              ("COM1", "unchanged"), ("COM2", "unchanged")])
            self.assertEqual([r["restarted"] for r in lines], [True, None, None, None])
            self.assertEqual([r["address"] for r in lines[:2]], ADDRESSES[:2])
            self.assertEqual([r["pin_changed"] for r in lines], [True, True, False, False])
            self.assertEqual(lines[0]["after"]["name"], "L-1")
            self.assertNotIn("8642", text)
            self.assertEqual(os.stat(ledger).st_mode & 0o777, 0o600)
            rc, _, err = b.run("apply", profile, "COM1", "--dry-run", "--ledger", ledger)
            with open(ledger) as f:
                self.assertEqual(len(f.read().splitlines()), 6, "a dry run writes no ledger line")


class Station(unittest.TestCase):
    def test_each_adapter_plugged_in_is_provisioned_once_and_ctrl_c_sums_up(self):
        with Bench() as b:
            b.emulator(1, 9)  # there before the station starts: the bench's own
            profile = write_file(b, "p.toml", 'name = "St-{address_last4}"\n')
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            env = dict(os.environ, XDG_CONFIG_HOME=b.config_home)
            station = subprocess.Popen(
                [binary("vantrel"), "apply", profile, "--watch", "--ledger", ledger],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                lines = []

                def next_line():
                    line = station.stdout.readline().decode()
                    self.assertTrue(line, "the station ended early")
                    lines.append(line)
                    return line

                time.sleep(0.3)
                first = b.emulator(1, 1, ["--address", ADDRESSES[0]])
                self.assertRegex(next_line(), r"^COM1 .*: ok, 1 written")
                second = b.emulator(2, 2, ["--address", ADDRESSES[1]])
                self.assertRegex(next_line(), r"^COM2 .*: ok, 1 written")
                # One that is pulled out while its name is being written.
                pulled = b.emulator(1, 3, ["--address", ADDRESSES[2], "--silent-set", "DN"])
                deadline = time.monotonic() + 15
                while b"ATSDN" not in pulled.received():
                    self.assertLess(time.monotonic(), deadline, "the name never went out")
                    time.sleep(0.01)
                pulled.stop()
                line = next_line()
                self.assertRegex(line, r"^COM3 .*: FAILED: the device went away \(unplugged\?\): "
                                       r"name: not confirmed")
                self.assertIn("\a", line)
                third = b.emulator(1, 4, ["--address", "0013EF00D004"])
                self.assertRegex(next_line(), r"^COM4 .*: ok, 1 written")
                station.send_signal(signal.SIGINT)
                out, err = station.communicate(timeout=30)
                lines += out.decode().splitlines(keepends=True)
            finally:
                if station.poll() is None:
                    station.kill()
                    station.wait()
            self.assertEqual(lines[-1].strip(), "3 ok, 0 unchanged, 1 failed")
            self.assertEqual(station.returncode, 1)
            self.assertEqual(settings_of(b, "COM4")["name"], "St-D004")
            self.assertEqual(first.received().count(b"ATSDN"), 1)
            self.assertEqual(len(gen2_sent(second.received())), 1)
            self.assertEqual(gen1_sent(third.received())[-1], b"ATINI#")
            with open(ledger) as f:
                ledgered = [json.loads(line) for line in f]
            self.assertEqual([r["event"] for r in ledgered], ["started", "ended"] * 4)
            ledgered = ledgered[1::2]
            self.assertIn("went away", ledgered[2]["error"])
            self.assertEqual([(r["port"], r["status"]) for r in ledgered],
                             [("COM1", "ok"), ("COM2", "ok"), ("COM3", "unconfirmed"),
                              ("COM4", "ok")])


if __name__ == "__main__":
    unittest.main()
