#pragma once
// What the help and the man page say of each setting key, made from the two
// settings tables: its value form, the generations that have it, its AT key.
// The docs test checks vantrel.1 against the same lines.
#include <string>
#include <vector>

namespace vantrel {

struct KeyDoc {
  std::string name;
  std::string form;   // "role=master|slave"; the bare name when read only
  std::string where;  // "both generations", "first generation only", ...
  std::string alias;  // "DM=0|1", "BD"; empty without an AT key
  std::string notes;  // limits and meanings, for people
};

// Every key of both tables, the second generation's order first.
std::vector<KeyDoc> KeyDocs();

// The keys' lines for `vantrel write --help`.
std::string KeysHelp();

// The names of `read --json`'s settings of one generation, in output order.
std::vector<std::string> SettingNames(int generation);
// The names of each JSON type: "numbers: uart_baud uart_stop_bits; ...".
std::string JsonTypesText();

}  // namespace vantrel
