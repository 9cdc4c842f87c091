#pragma once
// Just enough JSON for the tool's output: texts quoted, members joined.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::json {

// Quoted and escaped. Texts are bytes; bytes from 128 up are taken as
// Latin-1, as everywhere at the boundary of these programs, so any byte an
// adapter sends comes out as valid UTF-8.
std::string Text(std::string_view bytes);
// The system's own texts (paths, USB strings from sysfs) are UTF-8: kept as
// they are, controls escaped as in Text; a byte that starts no valid
// sequence is taken as Latin-1.
std::string SystemText(std::string_view bytes);
inline std::string Bool(bool b) { return b ? "true" : "false"; }
inline std::string Number(long long n) { return std::to_string(n); }
inline std::string Null() { return "null"; }

// `"key": value`, the value already rendered.
std::string Member(std::string_view key, const std::string& value);
std::string Object(const std::vector<std::string>& members);
// One element a line, so a long list stays readable.
std::string List(const std::vector<std::string>& elements);

}  // namespace vantrel::json
