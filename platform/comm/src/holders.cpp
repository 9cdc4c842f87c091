#include "holders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "comm/holder_scan.h"
#include "list_dir.h"
#include "quirks.h"

namespace comm {
namespace detail {
namespace {

// The program's own name: argv[0] without its folder; the kernel's name
// (cut to 15 characters) when the command line is hidden or empty.
std::string NameIn(const std::string& processDir) {
  std::string name;
  std::getline(std::ifstream(processDir + "/cmdline"), name, '\0');
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty()) std::getline(std::ifstream(processDir + "/comm"), name);
  // Anyone's process may name itself anything: one printable line.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return name;
}

// Whether the process holds the master of the pseudo-terminal `device`: the
// far end (an emulated adapter, which also keeps a slave descriptor of its
// own), not a program using the port.
bool HoldsMasterOf(const std::string& processDir, const std::string& device) {
  const std::string pts = "/dev/pts/";
  if (device.rfind(pts, 0) != 0) return false;
  const std::string index = device.substr(pts.size());
  for (const std::string& fd : ListDir(processDir + "/fd")) {
    const std::string target = ReadLink(processDir + "/fd/" + fd);
    if (target != "/dev/ptmx" && target != "/dev/pts/ptmx") continue;
    std::ifstream info(processDir + "/fdinfo/" + fd);
    for (std::string line; std::getline(info, line);) {
      if (line.rfind("tty-index:", 0) != 0) continue;
      const size_t at = line.find_first_not_of(" \t", 10);
      if (at != std::string::npos && line.substr(at) == index) return true;
    }
  }
  return false;
}

// Device files that are no serial port, by the names the kernel gives them.
bool NoSerialPort(const std::string& path) {
  static const std::set<std::string> kNodes = {
      "/dev/null", "/dev/zero",     "/dev/full", "/dev/random", "/dev/urandom", "/dev/kmsg",
      "/dev/ptmx", "/dev/pts/ptmx", "/dev/fuse", "/dev/kvm",    "/dev/net/tun"};
  static const char* const kFolders[] = {"/dev/shm/",      "/dev/dri/", "/dev/snd/",
                                         "/dev/input/",    "/dev/bus/", "/dev/mqueue/",
                                         "/dev/hugepages/"};
  if (kNodes.count(path)) return true;
  for (const char* folder : kFolders)
    if (path.rfind(folder, 0) == 0) return true;
  return false;
}

}  // namespace

std::string ReadLink(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::vector<pid_t> MasterHolders(const std::string& device, const std::string& proc) {
  std::vector<pid_t> pids;
  for (const std::string& pid : ListDir(proc))
    if (!pid.empty() && pid.size() < 10 &&
        pid.find_first_not_of("0123456789") == std::string::npos &&
        HoldsMasterOf(proc + "/" + pid, device))
      pids.push_back(static_cast<pid_t>(std::stol(pid)));
  return pids;
}

std::optional<int64_t> ProcessStartMs(pid_t pid, const std::string& proc) {
  std::string stat;
  std::getline(std::ifstream(proc + "/" + std::to_string(pid) + "/stat"), stat);
  // The name in parentheses may hold anything; the fields follow the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // starttime is the 22nd field; the 3rd follows the name.
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return std::nullopt;
  const long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0 || field.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // Ticks since boot; boot in wall-clock time from the two clocks now.
  timespec real{}, boot{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const int64_t bootMs =
      (real.tv_sec - boot.tv_sec) * 1000LL + (real.tv_nsec - boot.tv_nsec) / 1000000;
  return bootMs +
         static_cast<int64_t>(std::stoull(field) * 1000 / static_cast<unsigned long long>(ticks));
}

std::string ProgramName(pid_t pid, const std::string& proc) {
  return NameIn(proc + "/" + std::to_string(pid));
}

HolderScan::HolderScan(const std::string& proc) : proc_(proc) {
  const std::string self = std::to_string(getpid());
  std::vector<std::string> pids;
  for (std::string& name : ListDir(proc))
    if (!name.empty() && name.size() < 10 &&
        name.find_first_not_of("0123456789") == std::string::npos && name != self)
      pids.push_back(std::move(name));
  // Oldest first, whatever order the folder lists them in.
  std::sort(pids.begin(), pids.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& pid : pids) {
    Process process{static_cast<pid_t>(std::stol(pid)), {}, {}};
    const std::string fdDir = proc + "/" + pid + "/fd";
    for (const std::string& fd : ListDir(fdDir)) {
      if (fd == "." || fd == "..") continue;
      const std::string fdPath = fdDir + "/" + fd;
      std::string target = ReadLink(fdPath);
      // Only device files are looked at, so no stat waits on a network file,
      // and not those that every process holds and no serial port is.
      if (target.rfind("/dev/", 0) != 0 || NoSerialPort(target)) {
        if (!target.empty() && target[0] == '/') process.paths.insert(std::move(target));
        continue;
      }
      struct stat st;
      if (stat(fdPath.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) process.nodes.insert(KeyOf(st));
      process.paths.insert(std::move(target));
    }
    if (!process.nodes.empty() || !process.paths.empty()) processes_.push_back(std::move(process));
  }
}

HolderScan::NodeKey HolderScan::KeyOf(const struct stat& node) {
  // Pseudo-terminals of two devpts instances share their numbers: the
  // instance tells them apart.
  return {IsPseudoTerminal(node.st_rdev) ? node.st_dev : 0, node.st_rdev};
}

std::vector<Holder> HolderScan::Of(const std::string& device) const {
  std::vector<Holder> holders;
  char real[PATH_MAX];
  const std::string resolved = realpath(device.c_str(), real) ? real : device;
  struct stat node;
  const bool isNode = stat(resolved.c_str(), &node) == 0 && S_ISCHR(node.st_mode);
  const NodeKey key = isNode ? KeyOf(node) : NodeKey{};
  for (const Process& p : processes_) {
    // A device by its number, wherever it was opened from; anything else
    // (what no node stands for) by its path.
    const bool holds =
        isNode ? p.nodes.count(key) > 0 : p.paths.count(device) > 0 || p.paths.count(resolved) > 0;
    if (!holds) continue;
    const std::string dir = proc_ + "/" + std::to_string(p.pid);
    if (HoldsMasterOf(dir, resolved)) continue;
    holders.push_back({p.pid, NameIn(dir)});
  }
  return holders;
}

namespace {
std::mutex sharedMutex;
int sharedScopes = 0;                      // guarded by sharedMutex
std::shared_ptr<const HolderScan> shared;  // guarded by sharedMutex
}  // namespace

std::vector<Holder> FindHolders(const std::string& device, const std::string& proc) {
  return HolderScan(proc).Of(device);
}

std::vector<Holder> FindHoldersShared(const std::string& device) {
  std::shared_ptr<const HolderScan> scan;
  {
    std::lock_guard lock(sharedMutex);
    if (sharedScopes > 0) {
      if (!shared) shared = std::make_shared<const HolderScan>();
      scan = shared;
    }
  }
  return scan ? scan->Of(device) : FindHolders(device);
}

}  // namespace detail

OneHolderScan::OneHolderScan() {
  std::lock_guard lock(detail::sharedMutex);
  ++detail::sharedScopes;
}

OneHolderScan::~OneHolderScan() {
  std::lock_guard lock(detail::sharedMutex);
  if (--detail::sharedScopes == 0) detail::shared.reset();
}

}  // namespace comm
