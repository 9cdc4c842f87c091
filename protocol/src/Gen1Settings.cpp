#include "protocol/Gen1Settings.h"

#include <algorithm>
#include <charconv>

#include "protocol/AtLanguage.h"
#include "protocol/Rates.h"

namespace protocol {

namespace {

std::size_t CodeCount(const Gen1Setting& s) {
  return static_cast<std::size_t>(
      std::count_if(s.codeValues.begin(), s.codeValues.end(), [](auto v) { return !v.empty(); }));
}

// "0 or 1", "0, 1 or 2": the codes as a message lists them.
std::string Choices(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::to_string(i);
  return text;
}

// Plain decimal without sign or leading zeros, as the adapters take numbers.
bool PlainNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

}  // namespace

const Gen1Setting* Gen1SettingOfKey(std::string_view key) {
  for (const Gen1Setting& s : kGen1Settings)
    if (s.key == key) return &s;
  return nullptr;
}

const Gen1Setting* Gen1SettingOfName(std::string_view name) {
  for (const Gen1Setting& s : kGen1Settings)
    if (s.name == name) return &s;
  return nullptr;
}

const std::vector<const Gen1Setting*>& Gen1WriteOrder() {
  static const std::vector<const Gen1Setting*> order = [] {
    std::vector<const Gen1Setting*> written;
    for (const Gen1Setting& s : kGen1Settings)
      if (!s.readOnly()) written.push_back(&s);
    std::sort(written.begin(), written.end(), [](const Gen1Setting* a, const Gen1Setting* b) {
      return a->writeStep < b->writeStep;
    });
    return written;
  }();
  return order;
}

std::string Gen1ValueFault(const Gen1Setting& s, std::string_view value) {
  if (s.readOnly()) return "read only";
  switch (s.kind) {
    case Gen1Kind::Flag:
    case Gen1Kind::Code: {
      const std::size_t count = CodeCount(s);
      for (std::size_t code = 0; code < count; ++code)
        if (value == std::to_string(code)) return {};
      return Choices(count) + ", not " + Quoted(value);
    }
    case Gen1Kind::Rate: {
      int rate = 0;
      if (PlainNumber(value, rate) && FirstGenerationRate(rate)) return {};
      return "one of " + RatesText(1, false, false) + ", not " + Quoted(value);
    }
    case Gen1Kind::Text:
      break;
  }
  // A value travels inside "ATS" key value "#" and comes back in a
  // confirmation that ends at the first character below 13, '~' or DEL.
  if (value.find('#') != std::string_view::npos)
    return "a value may not hold '#' (it would end the command)";
  for (char c : value)
    if (!ValueCharacter(c))
      return "the adapter cannot confirm a value holding character code " +
             std::to_string(static_cast<unsigned char>(c));
  if (value.size() >= s.minLength && value.size() <= s.maxLength) return {};
  const std::string range = s.minLength == s.maxLength ? "exactly " + std::to_string(s.minLength)
                                                       : std::to_string(s.minLength) + " to " +
                                                             std::to_string(s.maxLength);
  return range + " characters, not " + std::to_string(value.size());
}

std::string Gen1CommonValueFault(const Gen1Setting& s, std::string_view common) {
  if (s.readOnly()) return "read only";
  const std::optional<std::string> at = Gen1AtValue(s, common);
  if (at) return Gen1ValueFault(s, *at);
  std::string forms;
  const std::size_t count = CodeCount(s);
  for (std::size_t i = 0; i < count; ++i)
    forms += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(s.codeValues[i]);
  return forms + ", not " + Quoted(common);
}

std::optional<std::string> Gen1CommonValue(const Gen1Setting& s, std::string_view answer) {
  switch (s.kind) {
    case Gen1Kind::Flag:
    case Gen1Kind::Code:
      for (std::size_t code = 0; code < CodeCount(s); ++code)
        if (answer == std::to_string(code)) return std::string(s.codeValues[code]);
      return std::nullopt;
    case Gen1Kind::Rate: {
      int rate = 0;
      if (!PlainNumber(answer, rate)) return std::nullopt;
      return std::string(answer);
    }
    case Gen1Kind::Text:
      return std::string(answer);
  }
  return std::nullopt;
}

std::optional<std::string> Gen1AtValue(const Gen1Setting& s, std::string_view common) {
  if (s.kind == Gen1Kind::Rate || s.kind == Gen1Kind::Text) return std::string(common);
  for (std::size_t code = 0; code < CodeCount(s); ++code)
    if (common == s.codeValues[code]) return std::to_string(code);
  return std::nullopt;
}

}  // namespace protocol
