/*
 * Replaces a file or link by building the new one under a temporary name in the same folder and
 * renaming it over the old, then syncing the folder. The order carries the guarantee: content is
 * written, synced and closed before the rename makes it visible. Temporary names share one prefix,
 * which is how leftovers are found again. LockFile stands apart from the replacing functions, none
 * of which takes the lock, so callers hold it around them.
 */
#include "files/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace files {
namespace {

constexpr std::string_view kTempInfix = ".tmp.";
constexpr int kTempAttempts = 100;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// <path>.tmp.<pid>.<n>: unique among live processes, and the prefix that
// RemoveStaleTemps looks for.
std::string TempName(const std::string& path) {
  // In process 812, "a.reg" gives "a.reg.tmp.812.0", then "a.reg.tmp.812.1". The counter is
  // atomic, so two threads never get the same number.
  static std::atomic<unsigned> counter{0};
  return path + std::string(kTempInfix) + std::to_string(::getpid()) + "." +
         std::to_string(counter++);
}

// A write may take only part of the data: of 10 bytes it may accept 4, and the next round offers
// the other 6. Empty data succeeds without a write.
IoResult WriteAll(FileOps& ops, int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ops.Write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, and trying again could loop for ever, so it counts as an
      // I/O error.
      if (n == 0) errno = EIO;
      return Failed("write temporary file");
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Makes the rename itself durable.
IoResult SyncFolder(FileOps& ops, const std::string& folder) {
  const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return Failed("sync folder");
  const int rc = ops.Fsync(fd);
  // Close may change errno, so the value from Fsync is kept across it for Failed.
  const int err = errno;
  ops.Close(fd);
  errno = err;
  return rc == 0 ? IoResult{} : Failed("sync folder");
}

}  // namespace

// Works from the top down: for "/a/b" it makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1
// keeps the empty part before a leading slash from being tried.
IoResult MakeFolders(const std::string& folder, FileOps& ops) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (ops.Mkdir(part.c_str(), kPrivateFolderMode) == 0) {
      // The umask may have taken bits we need to go on (0277 leaves 0500).
      if (::chmod(part.c_str(), kPrivateFolderMode) != 0) return Failed("create folder");
    } else if (errno != EEXIST) {
      return Failed("create folder");
    }
  }
  // Mkdir also reports EEXIST for a plain file, so only this check tells whether the end of the
  // path is a folder. It follows links, which lets a link to a folder pass.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Failed("create folder");
  if (!S_ISDIR(st.st_mode)) return {ENOTDIR, "create folder"};
  return {};
}

IoResult ReplaceWhole(const std::string& path, std::string_view bytes, FileOps& ops) {
  std::string temp;
  int fd = -1;
  // Only a name already taken, perhaps by a leftover of a dead process with the same pid, is worth
  // another try; other errors end the loop at once.
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    temp = TempName(path);
    fd = ops.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  kPrivateFileMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failed("create temporary file");
  // The argument is built before the body runs, so Failed has read errno before Close and Unlink
  // can change it.
  auto abandon = [&](IoResult r) {
    if (fd >= 0) ops.Close(fd);
    ops.Unlink(temp.c_str());
    return r;
  };
  // The umask may have taken bits we need, or a lax one left too many.
  if (ops.Fchmod(fd, kPrivateFileMode) != 0) return abandon(Failed("set mode of temporary file"));
  if (IoResult r = WriteAll(ops, fd, bytes); !r.ok()) return abandon(r);
  // Must come before the rename, or a crash could leave the new name on content that never reached
  // the disk.
  if (ops.Fsync(fd) != 0) return abandon(Failed("sync temporary file"));
  const int rc = ops.Close(fd);
  // Keeps abandon from closing the descriptor twice; by then its number may belong to a file
  // another thread opened.
  fd = -1;
  if (rc != 0) return abandon(Failed("close temporary file"));
  if (ops.Rename(temp.c_str(), path.c_str()) != 0) return abandon(Failed("rename over the file"));
  return SyncFolder(ops, FolderOf(path));
}

IoResult ReplaceWithLink(const std::string& path, const std::string& target, FileOps& ops) {
  std::string temp;
  int rc = -1;
  // A symbolic link cannot be created over an existing name, hence the temporary link and the
  // rename.
  for (int attempt = 0; attempt < kTempAttempts && rc != 0; ++attempt) {
    temp = TempName(path);
    rc = ops.Symlink(target.c_str(), temp.c_str());
    if (rc != 0 && errno != EEXIST) break;
  }
  if (rc != 0) return Failed("create temporary link");
  if (ops.Rename(temp.c_str(), path.c_str()) != 0) {
    IoResult r = Failed("rename over the file");
    ops.Unlink(temp.c_str());
    return r;
  }
  return SyncFolder(ops, FolderOf(path));
}

void RemoveStaleTemps(const std::string& path, FileOps& ops) {
  const std::string folder = FolderOf(path);
  const std::string prefix = NameOf(path) + std::string(kTempInfix);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
      ops.Unlink((folder + "/" + e->d_name).c_str());
  ::closedir(d);
}

LockFile::LockFile(const std::string& path, std::chrono::milliseconds patience) {
  // Never through a link: a planted one would make us create its target.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
               kPrivateFileMode);
  if (fd_ < 0) {
    result_ = Failed("open lock file");
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Tries at least once, even with no patience. A held lock or an interrupted call is tried again
  // every 5 ms until the deadline; other errors fail at once.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if ((err != EWOULDBLOCK && err != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd_);
      fd_ = -1;
      result_ = {err, "lock"};
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

LockFile::~LockFile() {
  // Closing releases the lock. The lock file stays, since removing it would let another process
  // lock a new file of that name while someone still holds the old one.
  if (fd_ >= 0) ::close(fd_);
}

LockFile::LockFile(LockFile&& other) noexcept : fd_(other.fd_), result_(other.result_) {
  other.fd_ = -1;
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    result_ = other.result_;
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace files
