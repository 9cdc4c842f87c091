"""vantrel on a fleet, next to the probe loop a script would write with
pyserial, in one run. Four figures against their goals:

  silent port   `vantrel detect` of one silent port at the default patience
                (while an adapter that answers 150 ms late is still found):
                at most 2.0 s
  remembered    `vantrel read` of a second-generation adapter at 1382400
                baud whose rate was remembered from an earlier run: at most
                0.15 s
  64 / 4        `vantrel detect` over 64 adapters at assorted rates against
                4 of them, no rate remembered: at most 1.5 times
  CPU           CPU time of `vantrel detect` on a silent port against the
                pyserial script's on the same port, each a whole process: no
                more (the loop's own share of the script is shown beside it)

Our runs and the peer's alternate; each figure is a median.

Usage: detect_bench.py BUILD_DIR [--runs N]
Exit status 1 when a goal is missed or an adapter is not found.
"""

import argparse
import json
import os
import resource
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
PEER_TIMEOUT = 0.15  # the pyserial loop's read time-out per try, as our default patience
FLEET, FEW = 64, 4
SILENT, LATE, REMEMBERED = 100, 101, 102
GOALS = {"silent": 2.0, "remembered": 0.15, "ratio": 1.5}


def fleet():
    """(generation, com, baud) for FLEET adapters: both generations, every rate."""
    out = []
    for i in range(FLEET):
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


class Vantrel:
    def __init__(self, build, config):
        self.binary = os.path.join(build, "bin", "vantrel")
        self.env = dict(os.environ, XDG_CONFIG_HOME=config)
        self.rates = os.path.join(config, "vantrel", "adapter-rates")

    def forget(self):
        if os.path.exists(self.rates):
            os.unlink(self.rates)

    def run(self, *args):
        """Seconds, CPU seconds and the JSON output of one run."""
        start = time.monotonic()
        p = subprocess.Popen([self.binary, *args, "--json"], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = p.stdout.read()
        _, _, usage = os.wait4(p.pid, 0)
        seconds = time.monotonic() - start
        p.stdout.close()
        p.returncode = 0
        return seconds, usage.ru_utime + usage.ru_stime, json.loads(out or b"[]")


def peer_probe(device):
    """The pyserial loop on one port: rate after rate, each generation's probe
    with a fixed read time-out. Seconds, CPU seconds, (generation, baud)."""
    import serial  # only the peer needs it

    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.monotonic()
    hit = None
    for baud in RATES:
        for gen in (2, 1):
            if gen == 1 and baud not in GEN1_RATES:
                continue
            with serial.Serial(device, baud, timeout=PEER_TIMEOUT, rtscts=gen == 2) as s:
                s.reset_input_buffer()
                s.write(b"ATGDM#" if gen == 1 else b"\xff\x00")
                answer = s.read(15 if gen == 1 else 16)
            if (gen == 1 and b"GDM:" in answer) or (gen == 2 and answer[:1] == b"\xff"):
                hit = (gen, baud)
                break
        if hit:
            break
    after = resource.getrusage(resource.RUSAGE_SELF)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return time.monotonic() - start, cpu, hit


def peer_script(device):
    """peer_probe as a script of its own, as a user runs it: seconds, the
    whole process's CPU seconds, the loop's share."""
    start = time.monotonic()
    p = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--peer-probe", device],
                         stdout=subprocess.PIPE)
    out = p.stdout.read()
    _, _, usage = os.wait4(p.pid, 0)
    p.stdout.close()
    p.returncode = 0
    loop_cpu = json.loads(out)["cpu"]
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, loop_cpu


def peer_read(device):
    """The pyserial script that knows the rate: device information and the
    five groups. Seconds."""
    import serial

    start = time.monotonic()
    with serial.Serial(device, 1382400, timeout=PEER_TIMEOUT, rtscts=True) as s:
        for request in (b"\xff\x00", b"\x02\x00", b"\x05\x00", b"\x08\x00", b"\x0b\x00",
                        b"\x15\x00"):
            s.reset_input_buffer()
            s.write(request)
            head = s.read(2)
            if len(head) == 2:
                s.read(head[1])
    return time.monotonic() - start


