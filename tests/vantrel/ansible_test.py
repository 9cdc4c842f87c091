"""The vantrel_adapter Ansible module run by Debian's ansible-playbook on
localhost against emulated adapters: changed on the first run, changed=0 on
the second, and --check --diff sends no setting while it shows the change."""

import json
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MODULES = os.path.join(HERE, "..", "..", "ansible")
PLAYBOOK = """
- hosts: localhost
  gather_facts: false
  environment:
    XDG_CONFIG_HOME: "{{ config_home }}"
  tasks:
    - name: The fleet's adapters
      vantrel_adapter:
        port: [COM1, COM2]
        settings:
          name: "{{ adapter_name }}"
          uart_baud: 9600
        pin: "2468"
        vantrel: "{{ vantrel }}"
      register: result
    - name: What the module gave, for the test to read
      copy:
        content: "{{ result | to_json }}"
        dest: "{{ config_home }}/result.json"
      check_mode: false
      changed_when: false
"""
SETTINGS_SENT = re.compile(rb"ATS[A-Z]{2}[^#]*#|\x04\x0e|\x0a\x03|\x07\x1f")


@unittest.skipUnless(shutil.which("ansible-playbook"), "needs ansible-playbook (ansible-core)")
class Playbook(unittest.TestCase):
    def play(self, b, name, *options):
        path = os.path.join(b.config_home, "play.yml")
        with open(path, "w") as f:
            f.write(PLAYBOOK)
        inventory = os.path.join(b.config_home, "hosts")
        with open(inventory, "w") as f:
            f.write("localhost ansible_connection=local ansible_python_interpreter=/usr/bin/python3\n")
        env = dict(os.environ, ANSIBLE_LIBRARY=MODULES, ANSIBLE_HOME=os.path.join(b.config_home, "ansible"),
                   ANSIBLE_LOCAL_TEMP=os.path.join(b.config_home, "ansible-tmp"),
                   ANSIBLE_NOCOLOR="1", HOME=b.config_home)
        extra = json.dumps({"config_home": b.config_home, "vantrel": binary("vantrel"),
                            "adapter_name": name})
        p = subprocess.run(["ansible-playbook", "-i", inventory, path, "-e", extra, *options],
                           env=env, capture_output=True, text=True, timeout=300)
        recap = re.search(r"^localhost\s+: ok=\d+\s+changed=(\d+).*failed=(\d+)", p.stdout, re.M)
        if not recap:
            raise AssertionError(f"no recap in:\n{p.stdout}\n{p.stderr}")
        stats = {"changed": int(recap.group(1)), "failures": int(recap.group(2))}
        result = os.path.join(b.config_home, "result.json")
        task = {}
        if os.path.exists(result):
            with open(result) as f:
                task = json.load(f)
            os.unlink(result)
        elif "FAILED!" in p.stdout:
            task = json.loads(p.stdout.split("FAILED! => ", 1)[1].split("\n\n", 1)[0])
        return p.returncode, stats, task, p.stdout

    def test_changed_once_then_not_and_check_mode_sends_nothing(self):
        with Bench() as b:
            adapters = [b.emulator(1, 1, ["--address", "0013EF00A001"]),
                        b.emulator(2, 2, ["--address", "0013EF00B002"])]
            rc, stats, task, out = self.play(b, "Fleet-{address_last4}")
            self.assertEqual((rc, stats["changed"], stats["failures"]), (0, 1, 0), task)
            for e in adapters:
                self.assertTrue(SETTINGS_SENT.search(e.received()))
            self.assertEqual([r["after"]["name"] for r in task["results"]],
                             ["Fleet-A001", "Fleet-B002"])
            # The PIN stays out of what Ansible shows and logs.
            self.assertNotIn("2468", json.dumps(task))

            for e in adapters:
                e.clear()
            rc, stats, task, out = self.play(b, "Fleet-{address_last4}")
            self.assertEqual((rc, stats["changed"]), (0, 0), task)
            for e in adapters:
                self.assertIsNone(SETTINGS_SENT.search(e.received()))

            rc, stats, task, out = self.play(b, "Depot-{n}", "--check", "--diff")
            self.assertEqual((rc, stats["changed"]), (0, 1), task)
            for e in adapters:
                self.assertIsNone(SETTINGS_SENT.search(e.received()))
            self.assertIn('+name: "Depot-1"', out)  # --diff shows it
            diff = task["diff"]
            self.assertEqual([d["before_header"] for d in diff], ["COM1 before", "COM2 before"])
            self.assertIn('name: "Fleet-A001"', diff[0]["before"])
            self.assertIn('name: "Depot-1"', diff[0]["after"])
            self.assertIn('name: "Depot-2"', diff[1]["after"])

    def test_a_failure_gives_the_tools_reason(self):
        with Bench() as b:
            b.emulator(1, 1)
            rc, stats, task, out = self.play(b, "x" * 40)
            self.assertEqual((rc, stats["failures"]), (2, 1), out)
            self.assertIn("name", task["msg"])
            self.assertIn("31", task["msg"])


if __name__ == "__main__":
    unittest.main()
