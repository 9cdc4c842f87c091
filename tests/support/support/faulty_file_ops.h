#pragma once
// The private-file seam with one step made to fail (errno ENOSPC, or the one
// given) or to crash the process there (_exit(0), as a power cut would), and
// a record of the steps each caller went through; a trickling disk; and what
// the tests of private files look at (a scratch folder, contents, leftovers).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_ops.h"

namespace files::testing {

// Steps, in the order a replacement takes them.
inline constexpr const char* kMkdir = "mkdir";
inline constexpr const char* kOpenFile = "open file";  // a read
inline constexpr const char* kStat = "stat";
inline constexpr const char* kRead = "read";
inline constexpr const char* kOpenTemp = "open temp";
inline constexpr const char* kChmod = "chmod";
inline constexpr const char* kWrite = "write";
inline constexpr const char* kSyncTemp = "sync temp";
inline constexpr const char* kCloseTemp = "close temp";
inline constexpr const char* kLink = "link";  // a temporary symbolic link
inline constexpr const char* kRename = "rename";
inline constexpr const char* kOpenFolder = "open folder";
inline constexpr const char* kSyncFolder = "sync folder";

// The steps of replacing a file whole, and whether the new content is in
// place when that step fails.
struct ReplaceStep {
  const char* step;
  bool newInPlace;
};
inline constexpr ReplaceStep kReplaceSteps[] = {
    {kOpenTemp, false},  {kChmod, false},  {kWrite, false},     {kSyncTemp, false},
    {kCloseTemp, false}, {kRename, false}, {kOpenFolder, true}, {kSyncFolder, true},
};

class FaultyOps : public FileOps {
 public:
  enum class Mode { Fail, Crash };
  explicit FaultyOps(std::string step = "", Mode mode = Mode::Fail, int err = ENOSPC)
      : step_(std::move(step)), mode_(mode), err_(err) {}

  std::vector<std::string> steps;  // every step taken, in order

  int Mkdir(const char* path, mode_t mode) override {
    return Hit(kMkdir) ? -1 : FileOps::Mkdir(path, mode);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    const char* step = flags & O_DIRECTORY ? kOpenFolder : flags & O_CREAT ? kOpenTemp : kOpenFile;
    if (Hit(step)) return -1;
    int fd = FileOps::Open(path, flags, mode);
    if (fd >= 0 && step == kOpenTemp) temps_.insert(fd);
    if (fd >= 0 && step == kOpenFolder) folders_.insert(fd);
    return fd;
  }
  int Fstat(int fd, struct stat* st) override { return Hit(kStat) ? -1 : FileOps::Fstat(fd, st); }
  ssize_t Read(int fd, void* data, size_t size) override {
    return Hit(kRead) ? -1 : FileOps::Read(fd, data, size);
  }
  int Fchmod(int fd, mode_t mode) override { return Hit(kChmod) ? -1 : FileOps::Fchmod(fd, mode); }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (step_ == kWrite && mode_ == Mode::Crash) {
      (void)!FileOps::Write(fd, data, size / 2);  // torn, then the power goes
      _exit(0);
    }
    return Hit(kWrite) ? -1 : FileOps::Write(fd, data, size);
  }
  int Fsync(int fd) override {
    return Hit(folders_.count(fd) ? kSyncFolder : kSyncTemp) ? -1 : FileOps::Fsync(fd);
  }
  int Close(int fd) override {
    const bool temp = temps_.erase(fd) != 0;
    folders_.erase(fd);
    if (temp && Hit(kCloseTemp)) {
      FileOps::Close(fd);
      return -1;
    }
    return FileOps::Close(fd);
  }
  int Symlink(const char* target, const char* path) override {
    return Hit(kLink) ? -1 : FileOps::Symlink(target, path);
  }
  int Rename(const char* from, const char* to) override {
    return Hit(kRename) ? -1 : FileOps::Rename(from, to);
  }

  bool Took(const std::string& step) const {
    for (const std::string& s : steps)
      if (s == step) return true;
    return false;
  }

 private:
  bool Hit(const char* step) {
    steps.push_back(step);
    if (step_ != step) return false;
    if (mode_ == Mode::Crash) _exit(0);
    errno = err_;
    return true;
  }
  std::string step_;
  Mode mode_;
  int err_;
  std::set<int> temps_, folders_;
};

// A disk that takes a few bytes at a time, and a signal between calls: every
// third read or write is interrupted, the others move at most 7 bytes.
struct TrickleOps : FileOps {
  ssize_t Read(int fd, void* data, size_t size) override {
    return Interrupted() ? -1 : FileOps::Read(fd, data, std::min<size_t>(size, 7));
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Interrupted() ? -1 : FileOps::Write(fd, data, std::min<size_t>(size, 7));
  }
  int calls = 0;

 private:
  bool Interrupted() {
    if (++calls % 3 != 0) return false;
    errno = EINTR;
    return true;
  }
};

// What the file at `path` holds, or nullopt when there is none.
inline std::optional<std::string> FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary files of replacements left in `folder` (none if it is not there).
inline std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(folder, ignored))
    if (e.path().filename().string().find(".tmp.") != std::string::npos)
      found.push_back(e.path().filename());
  return found;
}

// A fresh folder under /tmp for one test, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/private-files-XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace files::testing
