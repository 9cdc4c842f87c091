#include "registry/hive_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "registry/reg_text.h"

namespace registry {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirMode = 0700;
constexpr std::string_view kTempInfix = ".tmp.";
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr int kMaxLinkHops = 40;  // as the kernel allows

IoResult Fail(const char* step) { return {errno ? errno : EIO, step}; }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

IoResult MakeDirs(const std::string& dir, FileOps& ops) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (ops.Mkdir(part.c_str(), kDirMode) != 0 && errno != EEXIST) return Fail("create folder");
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return Fail("create folder");
  if (!S_ISDIR(st.st_mode)) return {ENOTDIR, "create folder"};
  return {};
}

IoResult WriteAll(FileOps& ops, int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ops.Write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return Fail("write temporary file");
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

int OpenTemp(FileOps& ops, const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath =
        path + std::string(kTempInfix) + std::to_string(getpid()) + "." + std::to_string(counter++);
    int fd = ops.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

IoResult SyncDir(FileOps& ops, const std::string& dir) {
  int fd = ops.Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return Fail("sync folder");
  int rc = ops.Fsync(fd);
  int err = errno;
  ops.Close(fd);
  errno = err;
  return rc == 0 ? IoResult{} : Fail("sync folder");
}

// Into a folder that exists.
IoResult SaveBytes(const std::string& path, std::string_view bytes, FileOps& ops) {
  const std::string dir = DirOf(path);
  std::string temp;
  int fd = OpenTemp(ops, path, temp);
  if (fd < 0) return Fail("create temporary file");
  auto abandon = [&](IoResult r) {
    if (fd >= 0) ops.Close(fd);
    ops.Unlink(temp.c_str());
    return r;
  };
  // The umask may have taken bits we need, or a lax one left too many.
  if (ops.Fchmod(fd, kFileMode) != 0) return abandon(Fail("set mode of temporary file"));
  if (IoResult r = WriteAll(ops, fd, bytes); !r.ok()) return abandon(r);
  if (ops.Fsync(fd) != 0) return abandon(Fail("sync temporary file"));
  int rc = ops.Close(fd);
  fd = -1;
  if (rc != 0) return abandon(Fail("close temporary file"));
  if (ops.Rename(temp.c_str(), path.c_str()) != 0) return abandon(Fail("rename over the file"));
  return SyncDir(ops, dir);
}

// Far more than any hive of ours; a bigger file is not one we wrote.
constexpr off_t kMaxFileBytes = 1 << 20;

enum class ReadOutcome { Whole, Error, NotAHiveFile };

// The whole file, or the error that stopped the read (ENOENT too). Only a
// regular file of sane size is read: a FIFO would block the caller for
// ever, a link to a device could feed it without end.
ReadOutcome ReadWhole(const std::string& path, std::string& out, IoResult& error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = Fail("open");
    return ReadOutcome::Error;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = Fail("stat");
    close(fd);
    return ReadOutcome::Error;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    error = {EISDIR, "read"};
    return ReadOutcome::Error;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    close(fd);
    return ReadOutcome::NotAHiveFile;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Fail("read");
      close(fd);
      return ReadOutcome::Error;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > static_cast<size_t>(kMaxFileBytes)) {  // grew while we read
      close(fd);
      out.clear();
      return ReadOutcome::NotAHiveFile;
    }
  }
  close(fd);
  return ReadOutcome::Whole;
}

// `whole` tells whether `text` holds all of the file, so a copy of it keeps
// everything.
LoadedHive LoadWithText(const std::string& path, std::string_view rootName, std::string& text,
                        bool& whole) {
  LoadedHive loaded;
  IoResult error;
  ReadOutcome outcome = ReadWhole(path, text, error);
  whole = outcome == ReadOutcome::Whole;
  if (outcome == ReadOutcome::Error) {
    if (error.err != ENOENT) {
      loaded.exists = true;
      loaded.read = error;
    }
    return loaded;
  }
  loaded.exists = true;
  if (outcome == ReadOutcome::NotAHiveFile) {
    loaded.complete = false;  // as a damaged file: nothing of it is used
    return loaded;
  }
  ParsedHive parsed = ParseRegText(text, rootName);
  loaded.hive = std::move(parsed.hive);
  loaded.foreign = std::move(parsed.foreign);
  loaded.complete = parsed.complete;
  loaded.badLine = parsed.badLine;
  return loaded;
}

