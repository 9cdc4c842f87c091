// A serial-port user for the emulator tests: opens a port through the port
// layer (exclusive, as the programs open it), says so and, with "hold",
// keeps it until killed. Exit 1 with the reason when the open fails.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "comm/port.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: port_client PORT [hold]\n");
    return 2;
  }
  comm::Port port;
  const comm::Status opened = port.Open(argv[1]);
  if (!opened) {
    std::printf("%s: %s\n", argv[1], opened.Message().c_str());
    return 1;
  }
  std::printf("opened %s\n", argv[1]);
  std::fflush(stdout);
  if (argc > 2 && std::string(argv[2]) == "hold")
    for (;;) ::pause();
  return 0;
}
