#pragma once
// An Os that passes calls to the system, records them, and fails exactly the
// n-th occurrence of one chosen call (for ioctls: of one request), so that a
// single step of a sequence that repeats a call can be made to fail.
#include <cerrno>
#include <functional>
#include <mutex>
#include <vector>

#include "comm/os.h"

namespace binvane_test {

enum class Call { Open, Close, Ioctl, Flock, Tcflush, Read, Write, Poll, EventFd, Fstat };

struct Recorded {
  Call call;
  unsigned long request;  // ioctls only
};

class NthFaultOs : public comm::Os {
 public:
  void FailNth(Call call, int nth, int err, unsigned long request = 0) {
    std::lock_guard lock(mutex_);
    rule_ = {call, request, nth, err, true};
    seen_ = 0;
  }
  // Every call of this kind fails from now on.
  void FailAll(Call call, int err, unsigned long request = 0) {
    std::lock_guard lock(mutex_);
    rule_ = {call, request, 0, err, true};
  }
  void Heal() {
    std::lock_guard lock(mutex_);
    rule_.active = false;
  }
  std::vector<Recorded> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  size_t count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  int Count(Call call, unsigned long request = 0) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Recorded& r : calls_)
      if (r.call == call && (call != Call::Ioctl || r.request == request)) ++n;
    return n;
  }
  // Waits on one descriptor with a time-out (back-off pauses) return at once
  // as if the time had passed; their time-outs are recorded.
  void UseVirtualPauses() {
    std::lock_guard lock(mutex_);
    virtualPauses_ = true;
  }
  std::vector<int> pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }
  // Index in calls() of the call that was made to fail; -1 before.
  int failedAt() const {
    std::lock_guard lock(mutex_);
    return failedAt_;
  }
  // Runs on the calling thread just before each write goes out.
  std::function<void(int fd, size_t n)> beforeWrite;

  int Open(const char* path, int flags) override {
    return Hit(Call::Open) ? -1 : Os::Open(path, flags);
  }
  int Close(int fd) override {
    bool fail = Hit(Call::Close);
    Os::Close(fd);
    return fail ? -1 : 0;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    return Hit(Call::Ioctl, request) ? -1 : Os::Ioctl(fd, request, arg);
  }
  int Flock(int fd, int op) override { return Hit(Call::Flock) ? -1 : Os::Flock(fd, op); }
  int Tcflush(int fd, int queue) override {
    return Hit(Call::Tcflush) ? -1 : Os::Tcflush(fd, queue);
  }
  ssize_t Read(int fd, void* buf, size_t n) override {
    return Hit(Call::Read) ? -1 : Os::Read(fd, buf, n);
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    if (beforeWrite) beforeWrite(fd, n);
    return Hit(Call::Write) ? -1 : Os::Write(fd, buf, n);
  }
  int Poll(struct pollfd* fds, nfds_t n, int timeoutMs) override {
    {
      std::lock_guard lock(mutex_);
      if (virtualPauses_ && n == 1 && timeoutMs > 0) {
        pauses_.push_back(timeoutMs);
        calls_.push_back({Call::Poll, 0});
        fds[0].revents = 0;
        return 0;
      }
    }
    return Hit(Call::Poll) ? -1 : Os::Poll(fds, n, timeoutMs);
  }
  int EventFd() override { return Hit(Call::EventFd) ? -1 : Os::EventFd(); }
  int Fstat(int fd, struct stat* st) override { return Hit(Call::Fstat) ? -1 : Os::Fstat(fd, st); }

 private:
  struct Rule {
    Call call = Call::Open;
    unsigned long request = 0;
    int nth = 0;  // 0: every one
    int err = 0;
    bool active = false;
  };

  bool Hit(Call call, unsigned long request = 0) {
    std::lock_guard lock(mutex_);
    calls_.push_back({call, request});
    if (!rule_.active || rule_.call != call || (call == Call::Ioctl && rule_.request != request))
      return false;
    if (rule_.nth != 0 && ++seen_ != rule_.nth) return false;
    errno = rule_.err;
    failedAt_ = static_cast<int>(calls_.size()) - 1;
    return true;
  }

  mutable std::mutex mutex_;
  Rule rule_;
  int seen_ = 0;
  int failedAt_ = -1;
  bool virtualPauses_ = false;
  std::vector<int> pauses_;
  std::vector<Recorded> calls_;
};

}  // namespace binvane_test
