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

#include "registry/hive.h"

namespace registry {

constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

// `rootName` is "HKEY_CURRENT_USER". Lines end in CRLF, as the editor writes them.
std::string FormatRegText(const Hive& hive, std::string_view rootName);

struct ParsedHive {
  Hive hive;
  bool complete = true;  // false: parsing stopped at `badLine`
  int badLine = 0;       // 1-based
};

// Reads as far as the text parses and keeps everything before the first
// line that does not (a damaged or truncated file). Sections of other roots
// are skipped. Accepts LF or CRLF, ';' comments and the editor's '\'
// continuation of long hex lines.
ParsedHive ParseRegText(std::string_view text, std::string_view rootName);

}  // namespace registry
