/*
 * Lays out text tables in two passes, since the widest cell of each column must be known before
 * the first row can be padded.
 */
#include "vantrel/Columns.h"

#include <algorithm>

namespace vantrel {

namespace {

// Characters, not bytes: a USB description may hold "Prolific™".
size_t Width(const std::string& cell) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character: "Prolific™" is 11 bytes but counts 9.
  return static_cast<size_t>(
      std::count_if(cell.begin(), cell.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string Columns(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> width;
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) {
      if (width.size() <= i) width.push_back(0);
      width[i] = std::max(width[i], Width(row[i]));
    }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // The subtraction cannot wrap below zero: the first pass took this very cell into width[i].
      if (i + 1 < row.size()) line += std::string(width[i] - Width(row[i]) + 2, ' ');
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace vantrel
