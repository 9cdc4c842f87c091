// vantrel-emulator: an emulated Bluetooth serial adapter on a pseudo-terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "comm/com_names.h"
#include "emulator/command_line.h"
#include "emulator/port_link.h"
#include "emulator/pty_server.h"
#include "project/version.h"

// Turns the command line into a running emulator: options choose the adapter, a pseudo-terminal
// carries its bytes, and a link under the config folder maps the COM number to that terminal.
// Control then stays in Serve until a signal or an error ends it. The terminal must be open before
// the link is made, since the link points at its device.
int main(int argc, char** argv) {
  using namespace emulator;
  std::string error;
  std::optional<CliOptions> options =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "vantrel-emulator: " << error << "\n(see vantrel-emulator --help)\n";
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }
  if (options->version) {
    std::cout << project::VersionLine("vantrel-emulator");
    return 0;
  }

  // Signals arrive through a descriptor, so the serving loop sees them in
  // its one poll and the link is always removed.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGHUP}) sigaddset(&signals, s);
  // Blocked, or the default action would kill the process before the descriptor could report the
  // signal.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::perror("vantrel-emulator: signalfd");
    return 1;
  }

  // Left empty without a wire log; Serve tests it before each call.
  PtyServer::Wire wire;
  if (!options->wireLog.empty()) {
    // Unbuffered appends, so a reader sees each chunk as soon as it came.
    const int fd =
        ::open(options->wireLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::perror(("vantrel-emulator: " + options->wireLog).c_str());
      return 1;
    }
    wire = [fd](std::string_view bytes) {
      if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror("vantrel-emulator: wire log");
    };
  }

  PtyServer pty;
  if (!pty.Open(error)) {
    std::cerr << "vantrel-emulator: " << error << "\n";
    return 1;
  }
  PortLink link;
  if (!link.Create(comm::ConfigDir(), options->com, pty.device(), error)) {
    std::cerr << "vantrel-emulator: " << error << "\n";
    return 1;
  }
  // Flushed at once, so a launcher reading a pipe gets both paths before serving starts.
  std::cout << link.path() << " " << pty.device() << std::endl;

  std::unique_ptr<Adapter> adapter = MakeAdapter(*options);
  PtyServer::Log log;
  if (options->verbose) log = [](const std::string& line) { std::cerr << line << std::endl; };
  // SIGUSR1 restarts the adapter and serving goes on; the other three signals make this return 0.
  const int served = pty.Serve(*adapter, signalFd, log, wire);
  // Reported before Remove, whose system calls may overwrite errno.
  if (served != 0) std::perror("vantrel-emulator: serving");
  link.Remove();
  return served == 0 ? 0 : 1;
}
