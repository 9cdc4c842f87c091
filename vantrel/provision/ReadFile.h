#pragma once
// The whole of a file the user names (a profile, a manifest), bounded.
#include <string>

#include "files/file_ops.h"

namespace vantrel {

// False with "PATH: reason" in `error` when it cannot be read or is larger
// than any profile or manifest of a bench needs (1 MiB).
bool ReadSmallFile(const std::string& path, std::string& content, std::string& error,
                   files::FileOps& ops = files::DefaultFileOps());

}  // namespace vantrel
