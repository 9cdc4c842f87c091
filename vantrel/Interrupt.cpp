#include "vantrel/Interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "comm/port.h"

namespace vantrel {

namespace {

std::atomic<bool> interrupted{false};

// The signals are taken by a thread of their own (sigwait), not by a
// handler, so that the second one can close every port through the port
// layer, which puts each line back as found.
void WatchSignals(sigset_t set) {
  for (int count = 0;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (++count == 1) {
      interrupted = true;
      static const char note[] = "vantrel: interrupted; finishing the exchange in flight\n";
      (void)!::write(STDERR_FILENO, note, sizeof note - 1);
      continue;
    }
    comm::ReleaseAllPorts();
    _exit(kInterruptedExit);
  }
}

}  // namespace

void InstallInterruptHandlers() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  // Blocked here, before any other thread starts, so every thread inherits it.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WatchSignals, set).detach();
  // A closed stdout is told by the write's error, not by a silent death.
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return interrupted.load(); }

}  // namespace vantrel
