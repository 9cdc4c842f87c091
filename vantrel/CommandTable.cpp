/*
 * Holds the two tables that drive the tool: options, each with the function that stores its value
 * in an Invocation, and commands, each with the words it takes, its help, its run function and its
 * check. ParseCommandLine finds rows through FindOption and FindCommand, calls setters word by
 * word, and runs the command's check after the whole line is read. The completion table and the
 * command names in error messages come from the same rows, so they follow a change here. Both
 * tables are built on first use and stay constant, so pointers into them remain valid.
 */
#include "vantrel/CommandTable.h"

#include <charconv>

#include "protocol/Rates.h"
#include "vantrel/Apply.h"
#include "vantrel/Commands.h"
#include "vantrel/KeyDocs.h"
#include "vantrel/Output.h"
#include "vantrel/Timing.h"

namespace vantrel {

namespace {

// Reads a whole number with one spelling: "0" passes, "007" and "12x" do not. `value` may be
// changed even when the result is false ("12x" leaves 12 in it), so a caller must not use it then.
// A minus sign gets through, so the range is the caller's to check.
bool Decimal(const std::string& text, int& value) {
  // Nine characters at most keep the number within a 32-bit int: 999999999 fits, while some
  // ten-digit numbers do not.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  // from_chars stops at the first character that is no digit and still reports success, hence the
  // comparison of `end` with the end of the text.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// An empty name has to be refused here, because an empty string in the Invocation stands for an
// option that was not given.
bool NeedsFile(const std::string& option, const std::string& value, std::string& error) {
  if (!value.empty()) return true;
  error = option + " needs a file";
  return false;
}

// Words wrapped into lines of at most `width`, '\n' between them.
std::string Wrapped(const std::string& words, size_t width) {
  // Words are added to `line` as long as they fit, and a full line moves to `text`. Only blanks
  // separate words: a '\n' already in `words` would count as an ordinary character and not start
  // the width afresh, so texts with line breaks of their own are wrapped piece by piece and joined
  // afterwards.
  std::string text, line;
  for (size_t at = 0; at < words.size();) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    // The 1 is the blank before the word. At width 4, "a bb ccc" gives "a bb" (1 + 1 + 2 is not
    // above 4) and then "ccc". The test for an empty line lets a word longer than the width stand
    // alone, uncut, without an empty line before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps over the blank. After the last word this goes one past the size, which ends the loop.
    at = end + 1;
  }
  // The last line is still in `line` and gets no '\n', so callers add their own when more follows.
  return text + line;
}

// The option help's column: 21, so 57 characters of text to the 78th.
constexpr size_t kHelpWidth = 57;

// The names come from SettingNames, so the help for read --json follows the settings of each
// generation without a second list here.
std::string Shape(int generation) {
  std::string members;
  for (const std::string& name : SettingNames(generation))
    members += (members.empty() ? "" : ", ") + ("\"" + name + "\"");
  return Wrapped("generation " + std::to_string(generation) + ": {" + members + "}", kHelpWidth);
}

// --json's help: the members every command gives, then `more`.
std::string JsonHelp(const std::string& more = "") {
  // The raw string is cut inside the parentheses after "status" to let PortStatusNames fill them
  // in. `more` is joined on before wrapping, so that the lines break evenly across the seam; it
  // therefore has to bring its own leading comma.
  return Wrapped(R"(one JSON list, one object per port, always: "port", "device", "status" ()" +
                     PortStatusNames() + R"(), "error", "generation", "baud", "address")" + more,
                 kHelpWidth);
}

// Serves as the whole check of read and restart, and as the first part of write's.
bool NeedsPort(const Invocation& in, std::string& error) {
  if (!in.ports.empty()) return true;
  error = in.command + " needs a PORT";
  return false;
}

}  // namespace

// A setter returns whether it accepts the value and fills `error` if not; a flag has nothing to
// refuse, so `return in.json = true` stores and accepts in one go. A setter runs when its word is
// met and cannot know what follows, so rules between options are kept out of it. The simplest such
// rule is the name at the end of a row, as in --present, which ParseCommandLine refuses without
// --watch.
const std::vector<OptionRow>& Options() {
  static const std::vector<OptionRow> rows = {
      {options::Flag("--json"), "", "output for scripts", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.json = true; }},
      {options::Flag("--help", "-h"), "", "this help", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.help = true; }},
      {options::Flag("--version"), "", "the tool's version", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.version = true; }},
      {options::Valued("--generation"), "1|2", "the adapter's generation", "1 2", "2",
       [](Invocation& in, const std::string& text, std::string& error) {
         // Comparing the whole text leaves a single digit, so text[0] - '0' can give only 1 or 2,
         // and 0 keeps its meaning of "find out".
         if (text != "1" && text != "2") {
           error = "--generation: 1 or 2, not '" + text + "'";
           return false;
         }
         in.generation = text[0] - '0';
         return true;
       }},
      {options::Valued("--baud"), "N", "the rate of the adapter's serial side", "RATES", "9600",
       [](Invocation& in, const std::string& text, std::string& error) {
         // --generation may come later on the line, so the rate is held against the second
         // generation's here. ParseCommandLine applies the first generation's own limit when all
         // words are read.
         if (!Decimal(text, in.baud) || !SecondGenerationRate(in.baud)) {
           error =
               "--baud: one of " + protocol::RatesText(2, false, false) + ", not '" + text + "'";
           return false;
         }
         return true;
       }},
      {options::Flag("--no-restart"), "", "first generation: do not restart the adapter", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.noRestart = true; }},
      {options::Flag("--dry-run", "-n"), "", "read and show what would change; send no setting", "",
       "", [](Invocation& in, const std::string&, std::string&) { return in.dryRun = true; }},
      {options::Valued("--patience"), "MS",
       "how long an adapter may take to start answering a probe\n(default 150)", "", "500",
       [](Invocation& in, const std::string& text, std::string& error) {
         // 0 is refused because in the Invocation it means the default; to get that, the option is
         // left out.
         if (!Decimal(text, in.patienceMs) || in.patienceMs < 1 || in.patienceMs > kMaxPatienceMs) {
           error = "--patience: milliseconds from 1 to " + std::to_string(kMaxPatienceMs) +
                   ", not '" + text + "'";
           return false;
         }
         return true;
       }},
      {options::Valued("--manifest"), "FILE.csv",
       "per-adapter values: a column address, port or\nusb_serial finds the adapter, a column "
       "per key gives\nits value; an adapter the manifest lacks is skipped;\ncolumns split at "
       "commas, semicolons or tabs; with a\nmanifest the PROFILE may be empty or left out",
       "FILE", "m.csv",
       [](Invocation& in, const std::string& text, std::string& error) {
         // Whether a manifest was given is judged elsewhere by this string being non-empty: it
         // makes the PROFILE optional and lets a first word that names a port be a port.
         in.manifest = text;
         return NeedsFile("--manifest", text, error);
       }},
      {options::Valued("--ledger"), "FILE",
       "append one JSON line per adapter: time, port, device,\nusb_serial, address, generation, "
       "before, after,\npin_changed, status, error (the PIN as ********)",
       "FILE", "l.jsonl",
       [](Invocation& in, const std::string& text, std::string& error) {
         in.ledger = text;
         return NeedsFile("--ledger", text, error);
       }},
      {options::Flag("--show-secrets", "-s"), "",
       "show PINs in the clear (masked as ******** otherwise)", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.showSecrets = true; }},
      {options::Valued("--pin-file"), "FILE",
       "the PIN from the first line of FILE, which only its\nowner may read (not from the "
       "command line, where\nevery process sees it)",
       "FILE", "pin.txt",
       [](Invocation& in, const std::string& text, std::string& error) {
         // Only the path is kept here; the file is not opened while the line is parsed.
         in.pinFile = text;
         return NeedsFile("--pin-file", text, error);
       }},
      {options::Flag("--allow-duplicate-names"), "",
       "accept manifest rows that give one name twice", "", "",
       [](Invocation& in, const std::string&, std::string&) {
         return in.allowDuplicateNames = true;
       }},
      {options::Flag("--strict"), "", "refuse a key the adapter's generation lacks", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.strict = true; }},
      {options::Flag("--watch"), "",
       "a provisioning station: provision each adapter plugged\nin (one line each, the bell on "
       "failure) until Ctrl-C,\nthen a summary; exit status 1 when one failed",
       "", "", [](Invocation& in, const std::string&, std::string&) { return in.watch = true; }},
      {options::Flag("--present"), "",
       "with --watch: provision the adapters there at the start\ntoo, not just list them", "", "",
       [](Invocation& in, const std::string&, std::string&) { return in.present = true; },
       "--watch"},
      {options::Flag("--again"), "",
       "with --watch: give a manifest line again, to an adapter\nthat had it or another one", "",
       "", [](Invocation& in, const std::string&, std::string&) { return in.again = true; },
       "--watch"},
  };
  return rows;
}

