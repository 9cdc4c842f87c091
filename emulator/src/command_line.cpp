#include "emulator/command_line.h"

#include <charconv>
#include <map>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"

namespace emulator {
namespace {

// Plain decimal, or hexadecimal after "0x", within [low, high].
std::optional<long> Number(const std::string& text, long low, long high, bool allowHex = false) {
  int base = 10;
  std::string_view digits = text;
  if (allowHex && digits.size() > 2 &&
      (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty() || (base == 10 && digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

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
    if (auto group = kGroups.find(item); group != kGroups.end()) {
      quirks.refuseOpcodes.insert(group->second);
      continue;
    }
    auto code = Number(item, 0, 255, true);
    bool setting = false;
    for (const auto& [name, opcode] : kGroups) setting = setting || (code && *code == opcode);
    if (!setting) {
      error = "--refuse: '" + item + "' is no setting opcode (0x01 0x04 0x07 0x0A 0x14) or group";
      return false;
    }
    quirks.refuseOpcodes.insert(static_cast<uint8_t>(*code));
  }
  return true;
}

}  // namespace

std::string Usage() {
  return R"(Usage: vantrel-emulator --generation 1|2 --com N [options]

Emulates a Bluetooth serial adapter on a pseudo-terminal and links
$CONFIG/ports/COMN to it ($CONFIG = ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel).
Prints the link and the device on one line, serves one opener after another
until SIGINT, SIGTERM or SIGHUP, then removes the link. Settings stick
between openers. SIGUSR1 restarts the adapter (power cycle): stored UART and
flow-control settings come into force. The first generation also restarts on
ATINI#.

  --generation 1|2        1: AT command language, 2: binary frames
  --com N                 the COM number to link (N >= 1)
  --silent                never answer (an adapter that is off or absent)
  --slow MS               start every reply MS milliseconds after its request
  --split                 send replies one byte at a time ...
  --split-gap MS          ... MS milliseconds apart (default 2)
  --noise                 send filler before every reply that the programs
                          ignore (gen 1: printable text without upper case or
                          ':'; gen 2: whole frames under opcodes 0x30-0x3F)
  --noise-seed S          seed of the filler (default 1)
  --short-names N         cut a name that is set to N characters
  --refuse LIST           refuse these settings (comma-separated): gen 1 keys
                          such as DN,PC (confirmed with the old value); gen 2
                          opcodes such as 0x07 or groups role, security, uart,
                          name, flow (result byte 1)
  --only-baud RATE        answer only a host whose line runs at RATE bit/s
                          (an adapter whose rate the host must find)
  --garbled-echo          gen 1 with --only-baud: at another rate, echo what was
                          heard garbled (bytes from 0x80 up), as a UART at the
                          wrong rate reads it
  --no-echo               gen 1: do not echo commands (then no probe answer
                          holds "ATG")
  --silent-set LIST       gen 1: take in the setting commands of these keys
                          (comma-separated, such as DN,PC) but neither apply
                          nor answer them, not even with the echo; queries
                          are still answered
  --firmware-type T       gen 2: firmware type 0-15 (default 0)
  --firmware-version V    gen 2: version in hundredths 0-4095 (default 300;
                          type 0 with 100 or less is the legacy baud list)
  --firmware-text TEXT    gen 2: firmware text sent after the address
  --name NAME             start with this device name
  --pin PIN               start with this PIN code (gen 2: 1-12 characters)
  --address ADDR          start with this own address (12 characters)
  --verbose               log every request to stderr
  --wire-log FILE         append every byte the host writes, as received, to
                          FILE (for tests that check what went over the wire)
  --help                  show this text
  --version               show the version
)";
}

std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  CliOptions o;
  std::vector<std::string> refusals;  // read once the generation is known
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](long low, long high, long& out, bool hex = false) {
      std::string text;
      if (!value(text)) return false;
      auto n = Number(text, low, high, hex);
      if (!n) {
        error = arg + ": '" + text + "' is not a number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
      }
      out = *n;
      return true;
    };
    long n = 0;
    std::string text;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--generation") {
      if (!number(1, 2, n)) return std::nullopt;
      o.generation = static_cast<int>(n);
    } else if (arg == "--com") {
      if (!number(1, 9999, n)) return std::nullopt;
      o.com = static_cast<int>(n);
    } else if (arg == "--silent") {
      o.quirks.silent = true;
    } else if (arg == "--slow") {
      if (!number(0, 600000, n)) return std::nullopt;
      o.quirks.slowMs = static_cast<int>(n);
    } else if (arg == "--split") {
      o.quirks.split = true;
    } else if (arg == "--split-gap") {
      if (!number(0, 10000, n)) return std::nullopt;
      o.quirks.splitGapMs = static_cast<int>(n);
    } else if (arg == "--noise") {
      o.quirks.noise = true;
    } else if (arg == "--noise-seed") {
      if (!number(0, 4294967295L, n)) return std::nullopt;
      o.quirks.noiseSeed = static_cast<uint32_t>(n);
    } else if (arg == "--short-names") {
      if (!number(1, 255, n)) return std::nullopt;
      o.quirks.shortNames = static_cast<int>(n);
    } else if (arg == "--refuse") {
      if (!value(text)) return std::nullopt;
      refusals.push_back(text);
    } else if (arg == "--only-baud") {
      if (!number(1, 100000000, n)) return std::nullopt;
      o.quirks.onlyBaud = static_cast<int>(n);
    } else if (arg == "--silent-set") {
      if (!value(text)) return std::nullopt;
      for (const std::string& key : SplitList(text)) {
        if (!Gen1Settings::Settable(key)) {
          error = "--silent-set: '" + key + "' is no settable key (DM DD AC DN PC RB UR US UP)";
          return std::nullopt;
        }
        o.quirks.silentSetKeys.insert(key);
      }
    } else if (arg == "--no-echo") {
      o.quirks.echo = false;
    } else if (arg == "--garbled-echo") {
      o.quirks.garbledEcho = true;
    } else if (arg == "--firmware-type") {
      if (!number(0, 15, n, true)) return std::nullopt;
      o.quirks.firmwareType = static_cast<int>(n);
    } else if (arg == "--firmware-version") {
      if (!number(0, 4095, n)) return std::nullopt;
      o.quirks.firmwareVersion = static_cast<int>(n);
    } else if (arg == "--firmware-text") {
      if (!value(text)) return std::nullopt;
      if (text.empty() || text.size() > 241) {
        error = "--firmware-text: 1 to 241 characters";
        return std::nullopt;
      }
      o.quirks.firmwareText = text;
    } else if (arg == "--name") {
      if (!value(text)) return std::nullopt;
      o.name = text;
    } else if (arg == "--pin") {
      if (!value(text)) return std::nullopt;
      o.pin = text;
    } else if (arg == "--address") {
      if (!value(text)) return std::nullopt;
      if (text.size() != 12) {
        error = "--address: exactly 12 characters";
        return std::nullopt;
      }
      o.address = text;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--wire-log") {
      if (!value(o.wireLog)) return std::nullopt;
    } else {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (o.generation == 0 || o.com == 0) {
    error = "--generation and --com are required";
    return std::nullopt;
  }
  for (const std::string& list : refusals)
    if (!ParseRefusals(list, o.generation, o.quirks, error)) return std::nullopt;
  if (o.generation == 2) {
    if (o.name &&
        (o.name->empty() || o.name->size() > 31 || o.name->find('\0') != std::string::npos)) {
      error = "--name: 1 to 31 characters for the second generation";
      return std::nullopt;
    }
    if (o.pin && (o.pin->empty() || o.pin->size() > 12)) {
      error = "--pin: 1 to 12 characters for the second generation";
      return std::nullopt;
    }
  }
  return o;
}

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
