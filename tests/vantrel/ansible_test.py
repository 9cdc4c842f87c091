"""The collection's modules run by Debian's ansible-playbook against emulated
adapters: the loop form with --check --diff shows each port's diff and sends
nothing, two real runs (the second changed nothing), a PIN-only change that
shows in the diff while no PIN shows anywhere in -vvv, refused options, and
the info module gathering two hosts' adapters into one report."""

import fcntl
import json
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ansible_env import HAS_ANSIBLE, SETTINGS_SENT, Play, ansible_env  # noqa: E402
from vantrel_env import STRICT_LENGTH, Bench  # noqa: E402

# Letters in them, so that no number in -vvv output (times, process ids) holds one by chance.
OLD_PIN, NEW_PIN = "Ov7391qx", "Nw8602ky"
ADDRESSES = ("0013EF00A001", "0013EF00B002")

LOOP = """
    - name: Each port a task of the loop
      vantrel.adapters.vantrel_adapter:
        port: "{{ item }}"
        settings:
          name: "Fleet-{address_last4}"
          uart_baud: 9600
        pin: "{{ vault_adapter_pin }}"
        ledger: "{{ config_home }}/ledger.jsonl"
        vantrel: "{{ vantrel }}"
      loop: [COM1, COM2]
      register: result
"""


def fleet(bench):
    """A first- and a second-generation adapter with a PIN of their own."""
    return [bench.emulator(1, 1, ["--address", ADDRESSES[0], "--pin", OLD_PIN]),
            bench.emulator(2, 2, ["--address", ADDRESSES[1], "--pin", OLD_PIN])]


def vault(play, secret):
    """A vars file with vault_adapter_pin encrypted by ansible-vault, and its password file."""
    password = play.file("vault-password", "correct horse battery staple\n")
    os.chmod(password, 0o600)
    p = subprocess.run(["ansible-vault", "encrypt_string", "--vault-password-file", password,
                        "--name", "vault_adapter_pin", secret], env=ansible_env(play.home),
                       capture_output=True, text=True, check=True)
    return ["-e", "@" + play.file("vault.yml", p.stdout), "--vault-password-file", password]


def sent(adapters):
    return [bool(SETTINGS_SENT.search(e.received())) for e in adapters]


