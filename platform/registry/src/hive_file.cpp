#include "registry/hive_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/private_file.h"
#include "registry/reg_text.h"

namespace registry {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `whole` tells whether `text` holds all of the file, so a copy of it keeps
// everything. Far more than any hive of ours is a file we did not write.
LoadedHive LoadWithText(const std::string& path, std::string_view rootName, std::string& text,
                        bool& whole) {
  LoadedHive loaded;
  files::WholeRead read = files::ReadWhole(path, text);
  whole = read.whole();
  switch (read.outcome) {
    case files::ReadOutcome::Missing:
      return loaded;
    case files::ReadOutcome::Failed:
      loaded.exists = true;
      loaded.read = read.error;
      return loaded;
    case files::ReadOutcome::NotAFile:
    case files::ReadOutcome::TooLarge:
      loaded.exists = true;
      loaded.complete = false;  // as a damaged file: nothing of it is used
      return loaded;
    case files::ReadOutcome::Whole:
      break;
  }
  loaded.exists = true;
  ParsedHive parsed = ParseRegText(text, rootName);
  loaded.hive = std::move(parsed.hive);
  loaded.foreign = std::move(parsed.foreign);
  loaded.complete = parsed.complete;
  loaded.badLine = parsed.badLine;
  return loaded;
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

LoadedHive LoadHiveFile(const std::string& path, std::string_view rootName) {
  std::string text;
  bool whole = false;
  return LoadWithText(path, rootName, text, whole);
}

IoResult SaveHiveFile(const std::string& path, const Hive& hive, std::string_view rootName,
                      FileOps& ops) {
  if (IoResult r = files::MakeFolders(DirOf(path), ops); !r.ok()) return r;
  return files::ReplaceWhole(path, FormatRegText(hive, rootName), ops);
}

IoResult UpdateHiveFile(const std::string& path, std::string_view rootName,
                        const std::function<bool(Hive&)>& change, FileOps& ops,
                        std::string* setAside) {
  if (setAside) setAside->clear();
  if (IoResult r = files::MakeFolders(DirOf(path), ops); !r.ok()) return r;
  files::LockFile lock(path + ".lock");
  if (!lock.result().ok()) return lock.result();
  std::string target;
  if (IoResult r = SaveTarget(path, target); !r.ok()) return r;
  files::RemoveStaleTemps(target, ops);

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
      if (IoResult r = files::ReplaceWhole(aside, text, ops); !r.ok()) return r;
    } else if (ops.Rename(target.c_str(), aside.c_str()) != 0) {
      return files::Failed("move aside the damaged file");
    }
    if (setAside) *setAside = aside;
  }
  return files::ReplaceWhole(target, FormatRegText(loaded.hive, rootName, loaded.foreign), ops);
}

}  // namespace registry
