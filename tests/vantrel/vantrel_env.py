"""The vantrel binary against vantrel-emulator processes in a private config folder.

    with Bench() as b:
        com1 = b.emulator(1, com=1, extra=["--only-baud", "38400"])
        rc, out, err = b.run("detect", "COM1", "--json")
        assert com1.received() == b"ATGDM#..."

Every wait is bounded; every emulator is stopped on the way out. The build
directory comes from env VANTREL_BUILD_DIR, else <repo>/build.
"""

import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

TIMEOUT = 30.0


def build_dir():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.environ.get("VANTREL_BUILD_DIR") or os.path.join(here, "..", "..", "build")


def binary(name):
    return os.path.join(build_dir(), "bin", name)


class Emulator:
    def __init__(self, config_home, generation, com, extra):
        self.com = com
        self.wire_log = os.path.join(config_home, f"wire-COM{com}")
        open(self.wire_log, "wb").close()
        env = dict(os.environ, XDG_CONFIG_HOME=config_home)
        self.proc = subprocess.Popen(
            [binary("vantrel-emulator"), "--generation", str(generation), "--com", str(com),
             "--wire-log", self.wire_log, *extra],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 10)
        line = self.proc.stdout.readline().decode().split() if ready else []
        if len(line) != 2:
            self.stop()
            raise RuntimeError(f"vantrel-emulator on COM{com} did not start")
        self.link, self.device = line

    def received(self):
        """Every byte a host has written to this adapter."""
        with open(self.wire_log, "rb") as f:
            return f.read()

    def clear(self):
        open(self.wire_log, "wb").close()

    def stop(self):
        self.proc.stdout.close()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Bench:
    def __enter__(self):
        self.config_home = tempfile.mkdtemp(prefix="vantrel-test-")
        self.emulators = []
        return self

    def __exit__(self, *exc):
        for e in self.emulators:
            e.stop()
        shutil.rmtree(self.config_home, ignore_errors=True)

    def emulator(self, generation, com, extra=()):
        e = Emulator(self.config_home, generation, com, list(extra))
        self.emulators.append(e)
        return e

    def run(self, *args, prefix=()):
        """vantrel's exit status, stdout and stderr."""
        env = dict(os.environ, XDG_CONFIG_HOME=self.config_home)
        p = subprocess.run([*prefix, binary("vantrel"), *args], env=env, capture_output=True,
                           timeout=TIMEOUT)
        return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")

    def run_json(self, *args):
        rc, out, err = self.run(*args, "--json")
        return rc, (json.loads(out) if out.strip() else None), err


def settings_of(bench, port, *options):
    rc, data, err = bench.run_json("read", port, *options)
    if rc != 0:
        raise AssertionError(f"read {port} failed ({rc}): {err}")
    return data["settings"]


class Stopwatch:
    def __enter__(self):
        self.start = time.monotonic()
        return self

    def __exit__(self, *exc):
        self.seconds = time.monotonic() - self.start
