#pragma once
// The part of TOML a profile needs: comments, `key = value` lines with
// strings, whole numbers (TOML 1.0's decimal, 0x, 0o and 0b forms) and
// booleans, at the top or in one [settings] table. Anything else TOML has
// (arrays, tables of tables, dates, floats) is refused with its line, as a
// profile has no use for it. Our own reader: Debian 12's TOML libraries
// (toml++ 3.3, toml11 3.7) failed the profile fuzzer within a minute (an
// assertion, a heap overflow).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Each setting's value as KEY=VALUE would give it (true, 9600, a text);
// false with "line N: reason" in `error`.
bool ParseTomlSettings(std::string_view text, std::vector<std::pair<std::string, std::string>>& out,
                       std::string& error);

}  // namespace vantrel
