"""./run as a user meets it. With every package present and no apt-get or sudo
on the PATH it runs no package tool and opens the program's window, against
an emulated adapter of its own; two at once both open theirs. With a package
missing and no way to install it, it names the apt-get line and exits non-zero.

The PATH holds symbolic links to just the tools ./run calls, and ./run takes
ctest's build folder (VANTREL_BUILD_DIR), which is built already."""

import atexit
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from atrelle_e2e import TITLE  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RUN = os.path.join(REPO, "run")
# What ./run and scripts/packages.sh call; cmake finds ninja and the
# compilers by the paths it configured.
RUN_TOOLS = ("bash", "dirname", "dpkg-query", "id", "mkdir", "flock", "cmake", "ninja", "nproc",
             "mktemp", "rm", "sleep")
UNPRIVILEGED = [shutil.which("setpriv") or "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def run_packages():
    out = subprocess.run(["bash", "-c", 'source scripts/packages.sh; '
                          'printf "%s\\n" "${VANTREL_RUN_PACKAGES[@]}"'],
                         cwd=REPO, capture_output=True, text=True, check=True).stdout
    return out.split()


def tool_path(folder, fakes=None):
    """A folder of links to RUN_TOOLS (less those in `fakes`, which are
    written as the scripts given) for PATH."""
    os.makedirs(folder, exist_ok=True)
    fakes = fakes or {}
    for tool in RUN_TOOLS:
        if tool in fakes:
            continue
        where = shutil.which(tool)
        if where is None:
            raise RuntimeError(f"{tool} is not installed")
        os.symlink(where, os.path.join(folder, tool))
    for tool, script in fakes.items():
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, 0o755)
    return folder


def visible_windows(x, title):
    out = x.xdotool("search", "--onlyvisible", "--name", harness._ere_exact(title), check=False)
    return out.split()


def all_present_opens_windows(x):
    path = tool_path(x.new_dir("bin"))
    for tool in ("apt-get", "apt", "sudo"):
        assert shutil.which(tool, path=path) is None, tool
    # Two at once: one build folder under a lock, a private folder each.
    runs = [x.start([RUN, "atrelle"], env={"PATH": path}) for _ in range(2)]
    def both_open():
        for r in runs:
            r._check_alive("its window")
        return len(visible_windows(x, TITLE)) == 2

    harness.wait_until(both_open, 30, "two Atrelle windows")
    x.screenshot("two_runs")
    links = set()
    for r in runs:
        out = r.output()
        assert "Missing packages" not in out and "apt-get" not in out, out
        m = re.search(r"Emulated adapter \(generation 1\): (\S+) (/dev/pts/\d+)", out)
        assert m, out
        link, device = m.groups()
        assert os.path.realpath(link) == device, (link, os.path.realpath(link), device)
        links.add(link)
    assert len(links) == 2, f"both runs use the same port folder: {links}"
    # Closing a window ends its program (which took ./run's place), and its
    # emulator and folder go right after.
    for window in visible_windows(x, TITLE):
        harness._send_wm_delete(x.display, int(window))
    for r in runs:
        assert r.wait_exit(10) == 0, r.output()
    harness.wait_until(lambda: not any(os.path.lexists(link) for link in links), 10,
                       "the emulators' links removed")


FAKE_DPKG_QUERY = """#!/bin/sh
# The real answer, with qt6-base-dev not installed.
{real} "$@" | {sed} -e 's/^qt6-base-dev .*/qt6-base-dev not-installed/'
"""
FAILING = """#!/bin/sh
echo "$0 $*" >> {calls}
echo "$0: a password is required" >&2
exit 1
"""


def missing_package_says_what_to_install(x):
    calls = os.path.join(x.new_dir("calls"), "calls")
    fake_query = FAKE_DPKG_QUERY.format(real=shutil.which("dpkg-query"), sed=shutil.which("sed"))
    failing = FAILING.format(calls=calls)
    cases = [("apt-get and sudo fail", [], {"dpkg-query": fake_query, "apt-get": failing,
                                             "sudo": failing})]
    can_drop = os.geteuid() == 0 and shutil.which("setpriv") and subprocess.run(
        UNPRIVILEGED + ["test", "-x", RUN]).returncode == 0
    if can_drop:
        cases.append(("not root, no sudo", UNPRIVILEGED, {"dpkg-query": fake_query}))
    for n, (case, prefix, fakes) in enumerate(cases):
        # Outside the session's private folder, so that nobody may use it.
        folder = tempfile.mkdtemp(prefix="run-tools-")
        atexit.register(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        path = tool_path(os.path.join(folder, "bin"), fakes)
        app = x.start(prefix + [RUN, "atrelle"], env={"PATH": path})
        code = app.wait_exit(20)
        out = app.output()
        assert code != 0, f"{case}: exit code 0\n{out}"
        assert "sudo apt-get install --no-install-recommends qt6-base-dev\n" in out, f"{case}:\n{out}"
        assert not visible_windows(x, TITLE), f"{case}: a window opened"
    if not can_drop:
        print("note: not root or no setpriv: the unprivileged case did not run")


def run_vantrel_reaches_both_emulators(x):
    """./run vantrel ARGS: vantrel against a first-generation adapter on COM1
    and a second-generation one on COM2 of its own, its exit status and a
    standard output of its own (the emulators' lines go to stderr)."""
    path = tool_path(x.new_dir("vantrel-bin"))
    env = dict(x.env(), PATH=path, XDG_CONFIG_HOME=x.new_dir("vantrel-config"))
    env.pop("DISPLAY")  # the tool needs none
    r = subprocess.run([RUN, "vantrel", "detect", "COM1", "COM2", "--json"], env=env,
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stdout + r.stderr
    found = {p["port"]: p["generation"] for p in json.loads(r.stdout)}
    assert found == {"COM1": 1, "COM2": 2}, r.stdout
    assert "Emulated adapter (generation 2)" in r.stderr, r.stderr
    # vantrel's own status comes back: COM9 is none of the emulated adapters.
    r = subprocess.run([RUN, "vantrel", "read", "COM9"], env=env, capture_output=True,
                       text=True, timeout=60)
    assert r.returncode == 3, r.stdout + r.stderr
    assert not os.listdir(os.path.join(env["XDG_CONFIG_HOME"])), "./run used the caller's folder"


def main():
    harness.require_tools()
    query = subprocess.run(["bash", "-c", 'source scripts/packages.sh; missing_packages "$@"',
                            "-", *run_packages()], cwd=REPO, capture_output=True, text=True)
    if query.returncode != 0 or query.stdout.strip():
        print(f"skipped: packages missing here: {query.stdout.split()}", file=sys.stderr)
        sys.exit(77)
    with harness.XSession("run_script") as x:
        all_present_opens_windows(x)
        missing_package_says_what_to_install(x)
        run_vantrel_reaches_both_emulators(x)


if __name__ == "__main__":
    main()
