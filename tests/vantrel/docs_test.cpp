// The help, the man page and the JSON output against the settings tables: a
// key, a value form or a JSON member that one of them leaves out fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "vantrel/CommandTable.h"
#include "vantrel/Help.h"
#include "vantrel/KeyDocs.h"
#include "vantrel/Output.h"
#include "vantrel/Results.h"

namespace vantrel {
namespace {

// Whitespace as single blanks, so that wrapping does not count.
std::string Flat(const std::string& text) {
  // Leading blanks are dropped and a run of them becomes one, so "a\n   b" gives "a b"; a single
  // blank may remain at the end.
  std::string flat;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (flat.empty() || flat.back() == ' ')) continue;
    flat += blank ? ' ' : c;
  }
  return flat;
}

// The man page's text as a reader sees it: escapes and font changes gone.
std::string ManText() {
  std::ifstream in(VANTREL_MAN_PAGE);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  // The order matters at the end of this chain: \e turns into a bare backslash last, because an
  // earlier replacement could join it to the following letters and form an escape that a later
  // step would remove.
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\%)"), "");
  text = std::regex_replace(text, std::regex(R"(\\e)"), "\\");
  // This has to run before Flat, since it finds requests by the start of a line. The \b makes
  // ".BR" match as a whole instead of losing ".B" and leaving an "R" in the text.
  text = std::regex_replace(text, std::regex(R"(^\.(B|BR|I|IR|TP|PP)\b ?)", std::regex::multiline),
                            "");
  return Flat(text);
}

// Every key of both tables, each generation's name for it.
std::set<std::string> TableKeys() {
  // A set, because a name that both tables use needs documenting once.
  std::set<std::string> keys;
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) keys.emplace(s.name);
  for (const protocol::Gen2Field& f : protocol::kGen2Fields) keys.emplace(f.name);
  return keys;
}

TEST(Docs, EveryKeyOfTheTablesIsDocumented) {
  std::set<std::string> documented;
  for (const KeyDoc& d : KeyDocs()) documented.insert(d.name);
  // Equality works in both directions: an undocumented key fails, and so does a documented key
  // that neither table holds.
  EXPECT_EQ(documented, TableKeys());
}

TEST(Docs, HelpAndManPageGiveEveryKeyWithItsValueFormAndAtKey) {
  const std::string tool = Flat(ToolHelp());
  const std::string write = Flat(CommandHelp("write"));
  const std::string man = ManText();
  ASSERT_FALSE(man.empty()) << VANTREL_MAN_PAGE;
  for (const KeyDoc& d : KeyDocs()) {
    // The leading blank ties the match to the start of a word, so a key is not found in the tail
    // of a longer name.
    EXPECT_NE(tool.find(" " + d.name), std::string::npos) << "vantrel --help: " << d.name;
    for (const std::string& form : {d.form, d.alias}) {
      // An empty form would be found at position 0 of any text and prove nothing.
      if (form.empty()) continue;
      EXPECT_NE(write.find(form), std::string::npos) << "vantrel write --help: " << form;
      EXPECT_NE(man.find(form), std::string::npos) << "vantrel.1: " << form;
    }
    EXPECT_NE(man.find(d.where), std::string::npos) << "vantrel.1: " << d.name << " " << d.where;
  }
  // Each value of a choice, in the common form.
  for (const protocol::Gen2Field& f : protocol::kGen2Fields)
    for (std::string_view v : f.values)
      if (!v.empty()) {
        EXPECT_NE(man.find(std::string(v)), std::string::npos) << f.name;
      }
}

TEST(Docs, HelpAndManPageGiveEveryJsonMemberAndItsType) {
  const std::string read = Flat(CommandHelp("read"));
  const std::string man = ManText();
  for (int generation : {1, 2}) {
    // Builds the names alone in the order of SettingNames, for example {"name", "pin"}, so the
    // texts must give the same members in the same order.
    std::string shape;
    for (const std::string& name : SettingNames(generation))
      shape += (shape.empty() ? "{\"" : ", \"") + name + "\"";
    shape += "}";
    EXPECT_NE(read.find(shape), std::string::npos) << "vantrel read --help: " << shape;
    EXPECT_NE(man.find(shape), std::string::npos) << "vantrel.1: " << shape;
  }
  // The expected text is flattened as well, because its own line breaks need not fall where the
  // page wraps.
  EXPECT_NE(man.find(Flat(JsonTypesText())), std::string::npos) << JsonTypesText();
  EXPECT_NE(read.find(Flat(JsonTypesText())), std::string::npos) << JsonTypesText();
}

// The "settings" members of one read object, in order, with their values.
std::vector<std::pair<std::string, std::string>> SettingsMembers(const std::string& json) {
  const size_t at = json.find("\"settings\": {");
  EXPECT_NE(at, std::string::npos) << json;
  std::vector<std::pair<std::string, std::string>> members;
  // The searched text is 13 characters long, so adding 12 lands on its opening brace and the
  // members follow.
  const std::string settings = json.substr(at + 12);
  // A value is either a quoted text, which may hold commas, or a run up to the next comma or
  // brace, which covers numbers, booleans and null.
  const std::regex member(R"re("([a-z_]+)": ("[^"]*"|[^,}]+))re");
  for (auto it = std::sregex_iterator(settings.begin(), settings.end(), member);
       it != std::sregex_iterator(); ++it)
    members.emplace_back((*it)[1], (*it)[2]);
  return members;
}

