#pragma once
// The OS calls under the termios backend, behind one seam so that tests can
// make any single call fail. Each returns what the libc call returns and
// leaves errno set on failure.
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>

namespace comm {

struct Os {
  virtual ~Os() = default;
  virtual int Open(const char* path, int flags);
  virtual int Close(int fd);
  virtual int Ioctl(int fd, unsigned long request, void* arg);
  virtual int Flock(int fd, int op);
  virtual int Tcflush(int fd, int queue);
  virtual ssize_t Read(int fd, void* buf, size_t n);
  virtual ssize_t Write(int fd, const void* buf, size_t n);
  virtual int Poll(struct pollfd* fds, nfds_t n, int timeoutMs);
  virtual int EventFd();  // an eventfd for cancelling waits
  virtual int Fstat(int fd, struct stat* st);
  // The clock of write deadlines, so a test can run them on virtual time.
  virtual std::chrono::steady_clock::time_point Now();
};

Os& CurrentOs();
// Installs `os` until the returned guard is destroyed (tests only).
class ScopedOs {
 public:
  explicit ScopedOs(Os& os);
  ~ScopedOs();
  ScopedOs(const ScopedOs&) = delete;
  ScopedOs& operator=(const ScopedOs&) = delete;

 private:
  Os* previous_;
};

}  // namespace comm
