// The termios device behind a Port.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "comm/testing/backend.h"
#include "comm/testing/os.h"
#include "holders.h"
#include "list_dir.h"
#include "quirks.h"
#include "termios2.h"
#include "trace.h"
#include "uucp_lock.h"

namespace comm {

namespace {

// Longest pause between two looks at a device that went away.
constexpr int kGoneBackoffMaxMs = 100;

class TermiosBackend final : public Backend {
 public:
  TermiosBackend(std::string path, int fd, int wakeFd, bool pseudoTerminal,
                 const detail::FoundLine& found, detail::UucpLock lock)
      : path_(std::move(path)),
        fd_(fd),
        wakeFd_(wakeFd),
        pseudoTerminal_(pseudoTerminal),
        found_(found),
        lock_(std::move(lock)) {}
  ~TermiosBackend() override { Close(); }

  // Puts back what the open changed, so the next user (stty, another
  // program, the same one as another user) finds the port as we did.
  void Close() override {
    if (fd_ < 0) return;
    Os& os = CurrentOs();
    // Explicitly, not left to HUPCL: the driver may have it off.
    const Status dtr = SetDtr(false);
    const Status line = detail::RestoreLine(fd_, found_);
    const bool shared = os.Ioctl(fd_, TIOCNXCL, nullptr) == 0;
    // The lock file goes first: once the descriptor is closed a new
    // pseudo-terminal may get the same number, and its opener must not find
    // our lock file still there.
    const bool locked = lock_.held();
    lock_.Release();
    os.Close(fd_);  // also drops the flock
    os.Close(wakeFd_);
    fd_ = wakeFd_ = -1;
    detail::Trace(path_ + " put back: DTR off " + detail::TraceText(dtr) + ", line as found " +
                  detail::TraceText(line) + ", exclusive claim " +
                  (shared ? "given up" : "not given up") + (locked ? ", lock released" : ""));
  }

  Status Configure(const LineSettings& settings) override {
    return Noted(detail::WriteLine(fd_, settings, pseudoTerminal_));
  }

  Status ReadSettings(LineSettings& settings) const override {
    return Noted(detail::ReadLine(fd_, settings));
  }

  Status SetDtr(bool on) override {
    int bits = TIOCM_DTR;
    if (CurrentOs().Ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return Status::Ok();
    int err = errno;
    if (detail::NoModemLines(err)) return Status::Ok();
    return Fail(err);
  }

  Status BytesWaiting(size_t& count) const override {
    int n = 0;
    if (CurrentOs().Ioctl(fd_, FIONREAD, &n) != 0) return Fail(errno);
    count = static_cast<size_t>(std::max(n, 0));
    return Status::Ok();
  }

  Status Purge(Queue queue) override {
    int which = queue == Queue::Input ? TCIFLUSH : queue == Queue::Output ? TCOFLUSH : TCIOFLUSH;
    if (CurrentOs().Tcflush(fd_, which) != 0) return Fail(errno);
    return Status::Ok();
  }

  Status Read(void* buffer, size_t size, size_t& got) override {
    got = 0;
    if (size == 0) return Status::Ok();
    for (;;) {
      ssize_t n = CurrentOs().Read(fd_, buffer, size);
      if (n > 0) {
        got = static_cast<size_t>(n);
        return Status::Ok();
      }
      if (n == 0) return HungUp() ? Fail(EIO) : Status::Ok();  // VMIN = VTIME = 0: nothing yet
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return Status::Ok();
      return Fail(errno);
    }
  }

  Status Write(const void* data, size_t size, int deadlineMs, size_t& written) override {
    written = 0;
    Os& os = CurrentOs();
    auto deadline = os.Now() + std::chrono::milliseconds(std::max(deadlineMs, 0));
    const char* bytes = static_cast<const char*>(data);
    while (written < size) {
      ssize_t n = os.Write(fd_, bytes + written, size - written);
      if (n > 0) {
        written += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return Fail(errno);
      // The output queue is full (or the peer holds CTS): wait for room.
      for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - os.Now()).count();
        if (left <= 0) return Status::Ok();
        pollfd out{fd_, POLLOUT, 0};
        int r = os.Poll(&out, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Fail(errno);
        break;  // room, a hang-up (the next write says which), or time is up
      }
    }
    return Status::Ok();
  }

  WaitResult WaitForInput(int quietMs, size_t count) override {
    if (gone_.load()) return BackOff();
    Os& os = CurrentOs();
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
      fds[0].revents = fds[1].revents = 0;
      int r = os.Poll(fds, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return WaitResult::Failed;
      if (fds[1].revents & POLLIN) return Cancelled();
      if (fds[0].revents & POLLNVAL) return WaitResult::Failed;
      if (fds[0].revents & (POLLHUP | POLLERR)) {
        // Hand over what is still queued before reporting the loss.
        size_t queued = 0;
        if ((fds[0].revents & POLLIN) && BytesWaiting(queued) && queued > 0)
          return WaitResult::Ready;
        gone_.store(true);
        return WaitResult::Gone;
      }
      if (fds[0].revents & POLLIN) break;
    }
    if (quietMs <= 0) return WaitResult::Ready;
    return AwaitQuiet(quietMs, count);
  }

  bool WaitReadable(int ms) override {
    if (gone_.load()) return BackOff() == WaitResult::Gone;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const auto deadline = CurrentOs().Now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - CurrentOs().Now()).count();
      fds[0].revents = fds[1].revents = 0;
      const int r =
          CurrentOs().Poll(fds, 2, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      if (fds[1].revents & POLLIN) {
        Cancelled();
        return false;
      }
      return true;
    }
  }

