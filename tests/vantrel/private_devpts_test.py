"""A port is busy only when its own device is held: a pseudo-terminal of a
private devpts instance is not the host's terminal of the same number,
however /proc names both (/dev/pts/0)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantrel_env import Bench  # noqa: E402

# A shell that mounts a devpts instance of its own over /dev/pts in a mount
# namespace of its own, then runs the rest of its arguments.
PRIVATE_DEVPTS = ("mount --make-rprivate / && "
                  "mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts && "
                  "mount --bind /dev/pts/ptmx /dev/ptmx && exec \"$@\"")

# Holds /dev/pts/0 of its own instance (its slave in a child, as a terminal
# program's shell would) until its standard input closes.
HOLDER = ("import os, subprocess, sys\n"
          "m, s = os.openpty()\n"
          "child = subprocess.Popen(['sleep', '600'], stdin=s)\n"
          "os.close(s)\n"
          "print(os.readlink(f'/proc/{child.pid}/fd/0'), flush=True)\n"
          "sys.stdin.read()\n"
          "child.kill()\n")


def private(*argv):
    return ["unshare", "-m", "sh", "-c", PRIVATE_DEVPTS, "sh", *argv]


@unittest.skipUnless(shutil.which("unshare") and os.geteuid() == 0,
                     "needs unshare and root for a devpts instance of its own")
class PrivateDevpts(unittest.TestCase):
    def test_the_same_number_in_another_instance_is_no_holder(self):
        if subprocess.run(private("true"), capture_output=True).returncode != 0:
            self.skipTest("no devpts instance of its own here")
        holder = subprocess.Popen(private(sys.executable, "-c", HOLDER), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"/dev/pts/0")
            # A lock folder of its own: the host's /dev/pts/0, which other
            # tests running beside this one may hold, has the same lock name.
            with tempfile.TemporaryDirectory(prefix="devpts-locks-") as locks:
                inside = subprocess.run(
                    private(sys.executable, os.path.abspath(__file__), "--inside"),
                    capture_output=True, timeout=60, env=dict(os.environ, VANTREL_LOCK_DIR=locks))
            self.assertEqual(inside.returncode, 0, inside.stdout + inside.stderr)
        finally:
            holder.stdin.close()
            holder.wait(10)
            holder.stdout.close()


def inside():
    """In a devpts instance of our own: an emulator on its /dev/pts/0, found
    although another instance's /dev/pts/0 is held."""
    with Bench() as b:
        e = b.emulator(1, 1)
        assert e.device == "/dev/pts/0", e.device
        rc, data, err = b.run_one("detect", "COM1")
        assert rc == 0 and data["generation"] == 1, (rc, data, err)
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--inside"]:
        sys.exit(inside())
    unittest.main()
