/*
 * Reads a folder's names in the order readdir yields them, so a caller that needs an order sorts
 * them itself.
 */
#include "list_dir.h"

#include <dirent.h>

namespace comm::detail {

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  return names;
}

}  // namespace comm::detail
