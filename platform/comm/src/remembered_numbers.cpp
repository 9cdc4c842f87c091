#include "remembered_numbers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "ports_folder.h"

namespace comm::detail {

namespace {

constexpr const char* kFileName = "/com-numbers";
constexpr std::string_view kTempInfix = ".tmp.";
constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirMode = 0700;
constexpr auto kLockPatience = std::chrono::seconds(2);
// Far more than any machine's devices; a bigger file is not one we wrote.
constexpr off_t kMaxFileBytes = 1 << 20;

constexpr std::string_view kHeader =
    "# COM numbers that stay with their device: the automatic map gave each\n"
    "# number to the device named after it. Delete a line to free its number.\n";

FileResult Fail(const char* step) { return {errno ? errno : EIO, step}; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

FileResult MakeDirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), kDirMode) != 0 && errno != EEXIST) return Fail("create folder");
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return Fail("create folder");
  if (!S_ISDIR(st.st_mode)) return {ENOTDIR, "create folder"};
  return {};
}

// The whole file; ENOENT leaves `text` empty and counts as read. Only a
// regular file of sane size is read: a FIFO would block the caller for
// ever, a link to a device could feed it without end.
FileResult ReadWhole(const std::string& path, std::string& text) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? FileResult{} : Fail("open");
  struct stat st;
  FileResult result;
  if (fstat(fd, &st) != 0) {
    result = Fail("stat");
  } else if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    result = {EINVAL, "read: not a file of ours"};
  } else {
    char buffer[8192];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = Fail("read");
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
        result = {EFBIG, "read"};
        break;
      }
    }
  }
  close(fd);
  if (!result.ok()) text.clear();
  return result;
}

FileResult WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return Fail("write temporary file");
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Written to a temporary file, synced and renamed over the old one, so a
// reader or a crash never meets half a file.
FileResult SaveWhole(const std::string& dir, const std::string& path, std::string_view text) {
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp =
        path + std::string(kTempInfix) + std::to_string(getpid()) + "." + std::to_string(counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail("create temporary file");
  auto abandon = [&](FileResult r) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return r;
  };
  // The umask may have taken bits we need, or a lax one left too many.
  if (fchmod(fd, kFileMode) != 0) return abandon(Fail("set mode of temporary file"));
  if (FileResult r = WriteAll(fd, text); !r.ok()) return abandon(r);
  if (fsync(fd) != 0) return abandon(Fail("sync temporary file"));
  int rc = close(fd);
  fd = -1;
  if (rc != 0) return abandon(Fail("close temporary file"));
  if (rename(temp.c_str(), path.c_str()) != 0) return abandon(Fail("rename over the file"));
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Fail("sync folder");
  rc = fsync(dirFd);
  FileResult result = rc == 0 ? FileResult{} : Fail("sync folder");
  close(dirFd);
  return result;
}

// Temporary files of writers that died before their rename. Only called
// under the lock, so no live writer's file is among them.
void RemoveStaleTemps(const std::string& dir) {
  const std::string prefix = std::string(kFileName + 1) + std::string(kTempInfix);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
      unlink((dir + "/" + e->d_name).c_str());
  closedir(d);
}

// Held for one read-number-write, on a file of its own: the numbers file is
// replaced by every write, so a lock on it would exclude no one.
class LockFile {
 public:
  explicit LockFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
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
  const FileResult& result() const { return result_; }

 private:
  int fd_ = -1;
  FileResult result_;
};

}  // namespace

RememberedNumbers ParseRememberedNumbers(std::string_view text) {
  RememberedNumbers known;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.starts_with("COM")) continue;
    size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) continue;
    std::optional<int> n = ParsePositive(line.substr(3, space - 3));
    std::string identity(Trimmed(line.substr(space)));
    if (!n || identity.empty() || known.numbers.count(*n) || known.byIdentity.count(identity))
      continue;
    known.numbers.insert(*n);
    known.byIdentity.emplace(std::move(identity), *n);
  }
  return known;
}

RememberedNumbers LoadRememberedNumbers(const std::string& config) {
  std::string text;
  ReadWhole(config + kFileName, text);
  return ParseRememberedNumbers(text);
}

std::string NumberNewDevices(RememberedNumbers& known, const std::vector<std::string>& identities,
                             const std::set<int>& claimed) {
  std::string lines;
  int next = 1;
  for (const std::string& identity : identities) {
    if (known.byIdentity.count(identity)) continue;
    while (known.numbers.count(next) || claimed.count(next)) ++next;
    known.numbers.insert(next);
    known.byIdentity.emplace(identity, next);
    lines += "COM" + std::to_string(next) + " " + identity + "\n";
  }
  return lines;
}

FileResult RememberNewDevices(const std::string& config, const std::vector<std::string>& identities,
                              const std::set<int>& claimed, RememberedNumbers& known) {
  const std::string path = config + kFileName;
  // Whatever fails below, this process still numbers its devices the same
  // way; they are just not remembered for the next one.
  auto inMemory = [&](FileResult r) {
    NumberNewDevices(known, identities, claimed);
    return r;
  };
  if (FileResult r = MakeDirs(config); !r.ok()) return inMemory(r);
  LockFile lock(path + ".lock");
  if (!lock.result().ok()) return inMemory(lock.result());
  RemoveStaleTemps(config);

  std::string text;
  // Replacing a file we could not read would lose what it holds.
  if (FileResult r = ReadWhole(path, text); !r.ok()) return inMemory(r);
  known = ParseRememberedNumbers(text);
  std::string lines = NumberNewDevices(known, identities, claimed);
  if (lines.empty()) return {};
  if (text.empty()) {
    text = kHeader;
  } else if (text.back() != '\n') {
    text += '\n';
  }
  return SaveWhole(config, path, text + lines);
}

}  // namespace comm::detail
