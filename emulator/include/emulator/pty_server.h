#pragma once
// Serves an adapter on the master side of a pseudo-terminal; hosts open the
// slave device as their serial port, one after another.
#include <functional>
#include <string>

#include "emulator/adapter.h"

namespace emulator {

class PtyServer {
 public:
  PtyServer() = default;
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal in raw mode. On failure returns false, keeps
  // errno and says why in `error`.
  bool Open(std::string& error);
  const std::string& device() const { return device_; }

  using Log = std::function<void(const std::string&)>;
  using Wire = std::function<void(std::string_view)>;
  // Serves until SIGINT, SIGTERM or SIGHUP is read from `signalFd` (a
  // signalfd that also carries SIGUSR1, which restarts the adapter). When the
  // last host closes the slave, even killed, its exclusive flag is cleared.
  // `received` sees every byte the host writes, silent or not. Returns 0, or
  // -1 with errno when the pseudo-terminal fails.
  int Serve(Adapter& adapter, int signalFd, const Log& log = {}, const Wire& received = {});

  // Without inotify, while no host holds the slave, the master reports a
  // hang-up at every poll; the server then looks again this often instead of
  // spinning.
  static constexpr int kIdleLookMs = 50;

 private:
  // Called when something closed the slave: true when no host holds it any
  // more, which clears its exclusive flag and drops replies nobody read.
  bool HostsLeft();
  void DrainEvents();

  int master_ = -1;
  int keeper_ = -1;  // our own slave descriptor, -1 without inotify
  int watch_ = -1;   // inotify on the slave device
  std::string device_;
};

// A request as a log line: text with escapes (gen 1) or hex bytes (gen 2).
std::string Printable(std::string_view bytes, int generation);

}  // namespace emulator