// Finds an option by either spelling, so "-n" gives the row of --dry-run. An option without an
// alias has an empty one, which must not match an empty name. Null means there is no such option.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& o : Options())
    if (name == o.spec.name || (!o.spec.alias.empty() && name == o.spec.alias)) return &o;
  return nullptr;
}

// Comparing the row's main name is enough for -h too, since FindOption has already led the alias
// to the --help row.
bool TakenEverywhere(const OptionRow& option) {
  return option.spec.name == "--json" || option.spec.name == "--help" ||
         option.spec.name == "--version";
}

// The order of the rows is the order in which commands are named to the user. What a row lists is
// also what the parser accepts: `takes` decides which operands are allowed, and an option not
// listed is unknown to that command unless TakenEverywhere holds for it. An option may carry a
// help text that fits this command better than the general one, which is why --json appears in the
// rows although every command takes it. A null check means the parser's own rules suffice.
const std::vector<CommandRow>& Commands() {
  static const std::vector<CommandRow> rows = {
      {"ports",
       "",
       "list the COM ports and whether you may open them",
       {},
       {{"--json",
         "a list of {\"port\", \"device\", \"source\", \"kept_by\", \"usb\",\n"
         "\"description\", \"may_open\"}"}},
       RunPorts,
       nullptr,
       R"(Lists every COM name the port map resolves: its device, where it comes from
(the ports folder or the automatic map of the system's serial devices, with
the device identity the map keeps the number by), the USB description where
there is one, and whether you may open it.
)",
       nullptr},
      {"detect",
       "[PORT...]",
       "find the generation and baud rate of each adapter",
       {.ports = true},
       {{"--patience"}, {"--json", JsonHelp()}},
       RunDetect,
       DetectJson,
       R"(Finds, for each PORT (all COM ports by default, tried in parallel), the
generation and baud rate at which an adapter answers: at each of the rates
the two programs offer, most common first, the device-information request
FF 00 and the probe ATGDM# go out together, and an answer counts when a
second ask at that rate is answered too. Without PORT the kernel console and
ports busy with another program are skipped, and the exit status is 0 when
an adapter was found; a named PORT that nobody answers is exit status 1.
)",
       nullptr},
      {"read",
       "PORT...",
       "show every setting of the adapters",
       {.ports = true},
       {{"--generation"},
        {"--baud"},
        {"--patience"},
        {"--show-secrets"},
        {"--json",
         JsonHelp(", \"firmware\", \"settings\":") + "\n" + Shape(1) + "\n" + Shape(2) + "\n" +
             Wrapped(JsonTypesText() + "; null where the adapter holds none of a key's values",
                     kHelpWidth)}},
       RunRead,
       ReadJson,
       R"(Shows every setting the adapter reports. Without --generation and --baud the
adapter is detected first; either one narrows the search. Several PORTs are
read in parallel, with a summary table at the end.
)",
       NeedsPort},
      {"write",
       "PORT... KEY=VALUE...",
       "store settings in the adapters (only what differs)",
       {.ports = true, .assignments = true},
       {{"--generation"},
        {"--baud"},
        {"--no-restart"},
        {"--dry-run", "read and show what would change (before -> after);\nsend no setting"},
        {"--patience"},
        {"--pin-file"},
        {"--show-secrets"},
        {"--json", JsonHelp(R"(, "written": [{"key", "before", "value", "result", "answer"}], )"
                            R"("restarted"; result is confirmed, refused, unconfirmed, )"
                            R"(not_sent, interrupted, unchanged or would_write)")}},
       RunWrite,
       WriteJson,
       R"(Writes each setting and confirms it: the first generation by the adapter's
answer, the second by its result byte. Every value is checked before
anything is sent; a bad one is refused with its reason and nothing is
written. The same settings go to every PORT, in parallel.

Keys, the same on both generations where the setting is the same; a
first-generation setting takes its AT key too, with the adapter's code:
)" + KeysHelp() +
           R"(
