#pragma once
// Which other processes hold a device open, as far as /proc lets this user
// see. The far end of a pseudo-terminal (the process holding its master: an
// emulated adapter, a terminal) is no competitor and is left out.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace comm::detail {

struct Holder {
  pid_t pid;
  std::string name;  // argv[0] without its folder, one printable line
};

// One pass over every other process's open files, for any number of
// devices: a device is known by its number (and a pseudo-terminal by its
// devpts instance too), not by the path /proc shows, which in another mount
// namespace may name another device.
class HolderScan {
 public:
  explicit HolderScan(const std::string& proc = "/proc");
  // Oldest first; this process is never among them. `device` may be a link
  // to the device (/dev/serial/by-id/..., a ports folder entry).
  std::vector<Holder> Of(const std::string& device) const;

 private:
  using NodeKey = std::pair<dev_t, dev_t>;
  static NodeKey KeyOf(const struct stat& node);
  struct Process {
    pid_t pid;
    std::set<NodeKey> nodes;      // character devices open
    std::set<std::string> paths;  // what /proc shows of its descriptors
  };
  std::string proc_;
  std::vector<Process> processes_;
};

// A scan of its own.
std::vector<Holder> FindHolders(const std::string& device, const std::string& proc = "/proc");
// The scan of the OneHolderScan in force, taken at its first use; a scan of
// its own when none is.
std::vector<Holder> FindHoldersShared(const std::string& device);

// The processes that hold the master of the pseudo-terminal `device`
// (/dev/pts/N): its far end, an emulator or a terminal.
std::vector<pid_t> MasterHolders(const std::string& device, const std::string& proc = "/proc");

// When process `pid` started, in wall-clock milliseconds; nullopt when /proc
// does not tell.
std::optional<int64_t> ProcessStartMs(pid_t pid, const std::string& proc = "/proc");

// The program's name of process `pid`; empty when /proc does not tell.
std::string ProgramName(pid_t pid, const std::string& proc = "/proc");

// The target of a symbolic link; empty when `path` is none.
std::string ReadLink(const std::string& path);

}  // namespace comm::detail
