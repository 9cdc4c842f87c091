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
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

TIMEOUT = 30.0

# Emulator options for adapters whose parsers are less forgiving than ours:
# a second-generation one that takes any byte for an opcode and waits up to a
# second for the length it announces ("AT" swallows 84 bytes), and a
# first-generation one deaf to a command that follows noise within 1 ms.
STRICT_LENGTH = ["--strict-length"]
QUIET_GAP = ["--quiet-gap", "1"]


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

    def wait_for(self, pattern, what="", timeout=15):
        """Waits until `pattern` is among the bytes a host has written."""
        deadline = time.monotonic() + timeout
        while pattern not in self.received():
            if time.monotonic() > deadline:
                raise AssertionError(f"{what or 'the wire'}: {pattern!r} never reached COM{self.com}")
            time.sleep(0.002)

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

    def start(self, *args):
        """vantrel running in the background: a Popen with stdout and stderr piped."""
        env = dict(os.environ, XDG_CONFIG_HOME=self.config_home)
        return subprocess.Popen([binary("vantrel"), *args], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def run_json(self, *args):
        """Exit status, the one JSON document on stdout (checked against the
        man page's schema for detect, read and write), stderr."""
        rc, out, err = self.run(*args, "--json")
        data = json.loads(out)
        if args and args[0] in ("detect", "read", "write", "apply"):
            check_schema(args[0], data)
        return rc, data, err

    def run_one(self, *args):
        """run_json for a command on one port: its object."""
        rc, data, err = self.run_json(*args)
        if len(data) != 1:
            raise AssertionError(f"{len(data)} objects for one port: {data}")
        return rc, data[0], err


# Second-generation setting requests by their first two bytes (opcode, n).
GEN2_SETTINGS = [b"\x01\x0d", b"\x04\x0e", b"\x0a\x03", b"\x07\x1f", b"\x14\x01"]


def gen1_sent(wire):
    """The first generation's setting commands and restarts a host wrote."""
    return re.findall(rb"ATS[A-Z]{2}[^#]*#|ATINI#", wire)


def gen2_sent(wire):
    """The second generation's setting requests a host wrote, by their heads."""
    return [m.group() for m in re.finditer(b"|".join(re.escape(h) for h in GEN2_SETTINGS), wire)]


def write_file(bench, name, data, mode=None):
    """A file in the bench's configuration folder: text as UTF-8, bytes as
    they are; `mode` when the file must have one (a PIN file)."""
    path = os.path.join(bench.config_home, name)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    if mode is not None:
        os.chmod(path, mode)
    return path


def ledger_lines(path):
    """Every line of a ledger, each parsed whole (a torn line fails); none when absent."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f]


def settings_of(bench, port, *options):
    rc, data, err = bench.run_one("read", port, *options)
    if rc != 0:
        raise AssertionError(f"read {port} failed ({rc}): {err}")
    return data["settings"]


class Stopwatch:
    def __enter__(self):
        self.start = time.monotonic()
        return self

    def __exit__(self, *exc):
        self.seconds = time.monotonic() - self.start


MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "vantrel",
                        "vantrel.1")


def man_schema():
    """{section: [(member, description)]} from the man page's "Members of" parts."""
    with open(MAN_PAGE) as f:
        text = f.read()
    schema = {}
    for title, body in re.findall(r'^\.SS "Members of ([^"]+)"\n(.*?)(?=^\.S[SH]|^\.hy)', text,
                                  re.M | re.S):
        members = []
        for name, desc in re.findall(r"^\.TP\n\.B (\w+)\n(.*?)(?=^\.TP|\Z)", body, re.M | re.S):
            desc = re.sub(r"\\f[BIRP]|^\.\w+ ?", "", desc, flags=re.M)
            members.append((name, " ".join(desc.split())))
        schema[title.split(",")[0].split()[0]] = members
    return schema


def _one_of(desc):
    words = re.match(r"(?:.*?\bis )?one of ([\w, ]+?)(?::| and\b|$)", desc).group(1)
    return [w.strip() for w in words.split(",")]


def _check_value(name, desc, value, where):
    kind = desc.split(":")[0]
    ok = {
        "string": lambda v: isinstance(v, str),
        "string or null": lambda v: v is None or isinstance(v, str),
        "number or null": lambda v: v is None or (isinstance(v, int) and not isinstance(v, bool)),
        "1, 2 or null": lambda v: v in (1, 2, None) and not isinstance(v, bool),
        "true, false or null": lambda v: v in (True, False, None),
        "object or null": lambda v: v is None or isinstance(v, dict),
    }.get(kind)
    if kind.startswith("one of"):
        allowed = _one_of(desc)
        ok = lambda v: v in allowed  # noqa: E731
    if kind.startswith("list of"):
        ok = lambda v: isinstance(v, list)  # noqa: E731
    if ok is None:
        raise AssertionError(f"the man page gives {name} no type vantrel_env knows: {kind}")
    if not ok(value):
        raise AssertionError(f"{where}: {name} = {value!r} is not {kind}")
    if kind == "list of strings":
        if not all(isinstance(item, str) for item in value):
            raise AssertionError(f"{where}: {name} = {value!r} is not a list of strings")
        return
    if kind.startswith("list of"):
        keys = re.findall(r'"(\w+)"', kind)
        results = _one_of(desc[desc.index("result is"):])
        for item in value:
            if list(item) != keys:
                raise AssertionError(f"{where}: {name} entry {item} has not the keys {keys}")
            if item["result"] not in results:
                raise AssertionError(f"{where}: result {item['result']!r} not in {results}")
            if not (item["answer"] is None or isinstance(item["answer"], (str, int))):
                raise AssertionError(f"{where}: answer {item['answer']!r}")
    if name == "settings" and value is not None:
        shapes = [re.findall(r'"(\w+)"', shape) for shape in re.findall(r"\{[^}]*\}", desc)]
        if list(value) not in shapes:
            raise AssertionError(f"{where}: settings keys {list(value)} not in {shapes}")


def check_schema(command, data):
    """The JSON of detect, read, write or apply, against the man page: a list, each
    object with exactly the members the page names, in its order, of their types."""
    schema = man_schema()
    parts = {"detect": [], "read": ["read"], "write": ["write"], "apply": ["write", "apply"]}
    members = schema["every"] + [m for part in parts[command] for m in schema[part]]
    if not isinstance(data, list):
        raise AssertionError(f"{command}: not a list: {data!r}")
    for obj in data:
        where = f"{command} {obj.get('port')}"
        if list(obj) != [name for name, _ in members]:
            raise AssertionError(f"{where}: members {list(obj)}, the man page gives "
                                 f"{[name for name, _ in members]}")
        for name, desc in members:
            _check_value(name, desc, obj[name], where)
        # An adapter that held every value is unchanged without an error.
        if (obj["error"] is None) != (obj["status"] == "ok") and obj["status"] != "unchanged":
            raise AssertionError(f"{where}: error {obj['error']!r} with status {obj['status']}")
