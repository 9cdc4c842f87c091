#pragma once
// The command line: `vantrel [--json] COMMAND [PROFILE] [PORT...] [KEY=VALUE...] [options]`.
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct Invocation {
  std::string command;  // ports, detect, read, write; empty for the tool's own options
  bool help = false;
  bool version = false;
  bool completionTable = false;  // what the bash completion reads
  bool json = false;
  bool noRestart = false;
  int generation = 0;  // 0: find out
  int baud = 0;        // 0: find out
  int patienceMs = 0;  // 0: the default
  std::vector<std::string> ports;
  std::vector<std::string> assignments;  // KEY=VALUE words of write
  bool dryRun = false;                   // write, apply: read and tell, send no setting
  bool showSecrets = false;              // read, write, apply: PINs in the clear
  std::string pinFile;                   // write, apply: the PIN's file
  // apply
  std::string profile;
  std::string manifest, ledger;
  bool strict = false;
  bool watch = false;
  bool present = false;              // --watch: the adapters there at the start too
  bool again = false;                // --watch: a manifest line may go to an adapter twice
  bool allowDuplicateNames = false;  // manifest rows may give one name twice
  std::optional<std::string> pin;    // the PIN read from --pin-file
};

// False, with the reason in `error`, for bad usage; `in` then holds what
// was read so far (whether --json was asked, the ports named), so the
// failure can still be told in the form asked for.
//
// The tool's own options (--help, -h, --version, --json) may come before
// the command; every option may come anywhere after it, as `--baud 9600` or
// `--baud=9600`. `--` ends the options. -h or --help anywhere asks for help
// and nothing else. A word that starts with '-' and is no option, and a word
// that is neither a port (COMn or a device path) nor KEY=VALUE, are bad usage.
bool ParseCommandLine(const std::vector<std::string>& args, Invocation& in, std::string& error);

}  // namespace vantrel