  void CancelWait() override {
    if (wakeFd_ >= 0) eventfd_write(wakeFd_, 1);
  }

  bool Gone() const override { return gone_.load(); }

  bool Pause(int ms) override {
    pollfd wake{wakeFd_, POLLIN, 0};
    if (CurrentOs().Poll(&wake, 1, ms) > 0) {
      Cancelled();
      return false;
    }
    return true;
  }

 private:
  // Bytes are queued; waits until `quietMs` pass without more, or `count`
  // are queued. POLLIN would fire at once with bytes queued, so the queue is
  // sampled each quiet period instead.
  WaitResult AwaitQuiet(int quietMs, size_t count) {
    size_t seen = 0;
    if (!BytesWaiting(seen)) return gone_.load() ? WaitResult::Gone : WaitResult::Failed;
    for (;;) {
      if (seen >= count) return WaitResult::Ready;
      pollfd wake{wakeFd_, POLLIN, 0};
      int r = CurrentOs().Poll(&wake, 1, quietMs);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return WaitResult::Failed;
      if (r > 0) return Cancelled();
      size_t now = 0;
      if (!BytesWaiting(now)) return gone_.load() ? WaitResult::Gone : WaitResult::Failed;
      if (now <= seen) return WaitResult::Ready;
      seen = now;
    }
  }

  // A gone device answers every call at once, so a reader looping on it
  // would spin: pause on the wake-up event alone, longer each time.
  WaitResult BackOff() {
    backoffMs_ = std::min(backoffMs_ == 0 ? 1 : backoffMs_ * 2, kGoneBackoffMaxMs);
    return Pause(backoffMs_) ? WaitResult::Gone : WaitResult::Cancelled;
  }

  WaitResult Cancelled() {
    eventfd_t value;
    eventfd_read(wakeFd_, &value);  // re-arm: one cancel ends one wait
    return WaitResult::Cancelled;
  }

  // read() returns 0 both when nothing is queued and on a hung-up tty; only
  // POLLHUP tells them apart.
  bool HungUp() const {
    pollfd p{fd_, POLLIN, 0};
    return CurrentOs().Poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
  }

  Status Noted(Status s) const {
    if (!s && detail::DeviceGone(s.sysErrno)) gone_.store(true);
    return s;
  }

  Status Fail(int err) const {
    if (detail::DeviceGone(err)) gone_.store(true);
    return Status::FromErrno(err);
  }

  const std::string path_;
  int fd_;
  int wakeFd_;
  const bool pseudoTerminal_;
  const detail::FoundLine found_;  // the line before raw mode and our settings
  detail::UucpLock lock_;
  mutable std::atomic<bool> gone_{false};
  int backoffMs_ = 0;  // only the waiting thread touches it
};

// Closes the descriptor unless released; keeps errno for the caller.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) {
      int saved = errno;
      CurrentOs().Close(fd_);
      errno = saved;
    }
  }
  int release() { return std::exchange(fd_, -1); }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Gives up the exclusive claim unless released: on a pty the flag outlives
