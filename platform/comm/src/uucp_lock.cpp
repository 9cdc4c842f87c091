#include "uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>

#include "trace.h"

namespace comm::detail {
namespace {

// A lock that is being written by a program that creates it first and
// writes its pid after (not every program links a finished file into
// place) is empty for a moment: only an older unreadable one is stale.
constexpr time_t kUnfinishedLockSeconds = 2;

// The locks this process holds, so that a second Port of ours on the same
// device is refused while a file left by a dead process with our pid is not.
std::mutex heldMutex;
std::set<std::string> heldHere;

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The pid in an existing lock: ASCII (HDB, ours) or a binary int (old
// programs); 0 when the file says nothing readable; -1 when there is none.
pid_t ReadPid(const std::string& path, bool& young) {
  young = false;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? -1 : 0;
  char text[32];
  ssize_t n = read(fd, text, sizeof text - 1);
  struct stat st;
  if (fstat(fd, &st) == 0) young = time(nullptr) - st.st_mtime < kUnfinishedLockSeconds;
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  char* end = nullptr;
  long pid = strtol(text, &end, 10);
  if (end != text && pid > 0 && pid <= INT_MAX) return static_cast<pid_t>(pid);
  if (n == sizeof(int)) {
    int binary;
    memcpy(&binary, text, sizeof binary);
    if (binary > 0) return binary;
  }
  return 0;
}

std::string Text(int err) {
  char buffer[128];
  return strerror_r(err, buffer, sizeof buffer);  // GNU variant
}

// The finished lock file, linked into place at once: nobody reads half a pid.
// errno is kept on failure; EEXIST means someone else's lock is there.
bool Create(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string temp =
      LockDir() + "/LTMP." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  char text[16];
  int n = snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  bool ok = write(fd, text, n) == n;
  int err = errno;
  close(fd);
  if (ok) {
    ok = link(temp.c_str(), path.c_str()) == 0;
    err = errno;
  }
  unlink(temp.c_str());
  errno = err;
  return ok;
}

}  // namespace

std::string LockDir() {
  const char* dir = getenv("VANTREL_LOCK_DIR");
  return dir && *dir ? dir : "/run/lock";
}

std::string LockPath(const std::string& device) {
  char real[PATH_MAX];
  std::string path = realpath(device.c_str(), real) ? real : device;
  return LockDir() + "/LCK.." + path.substr(path.rfind('/') + 1);
}

pid_t LockHolder(const std::string& device) {
  bool young = false;
  pid_t pid = ReadPid(LockPath(device), young);
  return pid > 0 && Alive(pid) ? pid : 0;
}

UucpLock::UucpLock(UucpLock&& other) noexcept : path_(std::exchange(other.path_, {})) {}

Status UucpLock::Take(const std::string& device) {
  const std::string path = LockPath(device);
  // Again after a stale lock is removed, or one vanished as we looked: another
  // taker may have got in between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (Create(path)) {
      std::lock_guard lock(heldMutex);
      heldHere.insert(path);
      path_ = path;
      return Status::Ok();
    }
    const int err = errno;
    if (err != EEXIST) {
      Trace("lock " + path + ": not taken (" + Text(err) + "); going on without it");
      return Status::Ok();
    }
    bool young = false;
    const pid_t pid = ReadPid(path, young);
    if (pid < 0) continue;  // gone meanwhile
    bool ours = false;
    {
      std::lock_guard lock(heldMutex);
      ours = heldHere.count(path) > 0;
    }
    if (pid == getpid() ? ours : pid > 0 ? Alive(pid) : young) {
      Trace("lock " + path + ": held by pid " + std::to_string(pid));
      return Status::FromErrno(EBUSY);
    }
    Trace("lock " + path + ": stale (pid " + std::to_string(pid) + " is gone), removed");
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      // A sticky folder keeps another user's stale lock; it guards nothing.
      Trace("lock " + path + ": stale one not removed (" + Text(errno) + "); going on without it");
      return Status::Ok();
    }
  }
  return Status::FromErrno(EBUSY);
}

void UucpLock::Release() {
  if (path_.empty()) return;
  bool young = false;
  if (ReadPid(path_, young) == getpid()) unlink(path_.c_str());
  std::lock_guard lock(heldMutex);
  heldHere.erase(path_);
  path_.clear();
}

}  // namespace comm::detail
