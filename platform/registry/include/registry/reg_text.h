#pragma once
// The registry editor's text export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Vantrel]
//   "name"="value"            (\\ and \" escaped)
//
// REG_SZ data that a quoted string cannot hold (line breaks, NUL) is written
// as hex(1): UTF-16LE code units, one per byte, as the editor does.
#include <string>
#include <string_view>
#include <vector>

#include "registry/hive.h"

namespace registry {

constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

// What a file holds that is not ours to read: a section of another root or
// a key deletion ("[-...]"), with every line up to the next section, as it
// stood. It is written back where it was, after the first `afterKeys` keys.
struct ForeignSection {
  size_t afterKeys = 0;
  std::string text;  // its lines, the last without its line end
  bool operator==(const ForeignSection&) const = default;
};
using ForeignSections = std::vector<ForeignSection>;

// `rootName` is "HKEY_CURRENT_USER". Lines end in CRLF, as the editor writes them.
std::string FormatRegText(const Hive& hive, std::string_view rootName,
                          const ForeignSections& foreign = {});

struct ParsedHive {
  Hive hive;
  ForeignSections foreign;
  bool complete = true;  // false: parsing stopped at `badLine`
  int badLine = 0;       // 1-based
};

// Reads as far as the text parses and keeps everything before the first
// line that does not (a damaged or truncated file). Sections of other roots
// and key deletions are kept aside as they stand; a value's deletion line
// ("name"=-) is a value of another type. Accepts LF or CRLF, ';' comments
// and the editor's '\' continuation of long hex lines.
ParsedHive ParseRegText(std::string_view text, std::string_view rootName);

}  // namespace registry
