"""vantrel's bash completion: commands, options, the keys write takes (the
same as its help gives), values, the COM names there are; installed with
the rest."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench, binary, build_dir  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "vantrel",
                      "vantrel.bash-completion")


def complete(bench, line, wordbreaks=None):
    """What the completion offers at the end of `line`."""
    setup = f"COMP_WORDBREAKS={wordbreaks!r}; " if wordbreaks is not None else ""
    p = subprocess.run(
        ["bash", "--norc", "--noprofile", "-c",
         f'source "$0"; {setup}COMP_LINE="$1"; COMP_POINT=${{#COMP_LINE}}; _vantrel; '
         'printf "%s\\n" "${COMPREPLY[@]}"', SCRIPT, line],
        env=dict(os.environ, XDG_CONFIG_HOME=bench.config_home,
                 PATH=os.path.dirname(binary("vantrel")) + ":" + os.environ["PATH"]),
        capture_output=True, text=True, timeout=30)
    if p.returncode != 0:
        raise AssertionError(p.stderr)
    return [w for w in p.stdout.splitlines() if w]


@unittest.skipUnless(shutil.which("bash"), "needs bash")
class Completion(unittest.TestCase):
    def test_commands_options_keys_values_and_ports(self):
        with Bench() as b:
            b.emulator(1, 3)
            b.emulator(2, 12)
            cases = [
                ("vantrel ", ["ports", "detect", "read", "write", "apply", "restart", "help"]),
                ("vantrel apply --wa", ["--watch"]),
                ("vantrel write COM3 --dry", ["--dry-run"]),
                ("vantrel de", ["detect"]),
                ("vantrel --json rea", ["read"]),
                ("vantrel --json re", ["read", "restart"]),
                ("vantrel detect --p", ["--patience"]),
                ("vantrel read COM3 --generation ", ["1", "2"]),
                ("vantrel read COM3 --baud 11", ["115200"]),
                ("vantrel write COM3 --no", ["--no-restart"]),
                ("vantrel write COM3 uart_p", ["uart_parity="]),
                ("vantrel write COM3 uart_parity=e", ["even"]),
                ("vantrel help wr", ["write"]),
            ]
            for line, wanted in cases:
                with self.subTest(line=line):
                    self.assertEqual(complete(b, line), wanted)
            self.assertIn("COM3", complete(b, "vantrel detect "))
            self.assertIn("COM12", complete(b, "vantrel read COM1"))
            self.assertNotIn("COM3", complete(b, "vantrel read COM1"))
            # Without '=' among the word breaks the whole word is replaced.
            self.assertEqual(complete(b, "vantrel write COM3 role=s", wordbreaks=" \t\n"),
                             ["role=slave"])

    def test_write_completes_every_key_read_gives_but_the_read_only_ones(self):
        with Bench() as b:
            offered = [w.rstrip("=") for w in complete(b, "vantrel write COM1 ") if w.endswith("=")]
            _, text, _ = b.run("read", "--help")
            _, write_help, _ = b.run("write", "--help")
        flat = " ".join(text.split())
        gen1, gen2 = [re.findall(r'"(\w+)"', shape) for shape in
                      re.findall(r"generation \d: (\{[^}]*\})", flat)]
        readable = set(gen1) | set(gen2)
        # The read-only keys are the bare names in write --help, their AT
        # keys the ones without "=".
        read_only = set(re.findall(r"^  (\w+) +\w+ generation", write_help, re.M))
        at_keys = set(re.findall(r"AT key (\w+)=", write_help))
        self.assertEqual(read_only, {"address", "flow_in_force"})
        self.assertEqual(set(offered), (readable - read_only) | at_keys)

    def test_installed_where_bash_completion_looks(self):
        with tempfile.TemporaryDirectory() as prefix:
            p = subprocess.run(["cmake", "--install", build_dir(), "--prefix", prefix],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(p.returncode, 0, p.stderr)
            installed = os.path.join(prefix, "share", "bash-completion", "completions", "vantrel")
            with open(installed) as f, open(SCRIPT) as source:
                self.assertEqual(f.read(), source.read())


if __name__ == "__main__":
    unittest.main()
