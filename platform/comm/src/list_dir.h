#pragma once
// The names in a folder ("." and ".." included); none when it cannot be read.
#include <string>
#include <vector>

namespace comm::detail {
std::vector<std::string> ListDir(const std::string& path);
}
