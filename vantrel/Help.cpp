#include "Help.h"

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

}  // namespace

std::string ToolHelp() {
  return std::string(R"(Usage: vantrel COMMAND [ARGUMENTS] [OPTIONS]

Finds, reads and provisions Bluetooth serial adapters of both generations
(first: AT commands, second: binary frames) over their serial ports.

Commands:
  ports                        list the COM ports and whether you may open them
  detect [PORT...]             find the generation and baud rate of each adapter
  read PORT...                 show every setting of the adapters
  write PORT... KEY=VALUE...   store settings in the adapters

  vantrel COMMAND --help       help on one command (-h, anywhere)
  vantrel --version            the tool's version

Every command takes --json for output that scripts read. Options may stand
anywhere after the command; -- ends them. A first SIGINT or SIGTERM finishes
the exchange in flight and prints the results so far; every port is left
with the line settings it had.
)") + kPort +
         kExitStatus + "\nSee vantrel(1) for the keys, the JSON shapes and examples.\n";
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
           kPatience + kJson + R"(, "firmware", "settings":
                     generation 1: {"UR", "DM", "US", "DD", "UP", "AC", "BD",
                       "DN", "PC", "RB"} with the values as the adapter gives them
                     generation 2: {"role", "discoverable", "remote_set",
                       "remote", "secure", "pin", "uart_baud",
                       "uart_stop_bits", "uart_parity", "name", "flow",
                       "flow_in_force"}
)" + kPort +
           kExitStatus;
  if (command == "write")
    return std::string(R"(Usage: vantrel write PORT... KEY=VALUE... [--generation 1|2] [--baud N]
                     [--no-restart] [--patience MS] [--json]

Writes each setting and confirms it: the first generation by the adapter's
answer, the second by its result byte. Every value is checked before
anything is sent; a bad one is refused with its reason and nothing is
written. The same settings go to every PORT, in parallel.

First generation keys (values as the adapter takes them):
  DM 0 master, 1 slave     DD 0|1 discoverable      AC 0|1 auto reconnect
  DN name, 1-31 characters PC PIN, 1-12 characters  RB remote address, 12 characters
  UR 1200 ... 460800       US 0 one, 1 two stop bits
  UP parity code, with Atrelle's entry for it and the parity on the line:
     0 "None" (no parity), 1 "Even" (odd parity), 2 "Odd" (even parity)
  Texts may not hold '#', '~', DEL nor characters below 32. When every
  setting is confirmed the adapter is restarted (ATINI#) unless --no-restart.

Second generation keys, written per group (role, security, UART, name, flow
control): the group is read, the given keys changed, the group checked as
the second program checks it, and sent.
  role master|slave   discoverable true|false   remote_set true|false
  remote ADDRESS (12 characters for a master or with remote_set)
  secure true|false   pin 1-12 characters        name 1-31 characters
  uart_baud 1200 ... 1382400 (legacy firmware: 9600 ... 1382400)
  uart_stop_bits 1|2  uart_parity none|odd|even  flow true|false
  Texts of both generations are 8-bit: typed text goes out in Latin-1, and
  a character beyond it is refused.
  UART and flow control settings come into force when the adapter is next
  powered up.

  --generation 1|2   the adapter's generation
  --baud N           the rate of the adapter's serial side
  --no-restart       first generation: do not restart the adapter)") +
           kPatience + kJson + R"(, "written": [{"key",
                     "value", "result", "answer"}], "restarted"; result is
                     confirmed, refused, unconfirmed, not_sent or interrupted
)" + kPort +
           kExitStatus;
  return ToolHelp();
}

// VANTREL_VERSION is the project's version, given by the build.
std::string VersionText() { return "vantrel " VANTREL_VERSION "\n"; }

}  // namespace vantrel
