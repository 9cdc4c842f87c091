// registry_tool write <key> <name> <value> | read <key> <name>
// A separate process for the tests: it shares nothing with the test but the
// hive file under $XDG_CONFIG_HOME.
#include <cstdio>
#include <cstring>

#include "vcl/Registry.h"

int main(int argc, char** argv) {
  vcl::TRegistry reg;
  try {
    if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
      reg.OpenKey(argv[2], true);
      reg.WriteString(argv[3], argv[4]);
      return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "read") == 0) {
      if (!reg.OpenKeyReadOnly(argv[2])) return 2;
      std::fputs(reg.ReadString(argv[3]).c_str(), stdout);
      return 0;
    }
  } catch (const vcl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: registry_tool write KEY NAME VALUE | read KEY NAME\n");
  return 64;
}
