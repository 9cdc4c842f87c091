/*
 * Turns the argument list into CliOptions and those into an Adapter of either generation. A static
 * table of rows drives the splitting of words, the storing of values and the help text, so the
 * three cannot disagree about which options exist. A row's setter checks what it can of its own
 * value; checks that depend on the generation wait until the words have all been read, because
 * options may come in any order. MakeAdapter expects a result that has passed ParseCommandLine,
 * since it checks nothing itself.
 */
#include "emulator/command_line.h"

#include <charconv>
#include <map>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"
#include "options/option_parser.h"

namespace emulator {
namespace {

// Plain decimal, or hexadecimal after "0x", within [low, high].
std::optional<long> Number(const std::string& text, long low, long high, bool allowHex = false) {
  // Returns nullopt for anything but a complete number in range, so callers need one test for
  // malformed, overflowing and out-of-range text alike.
  int base = 10;
  std::string_view digits = text;
  // A bare "0x" has no digits after the prefix, stays decimal and then fails the leading-zero test
  // below.
  if (allowHex && digits.size() > 2 &&
      (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  // A decimal with a leading zero is refused rather than read as octal or silently as decimal: "0"
  // passes, "010" does not. Hexadecimal digits may have one, so "0x07" gives 7.
  if (digits.empty() || (base == 10 && digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars stops at the first character it cannot use, so the test on `end` is what turns down
  // "12ab"; `ec` reports overflow and text without a digit.
  if (ec != std::errc() || end != digits.data() + digits.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Splits at commas and keeps empty items: "DN,,PC" gives "DN", "" and "PC", and an empty text
// gives one empty item. Callers thus see a stray comma as an item of its own and can report it.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // The test is <= so that a trailing comma still yields its empty last item: for "DN," the second
  // round starts at 3, the size, where substr is still valid.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// Adds the items of one --refuse list to the quirks, as keys for generation 1 and as opcodes
// otherwise. Items before a bad one are already inserted when it returns false, so the caller must
// then drop the quirks, as ParseCommandLine does.
bool ParseRefusals(const std::string& text, int generation, Quirks& quirks, std::string& error) {
  static const std::map<std::string, uint8_t> kGroups = {{"role", op::kRoleSet},
                                                         {"security", op::kSecuritySet},
                                                         {"uart", op::kUartSet},
                                                         {"name", op::kNameSet},
                                                         {"flow", op::kFlowSet}};
  for (const std::string& item : SplitList(text)) {
    if (generation == 1) {
      if (!Gen1Settings::Settable(item)) {
        error = "--refuse: '" + item + "' is no settable key (DM DD AC DN PC RB UR US UP)";
        return false;
      }
      quirks.refuseKeys.insert(item);
      continue;
    }
    // Group names are tried before numbers; a group stands for exactly one setting opcode.
    if (auto group = kGroups.find(item); group != kGroups.end()) {
      quirks.refuseOpcodes.insert(group->second);
      continue;
    }
    // "7" and "0x07" name the same opcode, since both notations are read here.
    auto code = Number(item, 0, 255, true);
    bool setting = false;
    // A number counts only if it equals an opcode in the group table. The opcode of a query is
    // therefore refused here, in keeping with the emulator, which applies refusals to settings
    // alone.
    for (const auto& [name, opcode] : kGroups) setting = setting || (code && *code == opcode);
    if (!setting) {
      error = "--refuse: '" + item + "' is no setting opcode (0x01 0x04 0x07 0x0A 0x14) or group";
      return false;
    }
    quirks.refuseOpcodes.insert(static_cast<uint8_t>(*code));
  }
  return true;
}

// One option of the program: how --help shows it and what it sets.
struct OptionRow {
  options::Spec spec;
  std::string_view valueName;  // empty for a flag
  std::string_view help;       // its lines ('\n' between)
  // A plain function pointer, so the lambdas in the table cannot capture anything. False means
  // that the value was turned down and `error` says why.
  bool (*set)(CliOptions& o, const std::string& value, std::string& error);
};

// `value` as a number from `low` to `high`, or the reason in `error`.
bool NumberOption(const char* option, const std::string& value, long low, long high, long& out,
                  std::string& error, bool hex = false) {
  auto n = Number(value, low, high, hex);
  if (!n) {
    error = std::string(option) + ": '" + value + "' is not a number from " + std::to_string(low) +
            " to " + std::to_string(high);
    return false;
  }
  out = *n;
  return true;
}

// Stores the number in a field of whatever type it has. The cast is not checked, so the range
// passed in must fit T; `out` keeps its old value on failure.
template <typename T>
bool Into(const char* option, const std::string& value, long low, long high, T& out,
          std::string& error, bool hex = false) {
  long n = 0;
  if (!NumberOption(option, value, low, high, n, error, hex)) return false;
  out = static_cast<T>(n);
  return true;
}

using options::Flag;
using options::Valued;
using Value = const std::string&;

// Built on the first call and kept until the program ends. FindRow and the word splitter hand out
// pointers into this vector, so it must not change afterwards. The order of the rows is the order
// in the help text.
const std::vector<OptionRow>& Rows() {
  static const std::vector<OptionRow> rows = {
      {Valued("--generation"), "1|2", "1: AT command language, 2: binary frames",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--generation", v, 1, 2, o.generation, e);
       }},
      {Valued("--com"), "N", "the COM number to link (N >= 1)",
       [](CliOptions& o, Value v, std::string& e) { return Into("--com", v, 1, 9999, o.com, e); }},
      {Flag("--silent"), "", "never answer (an adapter that is off or absent)",
       [](CliOptions& o, Value, std::string&) { return o.quirks.silent = true; }},
      {Valued("--slow"), "MS", "start every reply MS milliseconds after its request",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--slow", v, 0, 600000, o.quirks.slowMs, e);
       }},
      {Flag("--split"), "", "send replies one byte at a time ...",
       [](CliOptions& o, Value, std::string&) { return o.quirks.split = true; }},
      {Valued("--split-gap"), "MS", "... MS milliseconds apart (default 2)",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--split-gap", v, 0, 10000, o.quirks.splitGapMs, e);
       }},
      {Flag("--noise"), "",
       "send filler before every reply that the programs\n"
       "ignore (gen 1: printable text without upper case or\n"
       "':'; gen 2: whole frames under opcodes 0x30-0x3F)",
       [](CliOptions& o, Value, std::string&) { return o.quirks.noise = true; }},
      {Valued("--noise-seed"), "S", "seed of the filler (default 1)",
       [](CliOptions& o, Value v, std::string& e) {
         // The upper limit is 2^32 - 1, which fits the 64-bit long of 64-bit Linux.
         return Into("--noise-seed", v, 0, 4294967295L, o.quirks.noiseSeed, e);
       }},
      {Valued("--short-names"), "N", "cut a name that is set to N characters",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--short-names", v, 1, 255, o.quirks.shortNames, e);
       }},
      {Valued("--refuse"), "LIST",
       "refuse these settings (comma-separated): gen 1 keys\n"
       "such as DN,PC (confirmed with the old value); gen 2\n"
       "opcodes such as 0x07 or groups role, security, uart,\n"
       "name, flow (result byte 1)",
       // Read once the generation is known.
       [](CliOptions& o, Value v, std::string&) { return o.refusals.push_back(v), true; }},
      {Valued("--only-baud"), "RATE",
       "answer only a host whose line runs at RATE bit/s\n"
       "(an adapter whose rate the host must find); gen 1:\n"
       "after a restart, only at its stored rate",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--only-baud", v, 1, 100000000, o.quirks.onlyBaud, e);
       }},
      {Flag("--garbled-echo"), "",
       "gen 1 with --only-baud: at another rate, echo what was\n"
       "heard garbled (bytes from 0x80 up), as a UART at the\n"
       "wrong rate reads it",
       [](CliOptions& o, Value, std::string&) { return o.quirks.garbledEcho = true; }},
      {Flag("--no-echo"), "",
       "gen 1: do not echo commands (then no probe answer\n"
       "holds \"ATG\")",
       [](CliOptions& o, Value, std::string&) { return !(o.quirks.echo = false); }},
      {Valued("--silent-set"), "LIST",
       "gen 1: take in the setting commands of these keys\n"
       "(comma-separated, such as DN,PC) but neither apply\n"
       "nor answer them, not even with the echo; queries\n"
       "are still answered",
       [](CliOptions& o, Value v, std::string& e) {
         // The keys can be checked at once because the option concerns one generation, unlike
         // --refuse, whose items mean different things in each. Repeating the option adds keys to
         // the set.
         for (const std::string& key : SplitList(v)) {
           if (!Gen1Settings::Settable(key)) {
             e = "--silent-set: '" + key + "' is no settable key (DM DD AC DN PC RB UR US UP)";
             return false;
           }
           o.quirks.silentSetKeys.insert(key);
         }
         return true;
       }},
      {Valued("--quiet-gap"), "MS",
       "gen 1: after noise (bytes outside a command) hear a\n"
       "command only when the line was quiet MS ms before it",
       [](CliOptions& o, Value v, std::string& e) {
         return Into("--quiet-gap", v, 0, 600000, o.quirks.quietGapMs, e);
       }},
      {Flag("--strict-length"), "",
       "gen 2: take every byte for an opcode and wait up to\n"
       "1 s for the length it announces (\"AT\" swallows the\n"
       "84 bytes after it); frames of unknown opcodes get\n"
       "no answer",
       [](CliOptions& o, Value, std::string&) { return o.quirks.strictLength = true; }},
      {Valued("--firmware-type"), "T", "gen 2: firmware type 0-15 (default 0)",
       [](CliOptions& o, Value v, std::string& e) {
         // The top is 15 because the type travels in four bits of the device record. Hexadecimal
         // is allowed here, so "0xF" works as well as "15".
         return Into("--firmware-type", v, 0, 15, o.quirks.firmwareType, e, true);
       }},
      {Valued("--firmware-version"), "V",
       "gen 2: version in hundredths 0-4095 (default 300;\n"
       "type 0 with 100 or less is the legacy baud list)",
       [](CliOptions& o, Value v, std::string& e) {
         // 4095 is the largest value of the twelve bits that carry the version in the device
         // record.
         return Into("--firmware-version", v, 0, 4095, o.quirks.firmwareVersion, e);
       }},
      {Valued("--firmware-text"), "TEXT", "gen 2: firmware text sent after the address",
       [](CliOptions& o, Value v, std::string& e) {
         // A frame carries at most 255 payload bytes, and the device record spends 14 on type,
         // version and address before the text: 255 - 14 = 241.
         if (v.empty() || v.size() > 241) {
           e = "--firmware-text: 1 to 241 characters";
           return false;
         }
         o.quirks.firmwareText = v;
         return true;
       }},
      {Valued("--name"), "NAME", "start with this device name",
       [](CliOptions& o, Value v, std::string&) { return o.name = v, true; }},
      {Valued("--pin"), "PIN", "start with this PIN code (gen 2: 1-12 characters)",
       [](CliOptions& o, Value v, std::string&) { return o.pin = v, true; }},
      {Valued("--address"), "ADDR", "start with this own address (12 characters)",
       [](CliOptions& o, Value v, std::string& e) {
         // The second generation sends the address as a fixed field of 12 bytes, so another length
         // would be padded or cut there.
         if (v.size() != 12) {
           e = "--address: exactly 12 characters";
           return false;
         }
         o.address = v;
         return true;
       }},
      {Flag("--verbose"), "", "log every request to stderr",
       [](CliOptions& o, Value, std::string&) { return o.verbose = true; }},
      {Valued("--wire-log"), "FILE",
       "append every byte the host writes, as received, to\n"
       "FILE (for tests that check what went over the wire)",
       [](CliOptions& o, Value v, std::string&) { return o.wireLog = v, true; }},
      {Flag("--help", "-h"), "", "show this text",
       [](CliOptions& o, Value, std::string&) { return o.help = true; }},
      {Flag("--version"), "", "show the version",
       [](CliOptions& o, Value, std::string&) { return o.version = true; }},
  };
  return rows;
}

// Returns a pointer into the static table, or null for an unknown name. The test for an empty
// alias keeps an empty name from matching every row that has none.
const OptionRow* FindRow(std::string_view name) {
  for (const OptionRow& r : Rows())
    if (name == r.spec.name || (!r.spec.alias.empty() && name == r.spec.alias)) return &r;
  return nullptr;
}

}  // namespace

std::string Usage() {
  std::string text = R"(Usage: vantrel-emulator --generation 1|2 --com N [options]

Emulates a Bluetooth serial adapter on a pseudo-terminal and links
$CONFIG/ports/COMN to it ($CONFIG = ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel).
Prints the link and the device on one line, serves one opener after another
until SIGINT, SIGTERM or SIGHUP, then removes the link. Settings stick
between openers. SIGUSR1 restarts the adapter (power cycle): stored UART and
flow-control settings come into force. The first generation also restarts on
ATINI#.

)";
  // Help comes from the same rows that parse the options, so a new row shows up here without
  // further work.
  for (const OptionRow& r : Rows()) {
    std::string left = "  " + std::string(r.spec.name);
    if (!r.valueName.empty()) left += " " + std::string(r.valueName);
    text += options::HelpLine(left, r.help, 26);
  }
  return text;
}

// Returns nullopt with the reason in `error` as soon as one step fails; nothing of the half-filled
// options reaches the caller.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  std::vector<options::Word> words;
  // The callback gives out the address of a Spec inside the static table, so the option pointers
  // kept in `words` stay valid through the loop below.
  if (!options::Split(
          args,
          [](std::string_view name) -> const options::Spec* {
            const OptionRow* r = FindRow(name);
            return r ? &r->spec : nullptr;
          },
          words, error))
    return std::nullopt;
  CliOptions o;
  for (const options::Word& word : words) {
    // A word without an option is a positional argument, and the program takes none.
    if (!word.option) {
      error = "unexpected argument '" + word.value + "'";
      return std::nullopt;
    }
    // The word holds the Spec but not its row, so the row is looked up again by name; it cannot be
    // null, as the Spec came from this table. Setters run in word order: a repeated --com keeps
    // the last value, while repeated --refuse lists add up.
    if (!FindRow(word.option->name)->set(o, word.value, error)) return std::nullopt;
  }
  // Must precede the test for required options, or --help alone would fail. An invalid word
  // elsewhere on the line is still reported, because the loop has already run.
  if (o.help || o.version) return o;
  // The setters accept nothing below 1 for either field, so 0 means that the option was not given.
  if (o.generation == 0 || o.com == 0) {
    error = "--generation and --com are required";
    return std::nullopt;
  }
  // The lists were only collected by the setter, because --refuse may stand before --generation
  // and its items cannot be read without it.
  for (const std::string& list : o.refusals)
    if (!ParseRefusals(list, o.generation, o.quirks, error)) return std::nullopt;
  if (o.generation == 2) {
    // The name travels in a field of 31 bytes padded with zeros, so a longer one would be cut and
    // one with a zero byte inside would seem to end early.
    if (o.name &&
        (o.name->empty() || o.name->size() > 31 || o.name->find('\0') != std::string::npos)) {
      error = "--name: 1 to 31 characters for the second generation";
      return std::nullopt;
    }
    // The same limits as SetSecurity applies to a PIN that the host sets.
    if (o.pin && (o.pin->empty() || o.pin->size() > 12)) {
      error = "--pin: 1 to 12 characters for the second generation";
      return std::nullopt;
    }
  }
  return o;
}

// Any generation other than 1 gives the second one, which relies on the range check made while
// parsing. A name, PIN or address that was not given leaves the default of the settings struct in
// place.
std::unique_ptr<Adapter> MakeAdapter(const CliOptions& o) {
  if (o.generation == 1) {
    Gen1Settings s;
    if (o.name) s.DN = *o.name;
    if (o.pin) s.PC = *o.pin;
    if (o.address) s.BD = *o.address;
    return std::make_unique<Gen1Adapter>(o.quirks, s);
  }
  Gen2Settings s;
  if (o.name) s.name = *o.name;
  if (o.pin) s.pin = *o.pin;
  if (o.address) s.mac = *o.address;
  return std::make_unique<Gen2Adapter>(o.quirks, s);
}

}  // namespace emulator
