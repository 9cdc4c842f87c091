#include "emulator/port_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace emulator {
namespace {

bool MakeDirs(const std::string& path) {
  for (size_t slash = 0; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string ReadLink(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, n);
}

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

PortLink::~PortLink() { Remove(); }

bool PortLink::Create(const std::string& configDir, int com, const std::string& device,
                      std::string& error) {
  Remove();
  const std::string name = "COM" + std::to_string(com);
  const std::string ports = configDir + "/ports", locks = configDir + "/emulator";
  if (!MakeDirs(ports) || !MakeDirs(locks)) {
    error = Failed("cannot create " + ports);
    return false;
  }
  const std::string lock = locks + "/" + name + ".lock";
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Failed("cannot open " + lock);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    error = err == EWOULDBLOCK ? name + " is served by another emulator"
                               : Failed("cannot lock " + lock);
    return false;
  }
  const std::string link = ports + "/" + name;
  struct stat st;
  if (::lstat(link.c_str(), &st) == 0) {
    const std::string target = S_ISLNK(st.st_mode) ? ReadLink(link) : std::string();
    if (target.rfind("/dev/pts/", 0) != 0) {
      ::close(fd);
      errno = EEXIST;
      error = link +
              (S_ISLNK(st.st_mode) ? " already maps to " + target : " exists and is no link") +
              "; not replacing it";
      return false;
    }
  }
  // Build the link beside it and rename it over a stale one in one step.
  const std::string temporary = link + ".new" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(device.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), link.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    ::close(fd);
    errno = err;
    error = Failed("cannot link " + link);
    return false;
  }
  path_ = link;
  device_ = device;
  lockFd_ = fd;
  return true;
}

void PortLink::Remove() {
  if (!path_.empty() && ReadLink(path_) == device_) ::unlink(path_.c_str());
  path_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace emulator