// The three bare words are ruled out first, so whatever is left without an opening quote counts as
// a number. The value must not be empty, which the pattern in SettingsMembers ensures.
std::string JsonTypeName(const std::string& value) {
  if (value == "null") return "null";
  if (value == "true" || value == "false") return "bool";
  return value.front() == '"' ? "text" : "number";
}

TEST(Docs, ReadJsonGivesEveryKeyOfTheTableWithItsOneType) {
  PortReport one, two;
  one.found = Found{};
  one.found->generation = 1;
  // An answer of each kind the adapter gives, so no key is null.
  one.gen1 = Gen1Settings{};
  // The answer follows the kind of the setting: "9600" for a rate, "Shop" for a text and "1" for
  // the rest, so that each one can be turned into a JSON value.
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings)
    (*one.gen1)[std::string(s.key)] = s.kind == protocol::Gen1Kind::Rate   ? "9600"
                                      : s.kind == protocol::Gen1Kind::Text ? "Shop"
                                                                           : "1";
  two.found = Found{};
  two.found->generation = 2;
  two.gen2 = Gen2Settings{};
  two.gen2->uart = {5, 1, 1};
  // Shared by both reports: the first one to give a key fixes its type, and the second is compared
  // with it.
  std::map<std::string, std::string> typeOf;
  for (const PortReport* r : {&one, &two}) {
    std::vector<std::string> names;
    for (const auto& [name, value] : SettingsMembers(ReadJson(*r))) {
      names.push_back(name);
      const std::string type = JsonTypeName(value);
      EXPECT_NE(type, "null") << name;
      // One JSON type per key, whichever generation gave it.
      if (auto [it, fresh] = typeOf.emplace(name, type); !fresh) {
        EXPECT_EQ(it->second, type) << name;
      }
    }
    // A vector comparison, so a member that is out of order, repeated or missing fails, not just
    // an unknown one.
    EXPECT_EQ(names, SettingNames(r->found->generation));
  }
  std::set<std::string> given;
  for (const auto& [name, type] : typeOf) given.insert(name);
  // Neither report needs to hold all the keys, but together they must cover both tables exactly.
  EXPECT_EQ(given, TableKeys());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// The man page's SYNOPSIS block of `command`, as a reader sees it.
std::string ManSynopsis(const std::string& command) {
  std::ifstream in(VANTREL_MAN_PAGE);
  std::stringstream page;
  page << in.rdbuf();
  // Just the escaped hyphens are undone here; ManText would also strip the requests and line ends
  // that mark where a block starts and stops.
  std::string text = std::regex_replace(page.str(), std::regex(R"(\\-)"), "-");
  // The line end after the name keeps a command from matching a longer one that begins with the
  // same letters.
  const size_t start = text.find(".B vantrel " + command + "\n");
  if (start == std::string::npos) return "";
  // The block runs to the next .br line. When there is none, the length comes out larger than the
  // rest of the text and substr stops at the end.
  return text.substr(start, text.find(".br\n", start) - start);
}

TEST(Docs, EveryCommandAndOptionOfTheTableIsInTheHelpTheManPageAndTheCompletion) {
  const std::string tool = ToolHelp();
  const std::string man = ManText();
  const std::string completion = CompletionTable();
  for (const CommandRow& c : Commands()) {
    const std::string name(c.name);
    // The help is left unflattened because the line end and the two-blank indent show that the
    // name opens a line of its own.
    EXPECT_NE(tool.find("\n  " + name + " "), std::string::npos) << "vantrel --help: " << name;
    const std::string help = CommandHelp(name);
    // With a start position of 0, rfind can match at the very beginning or not at all, so this is
    // a prefix test.
    EXPECT_EQ(help.rfind("Usage: vantrel " + name + " ", 0), 0u) << help;
    const std::string synopsis = ManSynopsis(name);
    EXPECT_FALSE(synopsis.empty()) << "vantrel.1 SYNOPSIS: " << name;
    std::string offered;
    for (std::istringstream lines(completion); std::getline(lines, offered);)
      if (offered.rfind("options " + name + " ", 0) == 0) break;
    for (const OptionUse& use : c.options) {
      const std::string option(use.name);
      // The option has to open a help line, with or without a short alias such as "-n, " before
      // it, and end at a blank or line end, so a longer option does not stand in for it.
      EXPECT_TRUE(std::regex_search(help, std::regex("\n  (-[a-z], )?" + option + "[ \n]")))
          << name << " --help: " << option;
      EXPECT_NE(help.find("[" + option), std::string::npos) << name << " usage: " << option;
      EXPECT_NE(synopsis.find(option), std::string::npos) << "vantrel.1 " << name << ": " << option;
      // The blank added at the end lets the last option on the line match as a whole word like the
      // others.
      EXPECT_NE((offered + " ").find(" " + option + " "), std::string::npos)
          << "completion of " << name << ": " << option;
    }
  }
  for (const OptionRow& o : Options()) {
    EXPECT_NE(man.find(std::string(o.spec.name)), std::string::npos)
        << "vantrel.1: " << o.spec.name;
    if (o.spec.takesValue) {
      EXPECT_NE(completion.find(" " + std::string(o.spec.name)), std::string::npos) << o.spec.name;
    }
  }
}

}  // namespace
}  // namespace vantrel
