#pragma once
// Every table the tool prints: rows of cells as columns two blanks apart.
#include <string>
#include <vector>

namespace vantrel {

// Each column as wide as its widest cell in characters (UTF-8 counts one a
// character); the last cell of a row is not padded.
std::string Columns(const std::vector<std::vector<std::string>>& rows);

}  // namespace vantrel
