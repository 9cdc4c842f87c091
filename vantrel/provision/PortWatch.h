#pragma once
// Hot plug for the provisioning station: tells the COM ports that appeared
// since the last look, through inotify on /dev and the ports folder.
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace vantrel {

class PortWatch {
 public:
  // The ports there now are the bench's own and are not reported.
  explicit PortWatch(comm::DeviceRoots roots = comm::DeviceRoots::System());
  ~PortWatch();
  PortWatch(const PortWatch&) = delete;
  PortWatch& operator=(const PortWatch&) = delete;

  // Waits up to `timeoutMs` for a change, or until `wakeFd` (a signal's
  // pipe; -1 for none) is readable, and returns the ports that are new since
  // the last call. A port that went away and came back is new again.
  std::vector<comm::ComPort> Wait(int timeoutMs, int wakeFd = -1);

  // The ports there when the watch began.
  const std::vector<comm::ComPort>& Present() const { return present_; }

 private:
  void WatchFolders();
  std::vector<comm::ComPort> Changes();

  comm::DeviceRoots roots_;
  int inotify_ = -1;
  int portsWatch_ = -1;
  std::vector<comm::ComPort> known_;
  std::vector<comm::ComPort> present_;
};

}  // namespace vantrel
