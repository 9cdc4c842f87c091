// COM names and the device map over a device tree the input describes: tty
// entries in sysfs (with or without a port type), ports-folder links to a
// few fixed targets, lines of the remembered COM numbers, then a name to
// resolve. Names are kept inside the
// scratch tree; nothing is ever opened but fake files.
#include "comm/com_names.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "registry/serial_map.h"

namespace fs = std::filesystem;

namespace {

// One path component of ours: no separator, no "." or "..", no NUL.
bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const std::string root = fuzz::ScratchDir() + "/tree";
  fs::remove_all(root);
  const comm::DeviceRoots roots{root + "/config", root + "/sys", root + "/dev"};
  fs::create_directories(roots.config + "/ports");
  fs::create_directories(roots.sysfs + "/class/tty");
  fs::create_directories(roots.dev);

  std::error_code ignored;
  for (int entries = 0; !in.Empty() && entries < 32; ++entries) {
    const uint8_t kind = in.Byte();
    if (kind == 0xFF) break;  // the rest is the name to resolve
    std::string name = in.Piece(24);
    if (!SafeName(name)) continue;
    switch (kind % 4) {
      case 0:  // a tty entry without a type
        fs::create_directories(roots.sysfs + "/class/tty/" + name, ignored);
        break;
      case 1:  // a tty entry with a type, and a plain file as its node
        fs::create_directories(roots.sysfs + "/class/tty/" + name, ignored);
        std::ofstream(roots.sysfs + "/class/tty/" + name + "/type") << in.Piece(8);
        std::ofstream(roots.dev + "/" + name);
        break;
      case 2: {  // a ports-folder link to a terminal, to nothing, or to no terminal
        static const char* kTargets[] = {"/dev/ptmx", "/dev/null", "/nonexistent", "."};
        fs::create_symlink(kTargets[(kind >> 2) % 4], roots.config + "/ports/" + name, ignored);
        break;
      }
      case 3:
        if (kind & 0x10) {  // a line of the remembered COM numbers
          std::ofstream(roots.config + "/com-numbers", std::ios::app) << name << "\n";
        } else {  // a ports-folder entry that is no link
          std::ofstream(roots.config + "/ports/" + name);
        }
        break;
    }
  }
  const std::string name(in.Rest());
  comm::ParseComName(name);
  // A typed path would be looked at on the real system: only names are resolved.
  if (!name.empty() && name[0] != '/') comm::ResolvePortName(name, roots);
  int previous = 0;  // one device per number, ascending
  for (const comm::ComPort& port : comm::ListComPorts(roots)) {
    if (port.number <= previous || port.device.empty()) std::abort();
    previous = port.number;
  }
  registry::SerialCommMap(roots);
  return 0;
}
