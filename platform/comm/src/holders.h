#pragma once
// Which other processes hold a device open, as far as /proc lets this user
// see. The far end of a pseudo-terminal (the process holding its master: an
// emulated adapter, a terminal) is no competitor and is left out.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace comm::detail {

struct Holder {
  pid_t pid;
  std::string name;  // argv[0] without its folder, one printable line
};

// Oldest first; this process is never among them. `device` may be a link to
// the device (/dev/serial/by-id/..., a ports folder entry).
std::vector<Holder> FindHolders(const std::string& device, const std::string& proc = "/proc");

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