// our descriptor and would lock out every later opener but root.
class ExclusiveGuard {
 public:
  explicit ExclusiveGuard(int fd) : fd_(fd) {}
  ~ExclusiveGuard() {
    if (fd_ >= 0) {
      int saved = errno;
      CurrentOs().Ioctl(fd_, TIOCNXCL, nullptr);
      errno = saved;
    }
  }
  void release() { fd_ = -1; }

 private:
  int fd_;
};

// How long an opener waits for a pseudo-terminal's server to clear a stale
// exclusive flag: 20 pauses of 10 ms.
constexpr int kStaleExclusiveWaits = 20;
constexpr int kStaleExclusivePauseMs = 10;

// Whether this process has `path` open on another descriptor than `ours`
// (the holders' list leaves this process out).
bool OpenHereToo(const std::string& path, int ours) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return false;
  const std::string device(real);
  std::free(real);
  for (const std::string& entry : detail::ListDir("/proc/self/fd")) {
    if (entry == std::to_string(ours)) continue;
    if (detail::ReadLink("/proc/self/fd/" + entry) == device) return true;
  }
  return false;
}

bool PseudoTerminalWithoutHolders(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
         detail::IsPseudoTerminal(st.st_rdev) && detail::FindHolders(path).empty();
}

}  // namespace

Status OpenTermios(const std::string& path, std::unique_ptr<Backend>& out) {
  Os& os = CurrentOs();
  // Before the device is opened, as other programs that honour the lock do.
  detail::UucpLock lock;
  if (Status s = lock.Take(path); !s) return s;
  int opened = os.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A pseudo-terminal keeps the exclusive flag of an opener that was killed
  // while its server lives on; a server that clears it (as the emulator
  // does) needs a moment to see the opener gone.
  for (int wait = 0; opened < 0 && errno == EBUSY && wait < kStaleExclusiveWaits; ++wait) {
    if (!PseudoTerminalWithoutHolders(path)) {
      errno = EBUSY;
      break;
    }
    if (wait == 0)
      detail::Trace(path + ": exclusive, and no process holds it: waiting for its server");
    os.Poll(nullptr, 0, kStaleExclusivePauseMs);
    opened = os.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  FdGuard fd(opened);
  if (fd.get() < 0) return Status::FromErrno(errno);

  struct stat st;
  if (os.Fstat(fd.get(), &st) != 0) return Status::FromErrno(errno);
  if (!S_ISCHR(st.st_mode)) return Status::FromErrno(ENOTTY);

  // TIOCEXCL alone does not stop root (CAP_SYS_ADMIN); the lock does. Taken
  // first, so that a refused opener changes nothing on the device.
  if (os.Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Status::FromErrno(errno);
  // Root gets past another holder's TIOCEXCL; that claim is not ours to take
  // (nor, on the way out, to clear).
  // A flag that no living process holds (the pseudo-terminal's own server
  // aside) is stale, left by an opener that was killed: taken over.
  int claimed = 0;
  if (os.Ioctl(fd.get(), TIOCGEXCL, &claimed) == 0 && claimed) {
    if (!detail::FindHolders(path).empty() || OpenHereToo(path, fd.get()))
      return Status::FromErrno(EBUSY);
    detail::Trace(path + ": stale exclusive flag (no process holds the port): cleared");
  }
  if (os.Ioctl(fd.get(), TIOCEXCL, nullptr) != 0) return Status::FromErrno(errno);
  ExclusiveGuard exclusive(fd.get());
  // Exclusive as the platform's share mode 0 is: a program that opened the
  // device plainly (no lock, no flag) would read the adapter's replies.
  if (std::vector<detail::Holder> holders = detail::FindHoldersShared(path); !holders.empty()) {
    detail::Trace(path + ": held open by " + holders.front().name + " (pid " +
                  std::to_string(holders.front().pid) + ")");
    return Status::FromErrno(EBUSY);
  }
  detail::FoundLine found;
  if (Status s = detail::SaveLine(fd.get(), found); !s) return s;
  if (Status s = detail::MakeRaw(fd.get()); !s) return s;

  FdGuard wake(os.EventFd());
  if (wake.get() < 0) {
    const int err = errno;
    detail::RestoreLine(fd.get(), found);
    return Status::FromErrno(err);
  }

  bool pseudoTerminal = detail::IsPseudoTerminal(st.st_rdev);
  exclusive.release();
  out = std::make_unique<TermiosBackend>(path, fd.release(), wake.release(), pseudoTerminal, found,
                                         std::move(lock));
  return Status::Ok();
}

}  // namespace comm
