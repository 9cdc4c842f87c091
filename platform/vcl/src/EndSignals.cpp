#include "EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace vcl::detail {
namespace {

int writeEnd = -1;
int readEnd = -1;

// Async-signal-safe: one write, errno kept for the code it interrupted.
void OnEndSignal(int signo) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signo);
  (void)!write(writeEnd, &number, 1);  // a full pipe already says it
  errno = saved;
}

}  // namespace

int InstallEndSignals() {
  if (readEnd >= 0) return readEnd;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  readEnd = fds[0];
  writeEnd = fds[1];
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old = {};
    if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // no call elsewhere fails with EINTR for it
    sigaction(signo, &action, nullptr);
  }
  return readEnd;
}

int TakeEndSignal(int fd) {
  unsigned char number = 0;
  return fd >= 0 && read(fd, &number, 1) == 1 ? number : 0;
}

}  // namespace vcl::detail