def found(data):
    return sorted((d["generation"], int(d["port"][3:]), d["baud"]) for d in data
                  if d.get("status") == "ok")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--peer-probe":
        seconds, cpu, hit = peer_probe(sys.argv[2])
        print(json.dumps({"seconds": seconds, "cpu": cpu, "hit": hit}))
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    try:
        import serial  # noqa: F401
        peer = True
    except ImportError:
        print("python3-serial missing: our figures alone", file=sys.stderr)
        peer = False

    config = tempfile.mkdtemp(prefix="vantrel-bench-")
    emus = Emulators(args.build, config)
    vantrel = Vantrel(args.build, config)
    ok = True
    nan = float("nan")
    try:
        adapters = fleet()
        for gen, com, baud in adapters:
            emus.start(gen, com, ["--only-baud", str(baud)])
        emus.start(1, SILENT, ["--silent"])
        emus.start(1, LATE, ["--only-baud", "57600", "--slow", "150"])
        emus.start(2, REMEMBERED, ["--only-baud", "1382400"])
        few = adapters[:FEW]
        ports = lambda chosen: [f"COM{com}" for _, com, _ in chosen]  # noqa: E731

        silent, silent_cpu, peer_silent, peer_cpu, peer_loop_cpu = [], [], [], [], []
        remembered, peer_remembered = [], []
        many, some = [], []
        vantrel.forget()
        vantrel.run("read", f"COM{REMEMBERED}")  # remembered from here on
        for _ in range(args.runs):
            # The silent port, with the late adapter beside it: a patience
            # that misses it would make the silent figure worthless.
            vantrel.forget()
            seconds, cpu, data = vantrel.run("detect", f"COM{SILENT}", f"COM{LATE}")
            if found(data) != [(1, LATE, 57600)]:
                print(f"the late adapter was not found: {data}", file=sys.stderr)
                ok = False
            seconds, cpu, _ = vantrel.run("detect", f"COM{SILENT}")
            silent.append(seconds)
            silent_cpu.append(cpu)
            if peer:
                seconds, cpu, loop_cpu = peer_script(emus.devices[SILENT])
                peer_silent.append(seconds)
                peer_cpu.append(cpu)
                peer_loop_cpu.append(loop_cpu)
            vantrel.run("read", f"COM{REMEMBERED}")  # rates kept again after forget()
            seconds, _, data = vantrel.run("read", f"COM{REMEMBERED}")
            remembered.append(seconds)
            if [d["status"] for d in data] != ["ok"]:
                print(f"the remembered adapter was not read: {data}", file=sys.stderr)
                ok = False
            if peer:
                peer_remembered.append(peer_read(emus.devices[REMEMBERED]))
            for chosen, times in ((adapters, many), (few, some)):
                vantrel.forget()
                seconds, _, data = vantrel.run("detect", *ports(chosen))
                times.append(seconds)
                if found(data) != sorted(chosen):
                    print(f"detect of {len(chosen)} found {found(data)}", file=sys.stderr)
                    ok = False
        # The peer goes port after port: its fleet figure, from 4 and 8.
        peer_ratio = nan
        if peer:
            peer_few = sum(peer_probe(emus.devices[com])[0] for _, com, _ in few)
            peer_eight = peer_few + sum(peer_probe(emus.devices[com])[0]
                                        for _, com, _ in adapters[FEW:2 * FEW])
            peer_ratio = peer_eight / peer_few

        med = statistics.median
        figures = [
            ("silent port (s)", med(silent), med(peer_silent) if peer else nan,
             f"<= {GOALS['silent']:g}", med(silent) <= GOALS["silent"]),
            ("remembered read (s)", med(remembered), med(peer_remembered) if peer else nan,
             f"<= {GOALS['remembered']:g}", med(remembered) <= GOALS["remembered"]),
            (f"detect {FLEET} / {FEW} (ratio)", med(many) / med(some), peer_ratio,
             f"<= {GOALS['ratio']:g}", med(many) / med(some) <= GOALS["ratio"]),
            ("CPU, silent port (ms)", 1000 * med(silent_cpu),
             1000 * med(peer_cpu) if peer else nan, "<= peer",
             not peer or med(silent_cpu) <= med(peer_cpu)),
        ]
        print(f"vantrel against a pyserial loop ({PEER_TIMEOUT:g} s read time-out per try); "
              f"medians of {args.runs} runs, ours and the peer's taking turns")
        print(f"{'':26}{'vantrel':>10}{'peer':>10}   goal")
        for name, ours, theirs, goal, met in figures:
            print(f"{name:26}{ours:10.3f}{theirs:10.3f}   {goal}{'' if met else '  MISSED'}")
            ok = ok and met
        print(f"(detect {FLEET}: {med(many):.2f} s, {FEW}: {med(some):.2f} s; the peer's ratio is "
              f"8 ports against 4, one after another)")
        if peer:
            print(f"(the peer's CPU is its whole script; its probe loop alone: "
                  f"{1000 * med(peer_loop_cpu):.1f} ms)")
    finally:
        emus.stop()
        shutil.rmtree(config, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
