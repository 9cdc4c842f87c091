/*
 * Overrides pass through Hit, which logs the call and tests it against the single current rule
 * under the mutex. A match returns -1 with errno set and skips the system call, except in Close.
 * Poll has a second path for virtual time that logs by itself and doesn't consult the rule.
 */
#include "support/fault_os.h"

#include <dirent.h>

#include <cerrno>

namespace comm::testing {

void FaultOs::Fail(Call call, int err, unsigned long request) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier rule; an nth of 0 keeps Hit from counting.
  rule_ = Rule{call, request, 0, err};
}

void FaultOs::FailNth(Call call, int nth, int err, unsigned long request) {
  std::lock_guard lock(mutex_);
  rule_ = Rule{call, request, nth, err};
  seen_ = 0;
}

void FaultOs::Heal() {
  std::lock_guard lock(mutex_);
  rule_.reset();
}

std::vector<Recorded> FaultOs::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t FaultOs::count() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

int FaultOs::Count(Call call, unsigned long request) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Recorded& r : calls_)
    if (r.call == call && (call != Call::Ioctl || r.request == request)) ++n;
  return n;
}

int FaultOs::failedAt() const {
  std::lock_guard lock(mutex_);
  return failedAt_;
}

std::vector<unsigned long> FaultOs::ioctls() const {
  std::lock_guard lock(mutex_);
  std::vector<unsigned long> requests;
  for (const Recorded& r : calls_)
    if (r.call == Call::Ioctl) requests.push_back(r.request);
  return requests;
}

std::vector<PollCall> FaultOs::polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

void FaultOs::UseVirtualTime() {
  std::lock_guard lock(mutex_);
  // Starting at the real time keeps time points taken earlier comparable with later ones.
  virtualNow_ = std::chrono::steady_clock::now();
}

std::vector<int> FaultOs::pauses() const {
  std::lock_guard lock(mutex_);
  return pauses_;
}

bool FaultOs::Hit(Call call, unsigned long request) {
  std::lock_guard lock(mutex_);
  calls_.push_back({call, request});
  if (!rule_ || rule_->call != call || (call == Call::Ioctl && rule_->request != request))
    return false;
  // With nth 2, the first match raises seen_ to 1 and passes, the second fails, and the third
  // passes again.
  if (rule_->nth != 0 && ++seen_ != rule_->nth) return false;
  errno = rule_->err;
  // Under a rule that fails every match, this moves on to the latest failure.
  failedAt_ = static_cast<int>(calls_.size()) - 1;
  return true;
}

int FaultOs::Open(const char* path, int flags) {
  return Hit(Call::Open) ? -1 : Os::Open(path, flags);
}

int FaultOs::Close(int fd) {
  // Linux frees the descriptor even when close() reports an error.
  bool fail = Hit(Call::Close);
  Os::Close(fd);
  return fail ? -1 : 0;
}

int FaultOs::Ioctl(int fd, unsigned long request, void* arg) {
  return Hit(Call::Ioctl, request) ? -1 : Os::Ioctl(fd, request, arg);
}

int FaultOs::Flock(int fd, int op) { return Hit(Call::Flock) ? -1 : Os::Flock(fd, op); }

int FaultOs::Tcflush(int fd, int queue) { return Hit(Call::Tcflush) ? -1 : Os::Tcflush(fd, queue); }

ssize_t FaultOs::Read(int fd, void* buf, size_t n) {
  return Hit(Call::Read) ? -1 : Os::Read(fd, buf, n);
}

ssize_t FaultOs::Write(int fd, const void* buf, size_t n) {
  // Runs before Hit and without the lock, so the callback can set a rule that already applies to
  // this write.
  if (beforeWrite) beforeWrite(fd, n);
  return Hit(Call::Write) ? -1 : Os::Write(fd, buf, n);
}

int FaultOs::Poll(struct pollfd* fds, nfds_t n, int timeoutMs) {
  if (beforePoll) beforePoll(n);
  {
    std::lock_guard lock(mutex_);
    polls_.push_back({n, timeoutMs});
    // Waits on several descriptors or without a time-out still go to the system and can really
    // block.
    if (virtualNow_ && n == 1 && timeoutMs >= 0) {
      // Logged directly because Hit would lock mutex_ a second time.
      calls_.push_back({Call::Poll, 0});
      // What is ready now still counts; waiting costs only virtual time.
      int ready = Os::Poll(fds, n, 0);
      if (ready == 0 && timeoutMs > 0) {
        *virtualNow_ += std::chrono::milliseconds(timeoutMs);
        // A 50 ms wait that finds nothing moves the clock by 50 ms; a zero time-out moves nothing
        // and isn't a pause.
        pauses_.push_back(timeoutMs);
      }
      return ready;
    }
  }
  // The lock is released by now, so other threads can proceed while this poll blocks.
  return Hit(Call::Poll) ? -1 : Os::Poll(fds, n, timeoutMs);
}

int FaultOs::EventFd() { return Hit(Call::EventFd) ? -1 : Os::EventFd(); }

int FaultOs::Fstat(int fd, struct stat* st) { return Hit(Call::Fstat) ? -1 : Os::Fstat(fd, st); }

std::chrono::steady_clock::time_point FaultOs::Now() {
  std::lock_guard lock(mutex_);
  return virtualNow_ ? *virtualNow_ : std::chrono::steady_clock::now();
}

// The count includes the "." and ".." entries and the descriptor opendir itself uses, so compare
// two results rather than reading one as exact.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace comm::testing
