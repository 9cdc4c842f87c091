#pragma once
// Files only their user may read (0600, in folders of 0700), replaced whole:
// a new content goes to a temporary file beside the old one, is synced and
// renamed over it, and the folder is synced, so that a crash leaves the old
// file or the new one, never a torn one. Changes are made under a lock file
// of their own, since the file itself is replaced by every change.
#include <chrono>
#include <string>
#include <string_view>

#include "files/file_ops.h"
#include "files/read_whole.h"

namespace files {

constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;

// `folder` and its missing parents, made 0700 whatever the umask (folders that
// are there keep their mode). Something there that is not a
// folder (or a link to one) fails with ENOTDIR.
IoResult MakeFolders(const std::string& folder, FileOps& ops = DefaultFileOps());

// Replaces `path` (in a folder that exists) with `bytes`, mode 0600 whatever
// the umask. On failure the old file (or none) is left and no temporary file.
IoResult ReplaceWhole(const std::string& path, std::string_view bytes,
                      FileOps& ops = DefaultFileOps());

// Replaces `path` with a symbolic link to `target` in one step.
IoResult ReplaceWithLink(const std::string& path, const std::string& target,
                         FileOps& ops = DefaultFileOps());

// Removes the temporary files that replacements of `path` left when they died
// before their rename. Only under `path`'s lock, so that no live one is among them.
void RemoveStaleTemps(const std::string& path, FileOps& ops = DefaultFileOps());

// An exclusive lock on `path` (created 0600, never through a link), held until
// destroyed. Waits up to `patience` for another holder; after that fails with
// EWOULDBLOCK.
class LockFile {
 public:
  static constexpr std::chrono::milliseconds kPatience{2000};
  explicit LockFile(const std::string& path, std::chrono::milliseconds patience = kPatience);
  ~LockFile();
  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  const IoResult& result() const { return result_; }

 private:
  int fd_ = -1;
  IoResult result_;
};

}  // namespace files
