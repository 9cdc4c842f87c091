#include "Help.h"

#include "KeyDocs.h"

namespace vantrel {

namespace {

const char* kExitStatus = R"(
Exit status: 0 all done and confirmed; 1 an adapter refused, did not answer
or did not confirm; 2 bad usage or a bad value; 3 a port could not be opened
(the reason on stderr); 4 the output could not be written; 130 interrupted.
Nothing is sent anywhere unless every port opened and every value passed.
)";

const char* kJson = R"(
  --json             one JSON list, one object per port, always: "port",
                     "device", "status" (ok unchanged refused no_answer
                     unconfirmed open_failed skipped interrupted), "error",
                     "generation", "baud", "address")";

const char* kPatience = R"(
  --patience MS      how long an adapter may take to start answering a probe
                     (default 200))";

const char* kPort = R"(
PORT is COMn (resolved through $CONFIG/ports, then the system's serial
devices; $CONFIG is ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel) or the path of
a terminal device such as /dev/ttyUSB0.
)";

// Words wrapped at 78 columns, each line indented by `indent`.
std::string Wrapped(const std::string& words, size_t indent = 2) {
  const std::string margin(indent, ' ');
  std::string text, line = margin;
  for (size_t at = 0; at < words.size();) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    if (line.size() > indent && line.size() + 1 + word.size() > 78) {
      text += line + "\n";
      line = margin;
    }
    line += (line.size() > indent ? " " : "") + word;
    at = end + 1;
  }
  return text + line + "\n";
}

std::string Shape(int generation) {
  std::string members;
  for (const std::string& name : SettingNames(generation))
    members += (members.empty() ? "" : ", ") + ("\"" + name + "\"");
  return Wrapped("generation " + std::to_string(generation) + ": {" + members + "}", 21);
}

std::string AllKeys() {
  std::string keys;
  for (const KeyDoc& d : KeyDocs()) keys += " " + d.name;
  return keys;
}

}  // namespace

std::string ToolHelp() {
  return std::string(R"(Usage: vantrel COMMAND [ARGUMENTS] [OPTIONS]

Finds, reads and provisions Bluetooth serial adapters of both generations
(first: AT commands, second: binary frames) over their serial ports.

Commands:
  ports                        list the COM ports and whether you may open them
  detect [PORT...]             find the generation and baud rate of each adapter
  read PORT...                 show every setting of the adapters
  write PORT... KEY=VALUE...   store settings in the adapters (only what differs)
  apply PROFILE [PORT...]      give adapters a profile's settings; --watch for
                               a provisioning station

  vantrel COMMAND --help       help on one command (-h, anywhere)
  vantrel --version            the tool's version

Every command takes --json for output that scripts read. Options may stand
anywhere after the command; -- ends them. A first SIGINT or SIGTERM finishes
the exchange in flight and prints the results so far; every port is left
with the line settings it had.
)") + kPort +
         kExitStatus + "\n" +
         Wrapped("Setting keys (vantrel write --help for their values):" + AllKeys()) +
         "\nThe keys, the JSON shapes and examples: vantrel(1) (man vantrel).\n";
}