First generation: texts may not hold '#', '~', DEL nor characters below 32,
and settings are written in Atrelle's order. When every setting is
confirmed the adapter is restarted (ATINI#) unless --no-restart.
Second generation: written per group (role, security, UART, name, flow
control): the group is read, the given keys changed, the group checked as
the second program checks it, and sent. UART and flow control settings
come into force when the adapter is next powered up.
Texts of both generations are 8-bit: typed text goes out in Latin-1, and a
character beyond it is refused.
A PIN is shown as ******** (--show-secrets shows it). Keep it off the
command line, where every process can read it: pin=- reads it from the
first line of standard input, --pin-file FILE from a file only you may read.
)",
       [](const Invocation& in, std::string& error) {
         // The port is asked for first, so a bare `write` is told about the PORT and not about
         // KEY=VALUE.
         if (!NeedsPort(in, error)) return false;
         // A PIN file counts as something to write, so `write COM3 --pin-file pin.txt` needs no
         // KEY=VALUE.
         if (!in.assignments.empty() || !in.pinFile.empty()) return true;
         error = "write needs at least one KEY=VALUE";
         return false;
       }},
      {"apply",
       "PROFILE [PORT...]",
       "give adapters a profile's settings; --watch for\na provisioning station",
       {.profile = true, .ports = true},
       {{"--manifest"},
        {"--allow-duplicate-names"},
        {"--ledger"},
        {"--strict"},
        {"--dry-run"},
        {"--watch"},
        {"--present"},
        {"--again"},
        {"--generation", "the adapters' generation"},
        {"--baud", "the rate of the adapters' serial side"},
        {"--no-restart"},
        {"--patience"},
        {"--pin-file",
         "the PIN of every adapter from the first line of FILE,\nwhich only its owner may read"},
        {"--show-secrets"},
        {"--json", JsonHelp(R"(, as write gives them, and "notes", "before", "after" (the )"
                            R"(settings read first and read back); with --watch one such )"
                            R"(object a line, and a last line {"summary": {"ok", )"
                            R"("unchanged", "failed"}})")}},
       RunApply,
       ApplyJson,
       R"(Gives each adapter the settings of PROFILE for the keys its generation has,
as write does: each adapter is read first and only what differs is sent;
then it is read back to verify, and a first-generation adapter that was
written is restarted. Without PORT every adapter a scan finds (ports with
no adapter are skipped). Every adapter is found and read, and every value
worked out and checked, before any setting goes to any of them.

PROFILE is a JSON object of settings, the output of read --json, or TOML
(key = value lines, at the top or under [settings]). Values may hold
{address} {address_last4} {usb_serial} {n} (the adapter's place in this
run); read-only keys are left out with a note.
)",
       [](const Invocation& in, std::string& error) {
         // Either source of settings will do, since a manifest can supply them without a profile.
         if (in.profile.empty() && in.manifest.empty()) {
           error = "apply needs a PROFILE (a JSON or TOML file of settings) or a --manifest";
           return false;
         }
         // By now ParseCommandLine has sorted out the first word. In `apply --watch --manifest
         // m.csv COM3`, COM3 was taken as the profile, then moved to the ports because a manifest
         // is given, and so is refused here as a named port.
         if (in.watch && (in.dryRun || !in.ports.empty())) {
           // With both --dry-run and named ports on the line, the dry run is the one told.
           error = in.dryRun ? "--watch provisions; --dry-run cannot go with it"
                             : "--watch takes the ports that appear, not named ones";
           return false;
         }
         return true;
       }},
      {"restart",
       "PORT...",
       "restart first-generation adapters (ATINI#) so that\nstored settings come into force",
       {.ports = true},
       {{"--baud"},
        {"--dry-run", "find the adapters and tell which would restart; send\nno restart"},
        {"--patience"},
        {"--json", JsonHelp(R"(, as write gives them: "written" is empty, "restarted" )"
                            R"(tells whether the restart was confirmed)")}},
       RunRestart,
       WriteJson,
       R"(Restarts each adapter (ATINI#), so that the UART settings it has stored come
into force: after a write with --no-restart, or one that was cut short
before its restart (read shows such an adapter as restart_pending). The
adapter is found first, and every one must be of the first generation
before any is restarted: the second generation has no restart command and
takes its settings at the next power-up.
)",
       NeedsPort},
  };
  return rows;
}

