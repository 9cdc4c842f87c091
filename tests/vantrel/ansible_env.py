"""Debian's ansible-playbook on the collection the build made, against emulated
adapters: each inventory host is a local connection with its own config
folder (a Bench), so two hosts have two sets of adapters.

    with Bench() as a, Bench() as b:
        play = Play({"gw1": a, "gw2": b})
        run = play.run(PLAYBOOK, "--check", "--diff")
        run.recap["gw1"]["changed"], run.results["gw1"], run.output
"""

import json
import os
import re
import shutil
import subprocess
import tempfile

from vantrel_env import binary, build_dir

COLLECTIONS = os.path.join(build_dir(), "ansible", "collections")
HAS_ANSIBLE = bool(shutil.which("ansible-playbook")) and os.path.isdir(COLLECTIONS)
# A setting going out: a gen 1 set command, or a gen 2 set frame (a query's
# length byte is 0; text of the first generation holds no control bytes).
SETTINGS_SENT = re.compile(rb"ATS[A-Z]{2}[^#]*#|[\x01\x04\x07\x0a\x14][^\x00]")
RECAP = re.compile(r"^(\S+)\s+: ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)", re.M)


def ansible_env(home):
    """Ansible's state in HOME; only the built collection on its path."""
    return dict(os.environ, HOME=home, ANSIBLE_HOME=os.path.join(home, ".ansible"),
                ANSIBLE_LOCAL_TEMP=os.path.join(home, ".ansible", "tmp"),
                ANSIBLE_COLLECTIONS_PATH=COLLECTIONS, ANSIBLE_COLLECTIONS_SCAN_SYS_PATH="False",
                ANSIBLE_NOCOLOR="1", ANSIBLE_FORCE_COLOR="0", ANSIBLE_RETRY_FILES_ENABLED="0",
                ANSIBLE_DEPRECATION_WARNINGS="0")


class Run:
    def __init__(self, proc, results):
        self.rc = proc.returncode
        self.stdout = proc.stdout
        self.output = proc.stdout + proc.stderr
        self.results = results
        self.recap = {m.group(1): {"ok": int(m.group(2)), "changed": int(m.group(3)),
                                   "failed": int(m.group(5))} for m in RECAP.finditer(proc.stdout)}
        if not self.recap:
            raise AssertionError("no play recap in:\n" + self.output)


class Play:
    """Hosts by name, each a Bench; the playbook's task registers `result`."""

    def __init__(self, hosts):
        self.hosts = hosts
        self.home = tempfile.mkdtemp(prefix="vantrel-ansible-")

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def file(self, name, text):
        path = os.path.join(self.home, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run(self, tasks, *options, extra=None):
        """TASKS (YAML, indented as a play's tasks) run on every host; the
        last value each registered as `result` is in .results[host]."""
        inventory = self.file("hosts", "".join(
            "%s ansible_connection=local ansible_python_interpreter=/usr/bin/python3 config_home=%s\n"
            % (name, bench.config_home) for name, bench in self.hosts.items()))
        playbook = self.file("play.yml", PLAY_HEAD + tasks + PLAY_TAIL)
        variables = dict({"vantrel": binary("vantrel")}, **(extra or {}))
        for name, bench in self.hosts.items():
            path = os.path.join(bench.config_home, "result.json")
            if os.path.exists(path):
                os.unlink(path)
        proc = subprocess.run(
            ["ansible-playbook", "-i", inventory, playbook, "-e", json.dumps(variables), *options],
            env=ansible_env(self.home), cwd=self.home, capture_output=True, text=True, timeout=300)
        results = {}
        for name, bench in self.hosts.items():
            path = os.path.join(bench.config_home, "result.json")
            if os.path.exists(path):
                with open(path) as f:
                    results[name] = json.load(f)
        return Run(proc, results)


PLAY_HEAD = """
- hosts: all
  gather_facts: false
  environment:
    XDG_CONFIG_HOME: "{{ config_home }}"
  tasks:
"""
# Whatever `result` holds, failed or not, for the test to read.
PLAY_TAIL = """
  post_tasks:
    - name: What the module gave
      copy:
        content: "{{ result | to_json }}"
        dest: "{{ config_home }}/result.json"
      check_mode: false
      changed_when: false
      when: result is defined
"""