@unittest.skipUnless(HAS_ANSIBLE, "needs ansible-playbook and the built collection")
class Provisioning(unittest.TestCase):
    def test_loop_check_diff_then_real_runs(self):
        with Bench() as b, Play({"gw": b}) as play:
            adapters = fleet(b)
            secrets = vault(play, NEW_PIN)

            run = play.run(LOOP, "--check", "--diff", *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            self.assertEqual(sent(adapters), [False, False], "check mode sent a setting")
            items = run.results["gw"]["results"]
            self.assertEqual([i["item"] for i in items], ["COM1", "COM2"])
            for item, address in zip(items, ADDRESSES):
                port = item["item"]
                self.assertTrue(item["changed"], item)
                self.assertEqual([a["port"] for a in item["adapters"]], [port])
                # The callback prints each item's diff.
                self.assertIn("--- before: %s before" % port, run.stdout)
                self.assertIn('+name: "Fleet-%s"' % address[-4:], run.stdout)
                [diff] = item["diff"]
                self.assertIn('pin: "********"', diff["before"])
                self.assertIn('pin: "******** (changed)"', diff["after"])
            self.assertIn("+uart_baud: 9600", run.stdout)
            self.assertNotIn(NEW_PIN, run.output)
            self.assertNotIn(OLD_PIN, run.output)
            ledger = os.path.join(b.config_home, "ledger.jsonl")
            self.assertFalse(os.path.exists(ledger), "check mode wrote the ledger")

            run = play.run(LOOP, *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            self.assertEqual(sent(adapters), [True, True])
            for item, address in zip(run.results["gw"]["results"], ADDRESSES):
                [a] = item["adapters"]
                self.assertEqual((a["status"], a["after"]["name"]), ("ok", "Fleet-" + address[-4:]))
                self.assertEqual(a["after"]["pin"], "********")
            for e in adapters:
                self.assertIn(NEW_PIN.encode(), e.received())  # the new PIN did go out
            with open(ledger) as f:
                text = f.read()
            lines = [json.loads(line) for line in text.splitlines()]
            self.assertEqual(sorted(set(line["port"] for line in lines)), ["COM1", "COM2"])
            self.assertNotIn(NEW_PIN, text)
            self.assertNotIn(OLD_PIN, text)

            for e in adapters:
                e.clear()
            run = play.run(LOOP, *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 0), run.output)
            self.assertEqual(sent(adapters), [False, False], "the second run sent a setting")
            self.assertEqual([i["changed"] for i in run.results["gw"]["results"]], [False, False])

    def test_a_pin_only_change_shows_without_any_pin_in_vvv(self):
        task = """
    - vantrel.adapters.vantrel_adapter:
        port: [COM1, COM2]
        pin: "{{ vault_adapter_pin }}"
        vantrel: "{{ vantrel }}"
      register: result
"""
        with Bench() as b, Play({"gw": b}) as play:
            adapters = fleet(b)
            run = play.run(task, "--diff", "-vvv", *vault(play, NEW_PIN))
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            result = run.results["gw"]
            self.assertEqual([d["before_header"] for d in result["diff"]], ["COM1 before", "COM2 before"])
            for d in result["diff"]:
                self.assertNotEqual(d["before"], d["after"])
                self.assertIn('+pin: "******** (changed)"', run.stdout)
            for e in adapters:
                self.assertIn(NEW_PIN.encode(), e.received())
            for pin in (NEW_PIN, OLD_PIN):
                self.assertNotIn(pin, run.output)
                self.assertNotIn(pin, json.dumps(result))

            # The same PIN again: nothing to change, nothing sent.
            for e in adapters:
                e.clear()
            run = play.run(task, "--diff", *vault(play, NEW_PIN))
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 0), run.output)
            self.assertEqual(sent(adapters), [False, False])

    def test_options_refused_before_anything_is_sent(self):
        cases = [
            # (the task's options, what the message says)
            ("port: []\n        settings: {name: A}", "port: name the ports, or 'all'"),
            ("port: [all, COM1]\n        settings: {name: A}", "'all' stands alone"),
            ("port: COM1\n        pin: 0042", "pin: a number, not text: quote the PIN"),
            ("port: COM1\n        pin: yes", "pin: true or false, not text"),
            ("port: COM1\n        settings: {name: A, pin: \"%s\"}" % NEW_PIN,
             "settings: the PIN goes in the pin option"),
            ("port: COM1\n        settings: {flow: rts_cts}", "settings: flow: "),
            ("port: COM1\n        settings: {name: \"%s\"}\n        pin: \"%s\"" % ("x" * 40, NEW_PIN),
             "settings: name: "),
            ("port: COM1\n        profile: \"{{ config_home }}/shop.toml\"\n        pin: \"%s\"" % NEW_PIN,
             "%s/shop.toml: flow: "),
            ("port: COM1\n        profile: \"{{ config_home }}/pin.json\"\n        pin: \"%s\"" % NEW_PIN,
             "%s/pin.json: the PIN is given here and by the pin option; keep one"),
            ("port: COM1\n        settings: {name: A}\n        pin: \"%s\\n9\"" % NEW_PIN, "pin: a line break in it"),
            ("port: COM1\n        settings: {name: A}\n        pin: \"\"", "pin: empty"),
            # auto_reconnect is a first-generation key; the adapter is of the second.
            ("port: COM1\n        settings: {auto_reconnect: true}\n        strict: true", "(strict)"),
        ]
        with Bench() as b, Play({"gw": b}) as play:
            adapters = [b.emulator(2, 1, ["--pin", OLD_PIN])]
            with open(os.path.join(b.config_home, "shop.toml"), "w") as f:
                f.write('[settings]\nname = "Shop"\nflow = "rts_cts"\n')
            with open(os.path.join(b.config_home, "pin.json"), "w") as f:
                f.write('{"name": "Shop", "pin": "%s"}' % OLD_PIN)
            for options, message in cases:
                with self.subTest(options=options):
                    task = ("\n    - vantrel.adapters.vantrel_adapter:\n        %s\n"
                            "        vantrel: \"{{ vantrel }}\"\n      register: result\n"
                            "      ignore_errors: true\n" % options)
                    run = play.run(task, "-vvv")
                    result = run.results["gw"]
                    self.assertTrue(result.get("failed"), result)
                    self.assertIn(message.replace("%s", b.config_home), result["msg"])
                    # The module's options are named, never the file it made.
                    self.assertNotIn("settings.json", run.output)
                    self.assertNotIn("vantrel-module-", run.output)
                    self.assertNotIn("--strict", result["msg"])
                    for pin in (NEW_PIN, OLD_PIN):
                        self.assertNotIn(pin, run.output)
                    self.assertEqual(sent(adapters), [False])

    def test_toml_profile_with_pin_and_notes_as_warnings(self):
        task = """
    - vantrel.adapters.vantrel_adapter:
        port: all
        profile: "{{ config_home }}/shop.toml"
        pin: "{{ vault_adapter_pin }}"
        vantrel: "{{ vantrel }}"
      register: result
"""
        with Bench() as b, Play({"gw": b}) as play:
            adapters = fleet(b)
            with open(os.path.join(b.config_home, "shop.toml"), "w", encoding="utf-8") as f:
                f.write('# the shop\n[settings]\nname = "Café-{n}"\nflow = true\n')
            # A PIN YAML would read as a number, given as Vault gives it: text.
            run = play.run(task, *vault(play, "0042"))
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            result = run.results["gw"]
            found = [a for a in result["adapters"] if a["status"] != "skipped"]  # the scan saw the console too
            self.assertEqual([(a["port"], a["status"], a["after"]["name"]) for a in found],
                             [("COM1", "ok", "Café-1"), ("COM2", "ok", "Café-2")])
            # The first generation has no flow control: the tool's note is a warning.
            self.assertEqual(result["warnings"],
                             ["COM1: flow: a first-generation adapter has no such setting; left out"])
            self.assertIn("[WARNING]: COM1: flow:", run.output)
            for e in adapters:
                self.assertIn(b"0042", e.received())


