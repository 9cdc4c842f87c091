#pragma once
// The first generation's ten settings in one table: what each AT key is, how
// its value looks, in which order Atrelle reads and writes them, and the
// common name the command-line tool gives it. Atrelle, vantrel and their docs
// read this table; a new key is a new row here plus the code truly new.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// flag: one character, "0" or "1"; code: a small number naming a choice;
// rate: a baud rate as decimal text; text: the adapter's 8-bit text.
enum class Gen1Kind { Flag, Code, Rate, Text };

// How the tool gives a value in JSON, the same on both generations.
enum class JsonType { Text, Number, Bool };

struct Gen1Setting {
  std::string_view key;   // the AT key: "ATG" key "#", "ATS" key value "#"
  std::string_view name;  // the tool's common name, shared with the second generation
  Gen1Kind kind;
  JsonType json;
  // Position in Atrelle's write-back (1 goes first); 0: read only.
  int writeStep;
  // Characters of the value as sent and answered.
  std::size_t minLength, maxLength;
  // For a flag or code, the common value of code 0, 1, 2 (empty past the last).
  std::array<std::string_view, 3> codeValues;
  std::string_view meaning;  // for people: the tool's help, text output and man page

  bool readOnly() const { return writeStep == 0; }
};

// In read-out order, the order the adapter lists its settings.
inline constexpr std::array<Gen1Setting, 10> kGen1Settings = {{
    {"UR", "uart_baud", Gen1Kind::Rate, JsonType::Number, 7, 4, 6, {}, "UART baud rate"},
    {"DM", "role", Gen1Kind::Flag, JsonType::Text, 1, 1, 1, {"master", "slave"}, "device mode"},
    {"US",
     "uart_stop_bits",
     Gen1Kind::Code,
     JsonType::Number,
     8,
     1,
     1,
     {"1", "2"},
     "UART stop bits"},
    {"DD",
     "discoverable",
     Gen1Kind::Flag,
     JsonType::Bool,
     2,
     1,
     1,
     {"false", "true"},
     "discoverable"},
    {"UP",
     "uart_parity",
     Gen1Kind::Code,
     JsonType::Text,
     9,
     1,
     1,
     {"none", "odd", "even"},
     "UART parity code, Atrelle's entry and the line's parity: 0 \"None\" (no parity), "
     "1 \"Even\" (odd parity), 2 \"Odd\" (even parity)"},
    {"AC",
     "auto_reconnect",
     Gen1Kind::Flag,
     JsonType::Bool,
     3,
     1,
     1,
     {"false", "true"},
     "auto reconnect"},
    {"BD", "address", Gen1Kind::Text, JsonType::Text, 0, 12, 12, {}, "own Bluetooth address"},
    {"DN", "name", Gen1Kind::Text, JsonType::Text, 4, 1, 31, {}, "device name"},
    {"PC", "pin", Gen1Kind::Text, JsonType::Text, 5, 1, 12, {}, "PIN code"},
    {"RB", "remote", Gen1Kind::Text, JsonType::Text, 6, 12, 12, {}, "remote address"},
}};

// The row of an AT key, or of a common name; nullptr when there is none.
const Gen1Setting* Gen1SettingOfKey(std::string_view key);
const Gen1Setting* Gen1SettingOfName(std::string_view name);

// The settings that are written, in Atrelle's write-back order.
const std::vector<const Gen1Setting*>& Gen1WriteOrder();

// Why a value cannot be written, for people ("" when it can): a flag or
// code outside its codes, a rate the first generation does not run at, a
// text of the wrong length or holding what ends a command or an answer.
std::string Gen1ValueFault(const Gen1Setting& s, std::string_view value);

// Gen1ValueFault for a value in the common form ("slave", "true", "odd").
std::string Gen1CommonValueFault(const Gen1Setting& s, std::string_view common);

// The common value of an adapter's answer ("slave" for DM "1", "115200" for
// UR "115200"); nullopt when the answer is none of the setting's forms.
std::optional<std::string> Gen1CommonValue(const Gen1Setting& s, std::string_view answer);
// The AT value of a common value ("1" for role "slave"); nullopt when it is
// none of the setting's forms. Texts and rates are taken as they are.
std::optional<std::string> Gen1AtValue(const Gen1Setting& s, std::string_view common);

}  // namespace protocol
