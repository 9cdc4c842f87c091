"""pyserial as a reader for the port benchmark, in its usual idiom."""
import sys
import time

import serial


def main():
    tty, mode, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    latency = mode == "latency"
    port = serial.Serial(tty, 115200, timeout=None)
    out = sys.stdout.buffer
    out.write(b"ready\n")
    out.flush()
    seen = reads = 0
    while seen < count:
        data = port.read(port.in_waiting or 1)
        now = time.monotonic_ns()
        seen += len(data)
        reads += 1
        if latency:
            out.write(b"%d\n" % now)
            out.flush()
    if not latency:
        out.write(b"%d %d\n" % (now, reads))
        out.flush()


if __name__ == "__main__":
    main()
