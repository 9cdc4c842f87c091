#include "vantrel/Help.h"

#include "project/version.h"
#include "vantrel/CommandTable.h"
#include "vantrel/KeyDocs.h"

namespace vantrel {

namespace {

const char* kExitStatus = R"(
Exit status: 0 all done and confirmed; 1 an adapter refused, did not answer
or did not confirm; 2 bad usage or a bad value; 3 a port could not be opened
(the reason on stderr); 4 the output could not be written; 130 interrupted.
Nothing is sent anywhere unless every port opened and every value passed.
)";

const char* kPort = R"(
PORT is COMn (resolved through $CONFIG/ports, then the system's serial
devices; $CONFIG is ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel) or the path of
a terminal device such as /dev/ttyUSB0.
)";

constexpr size_t kLineWidth = 78;

// Words wrapped at 78 columns, each line indented by `indent`.
std::string Wrapped(const std::string& words, size_t indent = 2) {
  const std::string margin(indent, ' ');
  std::string text, line = margin;
  for (size_t at = 0; at < words.size();) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    if (line.size() > indent && line.size() + 1 + word.size() > kLineWidth) {
      text += line + "\n";
      line = margin;
    }
    line += (line.size() > indent ? " " : "") + word;
    at = end + 1;
  }
  return text + line + "\n";
}

std::string AllKeys() {
  std::string keys;
  for (const KeyDoc& d : KeyDocs()) keys += " " + d.name;
  return keys;
}

// "Usage: vantrel read PORT... [--generation 1|2] ...", wrapped under the
// operands.
std::string UsageLine(const CommandRow& c) {
  const std::string lead = "Usage: vantrel " + std::string(c.name) + " ";
  std::vector<std::string> parts;
  if (!c.operands.empty()) parts.emplace_back(c.operands);
  for (const OptionUse& use : c.options) {
    const OptionRow& o = *FindOption(use.name);
    std::string part = "[" + std::string(o.spec.name);
    if (!o.valueName.empty()) part += " " + std::string(o.valueName);
    parts.push_back(part + "]");
  }
  std::string text, line = lead;
  for (const std::string& part : parts) {
    if (line.size() > lead.size() && line.size() + 1 + part.size() > kLineWidth) {
      text += line + "\n";
      line = std::string(lead.size(), ' ');
    }
    line += (line.size() > lead.size() ? " " : "") + part;
  }
  return text + line + "\n";
}

std::string OptionLines(const CommandRow& c) {
  std::string text;
  for (const OptionUse& use : c.options) {
    const OptionRow& o = *FindOption(use.name);
    std::string left = "  ";
    if (!o.spec.alias.empty()) left += std::string(o.spec.alias) + ", ";
    left += o.spec.name;
    if (!o.valueName.empty()) left += " " + std::string(o.valueName);
    text += options::HelpLine(left, use.help.empty() ? o.help : use.help, 21);
  }
  return text;
}

}  // namespace

std::string ToolHelp() {
  std::string commands;
  for (const CommandRow& c : Commands()) {
    std::string left = "  " + std::string(c.name);
    if (!c.operands.empty()) left += " " + std::string(c.operands);
    commands += options::HelpLine(left, c.summary, 31);
  }
  return "Usage: vantrel COMMAND [ARGUMENTS] [OPTIONS]\n"
         "\n"
         "Finds, reads and provisions Bluetooth serial adapters of both generations\n"
         "(first: AT commands, second: binary frames) over their serial ports.\n"
         "\n"
         "Commands:\n" +
         commands + R"(
  vantrel COMMAND --help       help on one command (-h, anywhere)
  vantrel --version            the tool's version

Every command takes --json for output that scripts read. Options may stand
anywhere after the command; -- ends them. A first SIGINT or SIGTERM finishes
the exchange in flight and prints the results so far; every port is left
with the line settings it had.
)" + kPort +
         kExitStatus + "\n" +
         Wrapped("Setting keys (vantrel write --help for their values):" + AllKeys()) +
         "\nThe keys, the JSON shapes and examples: vantrel(1) (man vantrel).\n";
}

std::string CommandHelp(const std::string& name) {
  const CommandRow* c = FindCommand(name);
  if (!c) return ToolHelp();
  return UsageLine(*c) + "\n" + c->about + "\n" + OptionLines(*c) + (c->takes.ports ? kPort : "") +
         kExitStatus;
}

std::string VersionText() { return project::VersionLine("vantrel"); }

}  // namespace vantrel
