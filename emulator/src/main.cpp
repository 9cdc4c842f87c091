// adapter-emulator: an emulated Bluetooth serial adapter on a pseudo-terminal.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "comm/com_names.h"
#include "emulator/command_line.h"
#include "emulator/port_link.h"
#include "emulator/pty_server.h"

int main(int argc, char** argv) {
  using namespace emulator;
  std::string error;
  std::optional<CliOptions> options =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "adapter-emulator: " << error << "\n(see adapter-emulator --help)\n";
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }

  // Signals arrive through a descriptor, so the serving loop sees them in
  // its one poll and the link is always removed.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGHUP}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::perror("adapter-emulator: signalfd");
    return 1;
  }

  PtyServer pty;
  if (!pty.Open(error)) {
    std::cerr << "adapter-emulator: " << error << "\n";
    return 1;
  }
  PortLink link;
  if (!link.Create(comm::ConfigDir(), options->com, pty.device(), error)) {
    std::cerr << "adapter-emulator: " << error << "\n";
    return 1;
  }
  std::cout << link.path() << " " << pty.device() << std::endl;

  std::unique_ptr<Adapter> adapter = MakeAdapter(*options);
  PtyServer::Log log;
  if (options->verbose) log = [](const std::string& line) { std::cerr << line << std::endl; };
  const int served = pty.Serve(*adapter, signalFd, log);
  if (served != 0) std::perror("adapter-emulator: serving");
  link.Remove();
  return served == 0 ? 0 : 1;
}
