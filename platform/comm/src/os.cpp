/*
 * Passes each system call straight through, leaving results and errno as the system set them.
 * CurrentOs returns the instance in force, and a ScopedOs puts another in its place for as long as
 * it lives.
 */
#include "comm/testing/os.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace comm {

int Os::Open(const char* path, int flags) { return ::open(path, flags); }
int Os::Close(int fd) { return ::close(fd); }
int Os::Ioctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
int Os::Flock(int fd, int op) { return ::flock(fd, op); }
int Os::Tcflush(int fd, int queue) { return ::tcflush(fd, queue); }
ssize_t Os::Read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t Os::Write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
int Os::Poll(struct pollfd* fds, nfds_t n, int timeoutMs) { return ::poll(fds, n, timeoutMs); }
// Non-blocking, so reading an event that is not set returns at once; close-on-exec, so programs
// started later do not inherit it.
int Os::EventFd() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
int Os::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
std::chrono::steady_clock::time_point Os::Now() { return std::chrono::steady_clock::now(); }

namespace {
Os systemOs;
// Read on every call (also by reader threads), so kept atomic.
std::atomic<Os*> current{&systemOs};
}  // namespace

Os& CurrentOs() { return *current.load(std::memory_order_acquire); }

// The replacement is not owned and must outlive the scope. Nested scopes must end in reverse
// order, since each one restores the pointer it found.
ScopedOs::ScopedOs(Os& os) : previous_(current.exchange(&os, std::memory_order_acq_rel)) {}
ScopedOs::~ScopedOs() { current.store(previous_, std::memory_order_release); }

}  // namespace comm