// Held for one read-modify-write, on a file of its own: the hive file itself
// is replaced by every save, so a lock on it would not exclude anyone.
class LockFile {
 public:
  explicit LockFile(const std::string& path) {
    // Never through a link: a planted one would make us create its target.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kFileMode);
    if (fd_ < 0) {
      result_ = Fail("open lock file");
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
        result_ = Fail("lock");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~LockFile() {
    if (fd_ >= 0) close(fd_);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  const IoResult& result() const { return result_; }

 private:
  int fd_ = -1;
  IoResult result_;
};

// Temporary files of saves that died before their rename. Only called under
// the lock, so no live save's file is among them.
void RemoveStaleTemps(const std::string& path, FileOps& ops) {
  std::string dir = DirOf(path);
  std::string prefix = BaseOf(path) + std::string(kTempInfix);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
      ops.Unlink((dir + "/" + e->d_name).c_str());
  }
  closedir(d);
}

// Where a save of `path` goes: `path` itself, or the file at the end of its
// chain of links (a dotfiles setup), so that a link stays a link. Only a
// regular file, or nothing yet, is written through: a link to a device or a
// FIFO is no hive of ours, and the link itself is what gets replaced.
IoResult SaveTarget(const std::string& path, std::string& target) {
  std::string at = path;
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(at.c_str(), buffer, sizeof buffer);
    if (n < 0) {  // no link: the end of the chain
      struct stat st;
      const bool fileOrNothing =
          lstat(at.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
      target = fileOrNothing ? at : path;
      return {};
    }
    if (static_cast<size_t>(n) == sizeof buffer) return {ENAMETOOLONG, "follow link"};
    std::string next(buffer, static_cast<size_t>(n));
    at = next[0] == '/' ? next : DirOf(at) + "/" + next;
  }
  return {ELOOP, "follow link"};
}

// The first of <file>.damaged, <file>.damaged.2, ... that is not there.
// Called under the lock, so no other change of ours takes it meanwhile.
std::string FreeDamagedName(const std::string& file) {
  const std::string first = file + ".damaged";
  struct stat st;
  if (lstat(first.c_str(), &st) != 0) return first;
  for (int n = 2;; ++n) {
    std::string name = first + "." + std::to_string(n);
    if (lstat(name.c_str(), &st) != 0) return name;
  }
}

}  // namespace

int FileOps::Open(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int FileOps::Fchmod(int fd, mode_t mode) { return fchmod(fd, mode); }
ssize_t FileOps::Write(int fd, const void* data, size_t size) { return write(fd, data, size); }
int FileOps::Fsync(int fd) { return fsync(fd); }
int FileOps::Close(int fd) { return close(fd); }
int FileOps::Rename(const char* from, const char* to) { return rename(from, to); }
int FileOps::Unlink(const char* path) { return unlink(path); }
int FileOps::Mkdir(const char* path, mode_t mode) { return mkdir(path, mode); }

FileOps& DefaultFileOps() {
  static FileOps ops;
  return ops;
}

std::string IoResult::Message() const {
  if (ok()) return "ok";
  return std::string(step) + ": " + std::strerror(err);
}

LoadedHive LoadHiveFile(const std::string& path, std::string_view rootName) {
  std::string text;
  bool whole = false;
  return LoadWithText(path, rootName, text, whole);
}

IoResult SaveHiveFile(const std::string& path, const Hive& hive, std::string_view rootName,
                      FileOps& ops) {
  if (IoResult r = MakeDirs(DirOf(path), ops); !r.ok()) return r;
  return SaveBytes(path, FormatRegText(hive, rootName), ops);
}

IoResult UpdateHiveFile(const std::string& path, std::string_view rootName,
                        const std::function<bool(Hive&)>& change, FileOps& ops,
                        std::string* setAside) {
  if (setAside) setAside->clear();
  if (IoResult r = MakeDirs(DirOf(path), ops); !r.ok()) return r;
  LockFile lock(path + ".lock");
  if (!lock.result().ok()) return lock.result();
  std::string target;
  if (IoResult r = SaveTarget(path, target); !r.ok()) return r;
  RemoveStaleTemps(target, ops);

  std::string text;
  bool whole = false;
  LoadedHive loaded = LoadWithText(target, rootName, text, whole);
  if (!loaded.read.ok()) return loaded.read;  // replacing it would lose what we could not read
  if (!change(loaded.hive)) return {};
  if (loaded.exists && !loaded.complete) {
    // What did not parse is dropped by the rewrite; keep it for the user.
    // What was not read at all (a FIFO, a huge file) is moved aside whole.
    const std::string aside = FreeDamagedName(target);
    if (whole) {
      if (IoResult r = SaveBytes(aside, text, ops); !r.ok()) return r;
    } else if (ops.Rename(target.c_str(), aside.c_str()) != 0) {
      return Fail("move aside the damaged file");
    }
    if (setAside) *setAside = aside;
  }
  return SaveBytes(target, FormatRegText(loaded.hive, rootName, loaded.foreign), ops);
}

}  // namespace registry
