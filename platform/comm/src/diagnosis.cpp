#include "comm/diagnosis.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>

#include "list_dir.h"
#include "report.h"

namespace comm {
namespace {

std::string ErrnoText(int err) {
  char buffer[128];
  return strerror_r(err, buffer, sizeof buffer);  // GNU variant
}

// "crw-rw----"
std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : "-";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) text += (mode & (0400 >> bit)) ? letters[bit] : '-';
  return text;
}

std::string GroupName(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

std::string UserName(uid_t uid) {
  if (passwd* p = getpwuid(uid)) return p->pw_name;
  return std::to_string(uid);
}

// "COM3 (/dev/ttyUSB0)", "COM3", or the device alone.
std::string Subject(const PortFailure& f) {
  std::string who = f.name;
  if (auto n = ParseComName(f.name)) who = "COM" + std::to_string(*n);
  if (!f.device.empty() && f.device != who) who += " (" + f.device + ")";
  return who;
}

std::string Readlink(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string NotFound(const PortFailure& f, const DeviceRoots& roots) {
  auto n = ParseComName(f.name);
  if (!n) {
    // Only an absolute path names a device; other text is no port at all.
    if (f.name.empty() || f.name[0] != '/') return "\"" + f.name + "\": no such port";
    struct stat st;
    if (stat(f.name.c_str(), &st) != 0) return f.name + ": no such device";
    return f.name + ": not a serial device";
  }
  const std::string com = "COM" + std::to_string(*n);
  const std::string link = roots.config + "/ports/" + com;
  if (std::string target = Readlink(link); !target.empty()) {
    struct stat st;
    if (stat(link.c_str(), &st) != 0)
      return com + ": " + link + " points to " + target + ", which does not exist";
    return com + ": " + link + " points to " + target + ", which is not a serial device";
  }
  std::string known;
  for (const ComPort& port : ListComPorts(roots))
    known += (known.empty() ? "" : ", ") + ("COM" + std::to_string(port.number));
  return com + ": no such port; this system has " +
         (known.empty() ? std::string("no serial ports") : known);
}

std::string Refused(const PortFailure& f) {
  std::string text = Subject(f) + ": permission denied";
  struct stat st;
  if (f.device.empty() || stat(f.device.c_str(), &st) != 0) return text;
  const std::string groupName = GroupName(st.st_gid);
  text += ": " + f.device + " belongs to user " + UserName(st.st_uid) + " and group " + groupName +
          " (" + ModeText(st.st_mode) + ")";
  // The group is the way in only when it may read and write.
  if ((st.st_mode & 060) == 060)
    return text + "; add yourself to the group " + groupName + ", then log in again";
  return text + "; only its owner may open it";
}

// The program's own name: argv[0] without its folder; the kernel's name
// (cut to 15 characters) when the command line is hidden or empty.
std::string ProgramName(const std::string& processDir) {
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
  for (const std::string& fd : detail::ListDir(processDir + "/fd")) {
    const std::string target = Readlink(processDir + "/fd/" + fd);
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

}  // namespace

namespace {

// Whether the descriptor `fdPath` (whose link reads `target`) is open on
// `device`, reached by whatever name: /proc shows the kernel's path, and the
// user may have named a link to it (/dev/serial/by-id/..., ports/COMn).
bool OpenOn(const std::string& fdPath, const std::string& target, const std::string& device,
            const std::string& resolved, const struct stat* node) {
  if (target == device || target == resolved) return true;
  // The same device node under another path; only device files are looked
  // at, so no stat waits on a network file.
  struct stat st;
  return node && target.rfind("/dev/", 0) == 0 && stat(fdPath.c_str(), &st) == 0 &&
         S_ISCHR(st.st_mode) && st.st_rdev == node->st_rdev;
}

}  // namespace

std::string HoldersOf(const std::string& device, const std::string& proc) {
  std::string holders;
  char real[PATH_MAX];
  const std::string resolved = realpath(device.c_str(), real) ? real : device;
  struct stat deviceNode;
  const bool isNode = stat(resolved.c_str(), &deviceNode) == 0 && S_ISCHR(deviceNode.st_mode);
  const std::string self = std::to_string(getpid());
  std::vector<std::string> pids;
  for (std::string& name : detail::ListDir(proc))
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name != self)
      pids.push_back(std::move(name));
  // Oldest first, whatever order the folder lists them in.
  std::sort(pids.begin(), pids.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& pid : pids) {
    const std::string fdDir = proc + "/" + pid + "/fd";
    for (const std::string& fd : detail::ListDir(fdDir)) {
      if (fd == "." || fd == "..") continue;
      const std::string fdPath = fdDir + "/" + fd;
      if (!OpenOn(fdPath, Readlink(fdPath), device, resolved, isNode ? &deviceNode : nullptr))
        continue;
      if (HoldsMasterOf(proc + "/" + pid, resolved)) break;
      std::string name = ProgramName(proc + "/" + pid);
      holders += (holders.empty() ? "" : ", ") + (name.empty() ? "?" : name) + " (pid " + pid + ")";
      break;
    }
  }
  return holders;
}

std::string Explain(const PortFailure& f, const DeviceRoots& roots, const std::string& proc) {
  if (f.status.ok()) return {};
  const std::string why =
      f.status.sysErrno ? ErrnoText(f.status.sysErrno) : KindName(f.status.kind);
  if (f.gone && f.operation != "open")
    return Subject(f) + ": the device went away while open (unplugged?): " + why;
  switch (f.status.kind) {
    case ErrorKind::NotFound:
      if (f.operation == "open") return NotFound(f, roots);
      return Subject(f) + ": the device is gone: " + why;
    case ErrorKind::Permission:
      return Refused(f);
    case ErrorKind::InUse: {
      std::string holders = f.device.empty() ? std::string() : HoldersOf(f.device, proc);
      return Subject(f) + ": the port is in use" +
             (holders.empty() ? " by another program" : " by " + holders);
    }
    case ErrorKind::Unsupported:
      // Something that exists but is no terminal.
      if (f.operation == "open" && f.status.sysErrno == ENOTTY) return NotFound(f, roots);
      return Subject(f) + ": " + f.operation + " refused by the device: " + why;
    default:
      return Subject(f) + ": " + f.operation + " failed: " + why;
  }
}

namespace {

std::mutex reporterMutex;
FailureReporter& Reporter() {
  static FailureReporter reporter;
  return reporter;
}

}  // namespace

void SetFailureReporter(FailureReporter reporter) {
  std::lock_guard lock(reporterMutex);
  Reporter() = std::move(reporter);
}

void detail::ReportFailure(const PortFailure& failure) {
  FailureReporter reporter;
  {
    std::lock_guard lock(reporterMutex);
    reporter = Reporter();
  }
  if (reporter) return reporter(failure);
  // One write, so that lines from two threads never interleave.
  std::string line = std::string(program_invocation_short_name) + ": " + Explain(failure) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace comm