REPORT = """
    - vantrel.adapters.vantrel_adapter_info:
        port: all
        vantrel: "{{ vantrel }}"
      register: result
    - name: One report for the fleet
      copy:
        dest: "{{ report }}"
        content: >-
          {{ dict(ansible_play_hosts
                  | zip(ansible_play_hosts | map('extract', hostvars, ['result', 'adapters'])))
             | to_nice_json }}
      delegate_to: localhost
      run_once: true
      check_mode: false
"""


@unittest.skipUnless(HAS_ANSIBLE, "needs ansible-playbook and the built collection")
class Inventory(unittest.TestCase):
    def test_two_hosts_gathered_into_one_report_in_check_mode(self):
        with Bench() as one, Bench() as two, Play({"gw1": one, "gw2": two}) as play:
            adapters = fleet(one) + [two.emulator(2, 4, ["--address", "0013EF00C003", "--pin", "5150",
                                                         "--firmware-text", "HC-2 <b>V4</b>"])]
            busy = two.emulator(1, 5)
            holder = os.open(busy.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            self.addCleanup(os.close, holder)
            fcntl.flock(holder, fcntl.LOCK_EX)
            report = os.path.join(play.home, "report.json")
            run = play.run(REPORT, "--check", extra={"report": report})
            self.assertEqual(busy.received(), b"")
            self.assertEqual(run.rc, 0, run.output)
            self.assertEqual([run.results[h]["changed"] for h in ("gw1", "gw2")], [False, False])
            with open(report) as f:
                fleet_report = json.load(f)
            self.assertEqual(sorted(fleet_report), ["gw1", "gw2"])
            got = {host: [(a["port"], a["generation"], a["address"], a["status"]) for a in found
                          if a["status"] != "skipped"]  # the console, which a scan does not probe
                   for host, found in fleet_report.items()}
            self.assertEqual(got, {"gw1": [("COM1", 1, ADDRESSES[0], "ok"), ("COM2", 2, ADDRESSES[1], "ok")],
                                   "gw2": [("COM4", 2, "0013EF00C003", "ok")]})
            [c] = [a for a in fleet_report["gw2"] if a["status"] == "ok"]
            self.assertEqual(c["device"], adapters[2].device)
            self.assertEqual(c["baud"], 115200)
            self.assertIn("<b>V4</b>", c["firmware"])  # the adapter's text as it is
            self.assertIn("usb_serial", c)
            self.assertEqual(c["settings"]["name"], "Binvane-BT")
            for host in fleet_report.values():
                for a in host:
                    if a["status"] == "ok":
                        self.assertEqual(a["settings"]["pin"], "********")
                    else:
                        self.assertIsNone(a["settings"])
            # The port another program holds is listed, with the reason, and got nothing.
            [held] = [a for a in fleet_report["gw2"] if a["port"] == "COM5"]
            self.assertEqual(held["status"], "skipped")
            self.assertIn("in use", held["error"])
            for pin in (OLD_PIN, "5150"):
                self.assertNotIn(pin, run.output)
                self.assertNotIn(pin, json.dumps(fleet_report))
            self.assertEqual(sent(adapters), [False] * 3, "the info module sent a setting")

    def test_a_named_port_without_an_adapter_is_listed_and_warned(self):
        task = """
    - vantrel.adapters.vantrel_adapter_info:
        port: [COM1, COM2]
        vantrel: "{{ vantrel }}"
      register: result
"""
        with Bench() as b, Play({"gw": b}) as play:
            b.emulator(1, 1)
            b.emulator(2, 2, ["--silent"])
            run = play.run(task)
            self.assertEqual(run.rc, 0, run.output)
            result = run.results["gw"]
            self.assertEqual([(a["port"], a["status"]) for a in result["adapters"]],
                             [("COM1", "ok"), ("COM2", "no_answer")])
            self.assertIsNone(result["adapters"][1]["settings"])
            self.assertTrue(any(w.startswith("COM2: ") for w in result["warnings"]), result)


@unittest.skipUnless(HAS_ANSIBLE, "needs ansible-playbook and the built collection")
class StrictParser(unittest.TestCase):
    def test_a_second_generation_adapter_whose_parser_waits_for_lengths(self):
        """The adapter takes any byte for an opcode and waits for the length
        it announces, so a probe's letters swallow what follows them."""
        info = """
    - vantrel.adapters.vantrel_adapter_info:
        port: [COM1, COM2]
        vantrel: "{{ vantrel }}"
      register: result
"""
        with Bench() as b, Play({"gw": b}) as play:
            adapters = [b.emulator(2, 1, STRICT_LENGTH + ["--only-baud", "57600", "--slow", "20",
                                                          "--address", ADDRESSES[1], "--pin", OLD_PIN]),
                        b.emulator(1, 2, ["--address", ADDRESSES[0], "--pin", OLD_PIN])]
            secrets = vault(play, NEW_PIN)
            loop = LOOP.replace("[COM1, COM2]", "[COM2, COM1]")
            run = play.run(loop, "--check", "--diff", *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            self.assertIn('+name: "Fleet-%s"' % ADDRESSES[1][-4:], run.stdout)
            self.assertEqual(sent(adapters), [False, False])

            run = play.run(loop, *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            [strict] = run.results["gw"]["results"][1]["adapters"]
            self.assertEqual((strict["port"], strict["status"], strict["baud"]), ("COM1", "ok", 57600))
            run = play.run(loop, *secrets)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 0), run.output)

            run = play.run(info)
            self.assertEqual(run.rc, 0, run.output)
            got = [(a["port"], a["generation"], a["baud"], a["settings"]["name"], a["settings"]["pin"])
                   for a in run.results["gw"]["adapters"]]
            self.assertEqual(got, [("COM1", 2, 57600, "Fleet-B002", "********"),
                                   ("COM2", 1, 115200, "Fleet-A001", "********")])
            self.assertNotIn(NEW_PIN, run.output)



@unittest.skipUnless(HAS_ANSIBLE, "needs ansible-playbook and the built collection")
class PendingRestart(unittest.TestCase):
    def test_a_restart_that_brings_stored_settings_into_force_is_a_change(self):
        """A write killed between the setting and its restart leaves the rate
        stored but not in force: the play restarts the adapter and says so."""
        task = """
    - vantrel.adapters.vantrel_adapter:
        port: COM1
        settings: {uart_baud: 57600}
        vantrel: "{{ vantrel }}"
      register: result
"""
        with Bench() as b, Play({"gw": b}) as play:
            e = b.emulator(1, 1, ["--only-baud", "115200", "--slow", "100"])
            write = b.start("write", "COM1", "uart_baud=57600", "--patience", "300")
            e.wait_for(b"ATSUR57600#", "the setting")
            write.send_signal(signal.SIGKILL)
            write.communicate()
            self.assertNotIn(b"ATINI#", e.received())
            e.clear()

            run = play.run(task)
            self.assertEqual((run.rc, run.recap["gw"]["changed"]), (0, 1), run.output)
            [a] = run.results["gw"]["adapters"]
            self.assertEqual((a["status"], a["restarted"]), ("ok", True), a)
            self.assertEqual([w["result"] for w in a["written"]], ["unchanged"], a)
            self.assertIn(b"ATINI#", e.received())


if __name__ == "__main__":
    unittest.main()