// Names must match in full, with no abbreviations; null lets the parser answer with the list of
// CommandNames.
const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

std::string CommandNames() {
  const std::vector<CommandRow>& rows = Commands();
  std::string names;
  // Joins the names with commas and an "or" before the last: "ports, detect, read, write, apply or
  // restart". The test for the first row comes before the one for the last, so a single row would
  // get no "or".
  for (size_t i = 0; i < rows.size(); ++i)
    names += std::string(i == 0                 ? ""
                         : i + 1 == rows.size() ? " or "
                                                : ", ") +
             std::string(rows[i].name);
  return names;
}

// Builds the text the bash completion reads, a line per fact with the kind as its first word:
// "commands" and the names, then "options" with a command and its options, then "file" or "value"
// with an option that takes a value. A change to these words or their order has to be matched in
// whatever reads them.
std::string CompletionTable() {
  std::string text = "commands";
  for (const CommandRow& c : Commands()) text += " " + std::string(c.name);
  text += "\n";
  for (const CommandRow& c : Commands()) {
    text += "options " + std::string(c.name);
    // Options taken everywhere are passed over here and added by the next loop, so --json is not
    // listed twice; detect gives "options detect --patience --json --help --version". Each name in
    // a command's row must also have a row in Options(), because the pointer is used directly.
    for (const OptionUse& use : c.options)
      if (!TakenEverywhere(*FindOption(use.name))) text += " " + std::string(use.name);
    for (const OptionRow& o : Options())
      if (TakenEverywhere(o)) text += " " + std::string(o.spec.name);
    text += "\n";
  }
  for (const OptionRow& o : Options()) {
    if (!o.spec.takesValue) continue;
    // RATES and FILE are markers, not values to offer. RATES is replaced by the second
    // generation's rates, the same text the --baud error shows, and FILE turns the line into a
    // "file" line.
    std::string values =
        o.completion == "RATES" ? protocol::RatesText(2, false, false) : std::string(o.completion);
    text += (values == "FILE" ? "file " : "value ") + std::string(o.spec.name);
    // --generation gives "value --generation 1 2" and --manifest gives "file --manifest".
    // --patience has nothing to suggest and ends after its name, which still tells that a value
    // must follow.
    if (values != "FILE" && !values.empty()) text += " " + values;
    text += "\n";
  }
  return text;
}

}  // namespace vantrel
