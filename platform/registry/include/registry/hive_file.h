#pragma once
// A hive kept in a file of the registry editor's export format. The file is
// never held open: each load reads it whole, each change rewrites it whole
// through a temporary file that is synced and renamed over the old one, so a
// crash leaves the old file or the new one, never a torn one.
#include <functional>
#include <string>
#include <string_view>

#include "files/file_ops.h"
#include "registry/hive.h"
#include "registry/reg_text.h"

namespace registry {

// The private-file module's seam and result, under the names callers of the
// hive have always used.
using files::DefaultFileOps;
using files::FileOps;
using files::IoResult;

struct LoadedHive {
  Hive hive;
  ForeignSections foreign;  // kept as they were by every change
  IoResult read;            // a missing file reads as an empty hive, without error
  bool exists = false;
  bool complete = true;  // false: damaged or truncated, read up to `badLine`
  int badLine = 0;
};

LoadedHive LoadHiveFile(const std::string& path, std::string_view rootName);

// Writes `hive` as the whole new content of `path` (mode 0600, whatever the
// umask), creating missing folders (0700).
IoResult SaveHiveFile(const std::string& path, const Hive& hive, std::string_view rootName,
                      FileOps& ops = DefaultFileOps());

// Loads, lets `change` edit the hive and saves it if `change` returns true,
// all under a lock file beside `path` (never a link) so that two processes'
// changes do not overwrite each other. Removes temporary files a crash left
// behind. What the file holds that is not ours (foreign sections, deletion
// lines) is written back as it was. A `path` that is a symbolic link stays
// one: the file it leads to is replaced. A file that exists but cannot be
// read is never replaced; a damaged one is first kept beside it as
// <file>.damaged, or .damaged.2, .damaged.3, ... when earlier copies are there.
// `setAside`, when given, says where a damaged file was kept ("" if none was).
IoResult UpdateHiveFile(const std::string& path, std::string_view rootName,
                        const std::function<bool(Hive&)>& change, FileOps& ops = DefaultFileOps(),
                        std::string* setAside = nullptr);

}  // namespace registry
