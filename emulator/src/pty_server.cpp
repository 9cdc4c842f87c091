#include "emulator/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "host_baud.h"

namespace emulator {
namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::string Printable(std::string_view bytes, int generation) {
  std::string text;
  char hex[8];
  for (unsigned char c : bytes) {
    if (generation == 2) {
      std::snprintf(hex, sizeof hex, text.empty() ? "%02X" : " %02X", c);
      text += hex;
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c < 0x20 || c >= 0x7F || c == '\\') {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

PtyServer::~PtyServer() {
  if (watch_ >= 0) ::close(watch_);
  if (keeper_ >= 0) ::close(keeper_);
  if (master_ >= 0) ::close(master_);
}

bool PtyServer::Open(std::string& error) {
  auto fail = [&](const char* what) {
    const int err = errno;
    error = std::string(what) + ": " + std::strerror(err);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    errno = err;
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("unlockpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  device_ = name;
  // Raw from the start, so a host that sets no line mode still gets the
  // bytes unchanged (no echo, no CR/LF translation).
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return fail("open slave");
  termios tio;
  if (::tcgetattr(slave, &tio) != 0) {
    ::close(slave);
    return fail("tcgetattr");
  }
  ::cfmakeraw(&tio);
  cfsetspeed(&tio, B115200);
  if (::tcsetattr(slave, TCSANOW, &tio) != 0) {
    ::close(slave);
    return fail("tcsetattr");
  }
  // A host that dies holding the port leaves the slave exclusive (TIOCEXCL),
  // and only root could open it again. Keeping a slave descriptor of our own
  // lets us clear the flag; since the master then sees no hang-up, inotify
  // tells when a host closes it. Without inotify, the hang-up alone.
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 && ::inotify_add_watch(watch_, name, IN_CLOSE) >= 0) {
    keeper_ = slave;
  } else {
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
    ::close(slave);
  }
  return true;
}

void PtyServer::DrainEvents() {
  alignas(inotify_event) char buffer[4096];
  while (::read(watch_, buffer, sizeof buffer) > 0) {
  }
}

bool PtyServer::HostsLeft() {
  // inotify merges repeated opens, so counting its events would lie. Ask the
  // kernel instead: with our descriptor closed, the master sees a hang-up
  // exactly when nobody else holds the slave.
  DrainEvents();
  int exclusive = 0;
  ::ioctl(keeper_, TIOCGEXCL, &exclusive);
  ::ioctl(keeper_, TIOCNXCL);  // or we could not open it again
  ::close(keeper_);
  pollfd master = {master_, 0, 0};
  ::poll(&master, 1, 0);
  const bool left = master.revents & POLLHUP;
  keeper_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (keeper_ < 0) {
    // A host got in between and holds it exclusively: from now on the
    // master's hang-up tells when hosts leave.
    ::close(watch_);
    watch_ = -1;
    return false;
  }
  if (!left && exclusive) ::ioctl(keeper_, TIOCEXCL);
  if (left) ::tcflush(keeper_, TCIFLUSH);  // replies nobody read
  // Our own close and open are no news.
  DrainEvents();
  return left;
}

int PtyServer::Serve(Adapter& adapter, int signalFd, const Log& log, const Wire& received) {
  ReplyQueue out;
  bool hostPresent = false, idle = false;
  auto say = [&](const std::string& line) {
    if (log) log(line);
  };
  for (;;) {
    const int64_t now = NowMs();
    pollfd fds[3] = {{signalFd, POLLIN, 0}, {master_, POLLIN, 0}, {watch_, POLLIN, 0}};
    int timeout = -1;
    if (!out.empty()) {
      if (out.front().dueMs > now)
        timeout = static_cast<int>(std::min<int64_t>(out.front().dueMs - now, INT_MAX));
      else
        fds[1].events |= POLLOUT;
    }
    if (idle) timeout = kIdleLookMs;
    if (::poll(fds, idle ? 1 : 3, timeout) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info;
      if (::read(signalFd, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGUSR1) return 0;
        adapter.Restart();
        say("restart");
      }
    }
    if (idle) {
      idle = false;  // look at the master again
      continue;
    }
    auto endSession = [&] {
      if (!hostPresent) return;
      // A new opener starts afresh; the settings stay.
      hostPresent = false;
      out.clear();
      adapter.EndSession();
      say("host closed the port");
    };
    const short events = fds[1].revents;
    if (events & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    if (events & POLLIN) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        hostPresent = true;
        const std::string_view bytes(buffer, n);
        if (received) received(bytes);
        if (adapter.quirks().onlyBaud > 0) adapter.SetHostBaudRate(HostBaudRate(master_));
        if (!adapter.quirks().silent) say("< " + Printable(bytes, adapter.Generation()));
        adapter.FeedInto(out, bytes, NowMs());
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        idle = true;  // EIO: the host has gone
      }
    } else if (events & (POLLHUP | POLLERR)) {
      idle = true;
    }
    // After the master's bytes, so a leaving host's last request is its own.
    if ((fds[2].revents & POLLIN) && HostsLeft()) endSession();
    if (idle) endSession();
    const int64_t sendTime = NowMs();
    while (!out.empty() && out.front().dueMs <= sendTime) {
      std::string& bytes = out.front().bytes;
      const ssize_t w = ::write(master_, bytes.data(), bytes.size());
      if (w < 0) {
        if (errno != EAGAIN && errno != EINTR) out.clear();  // nobody to hear it
        break;
      }
      say("> " + Printable(std::string_view(bytes).substr(0, w), adapter.Generation()));
      bytes.erase(0, w);
      if (bytes.empty()) out.pop_front();
    }
  }
}

}  // namespace emulator