std::string CommandHelp(const std::string& command) {
  if (command == "ports")
    return std::string(R"(Usage: vantrel ports [--json]

Lists every COM name the port map resolves: its device, where it comes from
(the ports folder or the automatic map of the system's serial devices, with
the device identity the map keeps the number by), the USB description where
there is one, and whether you may open it.

  --json      a list of {"port", "device", "source", "kept_by", "usb",
              "description", "may_open"}
)") + kExitStatus;
  if (command == "detect")
    return std::string(R"(Usage: vantrel detect [PORT...] [--patience MS] [--json]

Finds, for each PORT (all COM ports by default, tried in parallel), the
generation and baud rate at which an adapter answers: at each of the rates
the two programs offer, most common first, the device-information request
FF 00 and the probe ATGDM# go out together, and an answer counts when a
second ask at that rate is answered too. Without PORT the kernel console and
ports busy with another program are skipped, and the exit status is 0 when
an adapter was found; a named PORT that nobody answers is exit status 1.
)") + kPatience +
           kJson + "\n" + kPort + kExitStatus;
  if (command == "read")
    return std::string(R"(Usage: vantrel read PORT... [--generation 1|2] [--baud N]
                    [--patience MS] [--json]

Shows every setting the adapter reports. Without --generation and --baud the
adapter is detected first; either one narrows the search. Several PORTs are
read in parallel, with a summary table at the end.

  --generation 1|2   the adapter's generation
  --baud N           the rate of the adapter's serial side)") +
           kPatience + kJson + R"(, "firmware", "settings":)" + "\n" + Shape(1) + Shape(2) +
           Wrapped(JsonTypesText() + "; null where the adapter holds none of a key's values", 21) +
           kPort + kExitStatus;
  if (command == "write")
    return std::string(R"(Usage: vantrel write PORT... KEY=VALUE... [--generation 1|2] [--baud N]
                     [--no-restart] [--patience MS] [--json]

Writes each setting and confirms it: the first generation by the adapter's
answer, the second by its result byte. Every value is checked before
anything is sent; a bad one is refused with its reason and nothing is
written. The same settings go to every PORT, in parallel.

Keys, the same on both generations where the setting is the same; a
first-generation setting takes its AT key too, with the adapter's code:
)" + KeysHelp() + R"(
First generation: texts may not hold '#', '~', DEL nor characters below 32,
and settings are written in Atrelle's order. When every setting is
confirmed the adapter is restarted (ATINI#) unless --no-restart.
Second generation: written per group (role, security, UART, name, flow
control): the group is read, the given keys changed, the group checked as
the second program checks it, and sent. UART and flow control settings
come into force when the adapter is next powered up.
Texts of both generations are 8-bit: typed text goes out in Latin-1, and a
character beyond it is refused.

  --generation 1|2   the adapter's generation
  --baud N           the rate of the adapter's serial side
  --no-restart       first generation: do not restart the adapter
  -n, --dry-run      read and show what would change (before -> after);
                     send no setting)") +
           kPatience + kJson + R"(, "written": [{"key",
                     "before", "value", "result", "answer"}], "restarted";
                     result is confirmed, refused, unconfirmed, not_sent,
                     interrupted, unchanged or would_write
)" + kPort +
           kExitStatus;
  if (command == "apply")
    return std::string(
               R"(Usage: vantrel apply PROFILE [PORT...] [--manifest FILE.csv] [--ledger FILE]
       vantrel apply --manifest FILE.csv [PORT...] [--ledger FILE]
                     [--allow-duplicate-names] [--strict] [--dry-run | --watch] [--generation 1|2]
                     [--baud N] [--no-restart] [--patience MS] [--json]

Gives each adapter the settings of PROFILE for the keys its generation has,
as write does: each adapter is read first and only what differs is sent;
then it is read back to verify, and a first-generation adapter that was
written is restarted. Without PORT every adapter a scan finds (ports with
no adapter are skipped). Every adapter is found and read, and every value
worked out and checked, before any setting goes to any of them.

PROFILE is a JSON object of settings, the output of read --json, or TOML
(key = value lines, at the top or under [settings]). Values may hold
{address} {address_last4} {usb_serial} {n} (the adapter's place in this
run); read-only keys are left out with a note.

  --manifest FILE.csv  per-adapter values: a column address, port or
                     usb_serial finds the adapter, a column per key gives
                     its value; an adapter the manifest lacks is skipped;
                     columns split at commas, semicolons or tabs; with a
                     manifest the PROFILE may be left out or empty
  --allow-duplicate-names  accept manifest rows that give one name twice
  --ledger FILE      append one JSON line per adapter: time, port, device,
                     usb_serial, address, generation, before, after,
                     pin_changed, status, error (the PIN as ********)
  --strict           refuse a key the adapter's generation lacks
  -n, --dry-run      read and show what would change; send no setting
  --watch            a provisioning station: provision each adapter plugged
                     in (one line each, the bell on failure) until Ctrl-C,
                     then a summary; exit status 1 when one failed
  --generation 1|2   the adapters' generation
  --baud N           the rate of the adapters' serial side
  --no-restart       first generation: do not restart the adapter)") +
           kPatience + kJson + R"(, as write gives them, and "notes",
                     "before", "after" (the settings read first and read
                     back); with --watch one such object a line, and a last
                     line {"summary": {"ok", "unchanged", "failed"}}
)" + kPort +
           kExitStatus;
  return ToolHelp();
}

// VANTREL_VERSION is the project's version, given by the build.
std::string VersionText() { return "vantrel " VANTREL_VERSION "\n"; }

}  // namespace vantrel
