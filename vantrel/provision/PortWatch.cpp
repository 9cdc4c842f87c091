#include "vantrel/provision/PortWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace vantrel {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;

}  // namespace

PortWatch::PortWatch(comm::DeviceRoots roots) : roots_(std::move(roots)) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  WatchFolders();
  known_ = comm::ListComPorts(roots_);
  present_ = known_;
}

PortWatch::~PortWatch() {
  if (inotify_ >= 0) ::close(inotify_);
}

// The ports folder may be made only when the first emulator starts; the
// config folder is watched for it, and it is added when it appears.
void PortWatch::WatchFolders() {
  if (inotify_ < 0) return;
  ::inotify_add_watch(inotify_, roots_.dev.c_str(), kEvents);
  ::inotify_add_watch(inotify_, roots_.config.c_str(), IN_CREATE | IN_MOVED_TO);
  if (portsWatch_ < 0)
    portsWatch_ = ::inotify_add_watch(inotify_, (roots_.config + "/ports").c_str(), kEvents);
}

std::vector<comm::ComPort> PortWatch::Changes() {
  std::vector<comm::ComPort> now = comm::ListComPorts(roots_);
  std::vector<comm::ComPort> fresh;
  for (size_t i = 0; i < now.size(); ++i) {
    const comm::ComPort& p = now[i];
    // A device under two names (a stale link revived by a reused pty) is one adapter.
    const bool named = std::any_of(now.begin(), now.begin() + static_cast<long>(i),
                                   [&p](const comm::ComPort& o) { return o.device == p.device; });
    if (!named && std::find(known_.begin(), known_.end(), p) == known_.end()) fresh.push_back(p);
  }
  known_ = std::move(now);
  return fresh;
}

std::vector<comm::ComPort> PortWatch::Wait(int timeoutMs, int wakeFd) {
  // Without inotify (a full instance table) the look-up at each time-out
  // still finds the ports, only later.
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    alignas(inotify_event) char buf[4096];
    while (::read(inotify_, buf, sizeof buf) > 0) {
    }
    if (portsWatch_ < 0) WatchFolders();
  }
  return Changes();
}

}  // namespace vantrel
