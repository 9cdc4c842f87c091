#pragma once
// An Os that passes every call to the system, records each one, and can make
// a chosen call fail: every time, or only its n-th occurrence (so that one
// step of a sequence that repeats a call can fail). It can also run waits and
// the clock on virtual time.
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "comm/testing/os.h"

namespace comm::testing {

enum class Call { Open, Close, Ioctl, Flock, Tcflush, Read, Write, Poll, EventFd, Fstat };

struct Recorded {
  Call call;
  unsigned long request;  // ioctls only
};

struct PollCall {
  nfds_t fds;
  int timeoutMs;
};

class FaultOs : public Os {
 public:
  // Every later `call` (for Ioctl: only with `request`) fails with `err`.
  void Fail(Call call, int err, unsigned long request = 0);
  // Only the `nth` (1-based) of the later `call`s fails.
  void FailNth(Call call, int nth, int err, unsigned long request = 0);
  void Heal();

  // Every call made, in order.
  std::vector<Recorded> calls() const;
  size_t count() const;
  int Count(Call call, unsigned long request = 0) const;
  // Index in calls() of the call that was made to fail; -1 before.
  int failedAt() const;
  std::vector<unsigned long> ioctls() const;  // the requests, in order
  std::vector<PollCall> polls() const;

  // From now on a wait on one descriptor returns at once: with what is ready
  // now, or, when nothing is, as if its time-out had passed on the virtual
  // clock that Now() then reads.
  void UseVirtualTime();
  // The time-outs of the waits that found nothing on virtual time (back-off
  // pauses, write deadlines), in order.
  std::vector<int> pauses() const;

  // Run on the calling thread as a poll begins (a test learns that a waiter
  // has got as far as blocking) and just before each write goes out.
  std::function<void(nfds_t)> beforePoll;
  std::function<void(int fd, size_t n)> beforeWrite;

  int Open(const char* path, int flags) override;
  int Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Flock(int fd, int op) override;
  int Tcflush(int fd, int queue) override;
  ssize_t Read(int fd, void* buf, size_t n) override;
  ssize_t Write(int fd, const void* buf, size_t n) override;
  int Poll(struct pollfd* fds, nfds_t n, int timeoutMs) override;
  int EventFd() override;
  int Fstat(int fd, struct stat* st) override;
  std::chrono::steady_clock::time_point Now() override;

 private:
  struct Rule {
    Call call;
    unsigned long request;
    int nth;  // 0: every one
    int err;
  };

  // Records the call; true (errno set) when the rule makes it fail.
  bool Hit(Call call, unsigned long request = 0);

  mutable std::mutex mutex_;
  std::optional<Rule> rule_;
  int seen_ = 0;  // calls the rule matched since it was set
  int failedAt_ = -1;
  std::vector<Recorded> calls_;
  std::vector<PollCall> polls_;
  std::vector<int> pauses_;
  std::optional<std::chrono::steady_clock::time_point> virtualNow_;
};

// Descriptors this process holds, to show that a failure leaks none.
int OpenDescriptors();

}  // namespace comm::testing
