"""vantrel detect and read against emulated adapters of both generations."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, settings_of  # noqa: E402

# The emulator's settings under the common names, each in its one JSON type.
GEN1_DEFAULTS = {"uart_baud": 115200, "role": "slave", "uart_stop_bits": 1,
                 "discoverable": True, "uart_parity": "none", "auto_reconnect": False,
                 "address": "0013EF001A2B", "name": "Atrelle-BT", "pin": "1234",
                 "remote": "000000000000"}


class Detect(unittest.TestCase):
    def test_finds_generation_and_rate_of_each_port_in_one_run(self):
        # Rates from the first tried to the last, both generations; one port silent.
        adapters = [(1, 1, 38400), (2, 2, 9600), (1, 3, 1200), (2, 4, 1382400), (2, 5, 115200),
                    (1, 6, 460800)]
        with Bench() as b:
            emus = {com: b.emulator(gen, com, ["--only-baud", str(baud)])
                    for gen, com, baud in adapters}
            b.emulator(1, 7, ["--silent"])
            # Named, so that no real port of this machine is probed.
            rc, listed, err = b.run_json("detect", *[f"COM{n}" for n in range(1, 8)])
            self.assertEqual(rc, 1, "the silent port counts as not answered")
            self.assertIn("COM7", err)
            self.assertEqual([d["port"] for d in listed], [f"COM{n}" for n in range(1, 8)])
            self.assertEqual((listed[6]["status"], listed[6]["generation"]), ("no_answer", None))
            found = listed[:6]
            self.assertEqual(
                sorted((d["generation"], int(d["port"][3:]), d["baud"]) for d in found),
                sorted(adapters))
            for d in found:
                com = int(d["port"][3:])
                self.assertEqual(d["device"], emus[com].device)
                self.assertEqual(d["address"], "0013EF001A2B" if d["generation"] == 1
                                 else "0013EF002C3D")
                # The probes of the generation found, and nothing it was not asked.
                wire = emus[com].received()
                self.assertIn(b"ATGDM#" if d["generation"] == 1 else b"\xff\x00", wire)
                self.assertNotIn(b"ATS", wire)

    def test_text_names_the_silent_port_and_all_answered_exits_0(self):
        with Bench() as b:
            b.emulator(2, 1, ["--only-baud", "57600", "--address", "AABBCCDDEEFF"])
            b.emulator(1, 2, ["--silent"])
            rc, out, err = b.run("detect", "COM1", "COM2")
            self.assertEqual(rc, 1)
            lines = out.splitlines()
            self.assertRegex(lines[0], r"^COM1 .*generation 2 at 57600 baud, address AABBCCDDEEFF")
            self.assertRegex(lines[1], r"^COM2 .*no adapter answered")
            # The reason on stderr, as --json gives it.
            rc, _, json_err = b.run_json("detect", "COM1", "COM2")
            self.assertEqual(rc, 1)
            self.assertIn("vantrel: COM2: no adapter answered", json_err)
            self.assertEqual(err, json_err)
            rc, found, _ = b.run_json("detect", "COM1")
            self.assertEqual(rc, 0)
            self.assertEqual([d["status"] for d in found], ["ok"])

    def test_a_device_path_is_named_by_its_com_name(self):
        with Bench() as b:
            e = b.emulator(1, 4)
            # A link to the device, as /dev/serial/by-id/ holds for a USB adapter.
            by_id = os.path.join(b.config_home, "usb-Vendor_Adapter_A1-if00-port0")
            os.symlink(e.device, by_id)
            for path in (e.device, by_id):
                with self.subTest(path=path):
                    rc, found, _ = b.run_json("detect", path)
                    self.assertEqual(rc, 0)
                    self.assertEqual((found[0]["port"], found[0]["device"]), ("COM4", e.device))

    def test_first_generation_without_echo_is_found_by_its_answer(self):
        with Bench() as b:
            b.emulator(1, 1, ["--no-echo", "--only-baud", "19200"])
            rc, found, _ = b.run_json("detect", "COM1")
            self.assertEqual((rc, found[0]["generation"], found[0]["baud"]), (0, 1, 19200))

    def test_an_adapter_a_little_slow_to_answer_is_still_found(self):
        with Bench() as b:
            b.emulator(2, 1, ["--slow", "40", "--only-baud", "38400"])
            b.emulator(1, 2, ["--slow", "30", "--split", "--only-baud", "19200"])
            rc, found, err = b.run_json("detect", "COM1", "COM2")
            self.assertEqual(rc, 0, err)
            self.assertEqual([(d["generation"], d["baud"]) for d in found], [(2, 38400), (1, 19200)])


class Read(unittest.TestCase):
    def test_first_generation_gives_all_ten_settings(self):
        with Bench() as b:
            b.emulator(1, 1, ["--only-baud", "38400", "--name", "Shop 7", "--pin", "0042"])
            rc, data, err = b.run_one("read", "COM1", "--show-secrets")
            self.assertEqual(rc, 0, err)
            self.assertEqual((data["generation"], data["baud"], data["status"]), (1, 38400, "ok"))
            self.assertEqual((data["address"], data["firmware"]), ("0013EF001A2B", None))
            self.assertEqual(list(data["settings"]), list(GEN1_DEFAULTS))
            self.assertEqual(data["settings"], dict(GEN1_DEFAULTS, name="Shop 7", pin="0042"))


    def test_second_generation_gives_every_setting_with_its_type(self):
        with Bench() as b:
            b.emulator(2, 2, ["--only-baud", "230400", "--name", "Robot-12", "--pin", "777",
                              "--firmware-version", "100"])
            rc, data, err = b.run_one("read", "COM2", "--show-secrets")
            self.assertEqual(rc, 0, err)
            self.assertEqual((data["generation"], data["baud"]), (2, 230400))
            self.assertEqual(data["address"], "0013EF002C3D")
            self.assertEqual(data["firmware"], "Firmware V1.00(0)")
            self.assertEqual(data["settings"], {
                "role": "slave", "discoverable": True, "remote_set": False, "remote": "",
                "secure": True, "pin": "777", "uart_baud": 115200, "uart_stop_bits": 1,
                "uart_parity": "none", "name": "Robot-12", "flow": False,
                "flow_in_force": False})

    def test_given_generation_and_rate_skip_detection(self):
        with Bench() as b:
            e = b.emulator(1, 1, ["--only-baud", "9600"])
            rc, data, _ = b.run_one("read", "COM1", "--generation", "1", "--baud", "9600")
            self.assertEqual((rc, data["baud"]), (0, 9600))
            self.assertFalse(e.received().startswith(b"ATGDM#"), "no probe first")
            # At a rate the adapter does not hear there is nothing to read.
            rc, data, err = b.run_one("read", "COM1", "--generation", "1", "--baud", "4800")
            self.assertEqual(rc, 1)
            self.assertEqual((data["status"], data["settings"]), ("no_answer", None))
            self.assertIn("no answer", data["error"])
            self.assertEqual(err.count("no answer"), 1, "told once")
            # --baud alone: both generations at that rate only.
            rc, data, _ = b.run_one("read", "COM1", "--baud=9600")
            self.assertEqual((rc, data["generation"]), (0, 1))

    def test_several_ports_in_parallel_with_a_summary(self):
        with Bench() as b:
            b.emulator(1, 1)
            b.emulator(2, 2, ["--only-baud", "4800"])
            b.emulator(2, 3, ["--silent"])
            rc, out, err = b.run("read", "COM1", "COM2", "COM3")
            self.assertEqual(rc, 1)
            summary = out[out.index("PORT "):].splitlines()
            self.assertEqual(len(summary), 4)
            self.assertRegex(summary[1], r"^COM1 .* 1 +115200 +done$")
            self.assertRegex(summary[2], r"^COM2 .* 2 +4800 +done$")
            self.assertRegex(summary[3], r"^COM3 .*no_answer: no adapter answered")
            self.assertIn("COM3", err)
            rc, data, _ = b.run_json("read", "COM1", "COM2")
            self.assertEqual(rc, 0)
            self.assertEqual([d["port"] for d in data], ["COM1", "COM2"])
            self.assertEqual(settings_of(b, "COM2")["name"], data[1]["settings"]["name"])

    def test_bytes_beyond_ascii_come_out_as_valid_json(self):
        with Bench() as b:
            b.emulator(2, 1, ["--name", os.fsdecode(b"Caf\xe9")])
            rc, data, _ = b.run_one("read", "COM1")
            self.assertEqual(rc, 0)
            self.assertEqual(data["settings"]["name"], "Caf\xe9")

    def test_control_characters_of_an_adapter_never_reach_the_terminal(self):
        with Bench() as b:
            b.emulator(2, 1, ["--name", os.fsdecode(b"A\x1b[2J\x9bB")])
            rc, out, _ = b.run("read", "COM1")
            self.assertEqual(rc, 0)
            self.assertNotIn("\x1b", out)
            self.assertRegex(out, r"(?m)^  name +A\\x1B\[2J\\x9BB$")
            rc, data, _ = b.run_one("read", "COM1")
            self.assertEqual(data["settings"]["name"], "A\x1b[2J\x9bB")


if __name__ == "__main__":
    unittest.main()
