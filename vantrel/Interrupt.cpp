#include "Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "SavedLine.h"

namespace vantrel {

namespace {

std::atomic<int> signals{0};

void OnSignal(int) {
  if (signals.fetch_add(1) == 0) {
    static const char note[] = "vantrel: interrupted; finishing the exchange in flight\n";
    (void)!::write(STDERR_FILENO, note, sizeof note - 1);
    return;
  }
  SavedLine::RestoreAllNow();
  _exit(kInterruptedExit);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  // A closed stdout is told by the write's error, not by a silent death.
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return signals.load() > 0; }

}  // namespace vantrel
