#pragma once
// An Os that passes every call to the system but can make chosen ones fail,
// records what was asked, and can run poll and the clock on virtual time.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "comm/os.h"

namespace comm::testing {

enum class Call { Open, Close, Ioctl, Flock, Tcflush, Read, Write, Poll, EventFd, Fstat };

struct PollCall {
  nfds_t fds;
  int timeoutMs;
};

class FaultOs : public Os {
 public:
  // Every later `call` (for Ioctl: only with `request`) fails with `err`.
  void Fail(Call call, int err, unsigned long request = 0) { rule_ = Rule{call, err, request}; }
  void Heal() { rule_.reset(); }

  std::vector<unsigned long> ioctls() const { return Locked(ioctls_); }
  std::vector<PollCall> polls() const { return Locked(polls_); }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // A poll on one descriptor that finds nothing ready returns at once, having
  // moved the virtual clock on by its time-out.
  void UseVirtualTime() { virtual_ = std::chrono::steady_clock::now(); }
  std::chrono::steady_clock::time_point Now() override {
    std::lock_guard lock(mutex_);
    return virtual_ ? *virtual_ : std::chrono::steady_clock::now();
  }

  int Open(const char* path, int flags) override {
    return Hit(Call::Open) ? -1 : Os::Open(path, flags);
  }
  int Close(int fd) override {
    // Linux frees the descriptor even when close() reports an error.
    bool fail = Hit(Call::Close);
    Os::Close(fd);
    return fail ? -1 : 0;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    {
      std::lock_guard lock(mutex_);
      ioctls_.push_back(request);
    }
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
    return Hit(Call::Write) ? -1 : Os::Write(fd, buf, n);
  }
  // Runs as a poll begins, on the polling thread: tells a test that a
  // waiter has got as far as blocking.
  std::function<void(nfds_t)> beforePoll;

  int Poll(struct pollfd* fds, nfds_t n, int timeoutMs) override {
    if (beforePoll) beforePoll(n);
    {
      std::lock_guard lock(mutex_);
      polls_.push_back({n, timeoutMs});
      if (virtual_ && n == 1 && timeoutMs >= 0) {
        // What is ready now still counts; waiting costs only virtual time.
        int ready = Os::Poll(fds, n, 0);
        if (ready == 0) *virtual_ += std::chrono::milliseconds(timeoutMs);
        return ready;
      }
    }
    return Hit(Call::Poll) ? -1 : Os::Poll(fds, n, timeoutMs);
  }
  int EventFd() override { return Hit(Call::EventFd) ? -1 : Os::EventFd(); }
  int Fstat(int fd, struct stat* st) override {
    return Hit(Call::Fstat) ? -1 : Os::Fstat(fd, st);
  }

 private:
  struct Rule {
    Call call;
    int err;
    unsigned long request;
  };

  bool Hit(Call call, unsigned long request = 0) {
    std::lock_guard lock(mutex_);
    ++calls_;
    if (!rule_ || rule_->call != call || (call == Call::Ioctl && rule_->request != request))
      return false;
    errno = rule_->err;
    return true;
  }

  template <typename T>
  T Locked(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  mutable std::mutex mutex_;
  std::optional<Rule> rule_;
  std::optional<std::chrono::steady_clock::time_point> virtual_;
  std::vector<unsigned long> ioctls_;
  std::vector<PollCall> polls_;
  int calls_ = 0;
};

// Descriptors this process holds, to show that a failure leaks none.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace comm::testing
