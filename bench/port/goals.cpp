// Timed goals of the port layer, measured on a real pseudo-terminal:
// - a reader blocked in WaitForInput wakes on CancelWait within 10 ms;
// - a reader of an unplugged device (pty master closed) looping on
//   WaitForInput/Read for 1 s uses under 5 % of a CPU.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "comm/port.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns the master descriptor, with -1 meaning nothing to close; slave is usable only after Open
// returns true.
struct Pty {
  int master = -1;
  std::string slave;
  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    slave = ptsname(master);
    return true;
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
};

// Counts only the calling thread's CPU time, so time spent blocked adds nothing and both readings
// must come from the thread being measured.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool CancelWakeLatency(int samples) {
  Pty pty;
  comm::Port port;
  if (!pty.Open() || !port.Open(pty.slave)) return false;
  std::vector<double> wakeMs;
  for (int i = 0; i < samples; ++i) {
    std::atomic<Clock::time_point> woke{};
    std::thread reader([&] {
      port.WaitForInput(1, 512);
      woke = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let it block
    // Stamped before the call, so the cost of CancelWait itself is part of the sample.
    Clock::time_point cancelled = Clock::now();
    port.CancelWait();
    // Joining first guarantees that woke has been set before it is read below.
    reader.join();
    wakeMs.push_back(std::chrono::duration<double, std::milli>(woke.load() - cancelled).count());
  }
  std::sort(wakeMs.begin(), wakeMs.end());
  // Needs at least one sample; with 200 the median is element 100 of the sorted times. The goal is
  // judged on the slowest wake-up, not on this median.
  double p50 = wakeMs[wakeMs.size() / 2], max = wakeMs.back();
  bool ok = max < 10.0;
  std::printf("CancelWait wake-up: median %.3f ms, max %.3f ms over %d (goal < 10 ms): %s\n", p50,
              max, samples, ok ? "met" : "MISSED");
  return ok;
}

bool GoneReaderCpu() {
  Pty pty;
  comm::Port port;
  if (!pty.Open() || !port.Open(pty.slave)) return false;
  close(pty.master);  // unplugged
  // Keeps the destructor from closing the same descriptor number a second time.
  pty.master = -1;
  double cpu = 0;
  long turns = 0;
  bool gone = false;
  std::thread reader([&] {
    double start = ThreadCpuSeconds();
    auto until = Clock::now() + std::chrono::seconds(1);
    char buffer[512];
    size_t got;
    while (Clock::now() < until) {
      // If both calls returned at once on the dead device, this loop would spin and use nearly a
      // whole CPU.
      port.WaitForInput(1, sizeof buffer);
      port.Read(buffer, sizeof buffer, got);
      ++turns;
    }
    cpu = ThreadCpuSeconds() - start;
    gone = port.Gone();
  });
  reader.join();
  // 0.05 s of CPU in a 1 s run is the 5 % limit; gone must hold too, so a cheap loop that missed
  // the unplugging fails.
  bool ok = cpu < 0.05 && gone;
  std::printf("unplugged reader: %.2f %% CPU over 1 s, %ld turns, Gone() %s (goal < 5 %%): %s\n",
              cpu * 100, turns, gone ? "true" : "false", ok ? "met" : "MISSED");
  return ok;
}

}  // namespace

int main() {
  bool ok = CancelWakeLatency(200);
  // The call stands left of && so the second goal is measured even when the first was missed.
  ok = GoneReaderCpu() && ok;
  return ok ? 0 : 1;
}
