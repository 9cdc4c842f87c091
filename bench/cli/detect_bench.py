"""Detect benchmark: 16 emulated adapters at assorted rates, one more that
answers 150 ms late, and one silent port, found by `vantrel detect` and, in the same run, by the peer: the probe loop a
script would write with pyserial (port after port, rate after rate, a fixed
read time-out per try).

Usage: detect_bench.py BUILD_DIR [--runs N] [--peer-timeout S]
Exit status 1 when a goal is missed or an adapter is not found.
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

RATES = [115200, 9600, 38400, 57600, 19200, 230400, 460800, 921600, 4800, 2400, 1200, 1382400]
GEN1_RATES = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800}
GOAL_SECONDS = 4.0
# An adapter that starts every answer this late, which the defaults must find.
LATE = (1, 18, 57600, 150)


def adapters():
    """16 (generation, com, baud): both generations, every rate, the slow ones too."""
    out = []
    for i in range(16):
        baud = RATES[(i * 5) % len(RATES)]
        gen = 2 if baud not in GEN1_RATES else 1 + i % 2
        out.append((gen, i + 1, baud))
    return out


class Emulators:
    def __init__(self, build, config):
        self.build, self.config, self.procs, self.devices = build, config, [], {}

    def start(self, gen, com, extra):
        p = subprocess.Popen(
            [os.path.join(self.build, "bin", "vantrel-emulator"), "--generation", str(gen),
             "--com", str(com), *extra],
            env=dict(os.environ, XDG_CONFIG_HOME=self.config), stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(p)
        ready, _, _ = select.select([p.stdout], [], [], 10)
        line = p.stdout.readline().decode().split() if ready else []
        if len(line) != 2:
            raise RuntimeError(f"emulator on COM{com} did not start")
        self.devices[com] = line[1]

    def stop(self):
        for p in self.procs:
            p.send_signal(signal.SIGTERM)
        for p in self.procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
            p.stdout.close()


def time_vantrel(build, config, ports):
    start = time.monotonic()
    p = subprocess.run([os.path.join(build, "bin", "vantrel"), "detect", "--json", *ports],
                       env=dict(os.environ, XDG_CONFIG_HOME=config), capture_output=True,
                       timeout=120)
    return time.monotonic() - start, json.loads(p.stdout or b"[]")


def time_peer(devices, timeout):
    """The peer over `devices` {com: path}; seconds and what it found."""
    import serial  # only the peer needs it

    found = []
    start = time.monotonic()
    for com, device in devices.items():
        hit = None
        for baud in RATES:
            for gen in (1, 2):
                if gen == 1 and baud not in GEN1_RATES:
                    continue
                with serial.Serial(device, baud, timeout=timeout, rtscts=gen == 2) as s:
                    s.reset_input_buffer()
                    s.write(b"ATGDM#" if gen == 1 else b"\xff\x00")
                    answer = s.read(15 if gen == 1 else 16)
                if (gen == 1 and b"GDM:" in answer) or (gen == 2 and answer[:1] == b"\xff"):
                    hit = (gen, com, baud)
                    break
            if hit:
                break
        if hit:
            found.append(hit)
    return time.monotonic() - start, found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--peer-timeout", type=float, default=0.25)
    args = ap.parse_args()
    try:
        import serial  # noqa: F401
        peer = True
    except ImportError:
        print("python3-serial missing: our figures alone", file=sys.stderr)
        peer = False

    config = tempfile.mkdtemp(prefix="vantrel-bench-")
    emus = Emulators(args.build, config)
    ok = True
    try:
        expected = adapters()
        for gen, com, baud in expected:
            emus.start(gen, com, ["--only-baud", str(baud)])
        emus.start(1, 17, ["--silent"])
        late_gen, late_com, late_baud, late_ms = LATE
        emus.start(late_gen, late_com, ["--only-baud", str(late_baud), "--slow", str(late_ms)])
        expected.append((late_gen, late_com, late_baud))
        ports = [f"COM{com}" for _, com, _ in expected]

        times = []
        for _ in range(args.runs):
            seconds, found = time_vantrel(args.build, config, ports)
            times.append(seconds)
            got = sorted((d["generation"], int(d["port"][3:]), d["baud"]) for d in found
                         if d.get("status", "ok") == "ok")
            if got != sorted(expected):
                print(f"vantrel found {got}, not {sorted(expected)}", file=sys.stderr)
                ok = False
        silent = [time_vantrel(args.build, config, ["COM17"])[0] for _ in range(args.runs)]
        ours16, ours_silent = statistics.median(times), statistics.median(silent)

        rates = ", ".join(f"{b}" for _, _, b in expected[:16])
        print(f"16 adapters at {rates} baud, and one at {late_baud} that answers {late_ms} ms "
              f"late; medians of {args.runs} runs")
        print(f"{'':28}{'vantrel':>10}{'peer':>10}   goal")
        if peer:
            peer16, peer_found = time_peer({c: emus.devices[c] for _, c, _ in expected},
                                           args.peer_timeout)
            peer_silent, _ = time_peer({17: emus.devices[17]}, args.peer_timeout)
            if sorted(peer_found) != sorted(expected):
                print(f"the peer found {sorted(peer_found)}", file=sys.stderr)
        else:
            peer16 = peer_silent = float("nan")
        print(f"{'detect 16 + the late one (s)':28}{ours16:10.2f}{peer16:10.2f}   < {GOAL_SECONDS:g}")
        print(f"{'one silent port (s)':28}{ours_silent:10.2f}{peer_silent:10.2f}   < {GOAL_SECONDS:g}")
        if peer:
            print(f"(peer: pyserial, one port after another, {args.peer_timeout:g} s read "
                  "time-out per try)")
        for name, seconds in (("16 adapters and the late one", ours16),
                              ("silent port", ours_silent)):
            if seconds >= GOAL_SECONDS:
                print(f"goal missed: {name} took {seconds:.2f} s", file=sys.stderr)
                ok = False
    finally:
        emus.stop()
        shutil.rmtree(config, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
