/*
 * Turns a failed port operation into a sentence a user can act on. Diagnose picks the explanation
 * by the kind of failure and looks at the file system, the open files under /proc and the lock
 * file for details; Explain joins its subject and reason. ReportFailure hands the raw failure to
 * the installed reporter, or prints the explanation to stderr when there is none. The lookups run
 * after the failure, so they show the system as it is by then.
 */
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

#include "comm/stale_links.h"
#include "holders.h"
#include "report.h"
#include "uucp_lock.h"

namespace comm {
namespace {

// The returned pointer may be a constant string instead of the buffer, so the result has to be
// taken from the return value.
std::string ErrnoText(int err) {
  char buffer[128];
  return strerror_r(err, buffer, sizeof buffer);  // GNU variant
}

// "crw-rw----"
std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : "-";
  const char* letters = "rwxrwxrwx";
  // 0400 is the owner's read bit and each shift moves one letter to the right: 0660 sets bits 0,
  // 1, 3 and 4, giving "rw-rw----".
  for (int bit = 0; bit < 9; ++bit) text += (mode & (0400 >> bit)) ? letters[bit] : '-';
  return text;
}

// An id with no entry in the group database is shown as its number. The name is copied at once,
// since the next lookup may overwrite the library's record.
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
  // A name that is already the device path is not repeated in parentheses.
  std::string who = f.name;
  if (auto n = ParseComName(f.name)) who = ComName(*n);
  if (!f.device.empty() && f.device != who) who += " (" + f.device + ")";
  return who;
}

// Also reached for an open that failed with ENOTTY, so the path or link may well exist and merely
// lead to something that is no serial port.
Diagnosis NotFound(const PortFailure& f, const DeviceRoots& roots) {
  auto n = ParseComName(f.name);
  if (!n) {
    // Only an absolute path names a device; other text is no port at all.
    if (f.name.empty() || f.name[0] != '/') return {"\"" + f.name + "\"", "no such port"};
    struct stat st;
    if (stat(f.name.c_str(), &st) != 0) return {f.name, "no such device"};
    return {f.name, "not a serial device"};
  }
  const std::string com = ComName(*n);
  const std::string link = roots.config + "/ports/" + com;
  if (std::string target = detail::ReadLink(link); !target.empty()) {
    struct stat st;
    // stat follows the link, so a failure here means the target cannot be reached, though the link
    // itself was just read.
    if (stat(link.c_str(), &st) != 0)
      return {com, link + " points to " + target + ", which does not exist"};
    if (auto why = StaleReason(link)) return {com, link + " is stale: " + *why};
    return {com, link + " points to " + target + ", which is not a serial device"};
  }
  std::string known;
  // Listing the numbers that do exist lets the user spot a wrong one, as in "this system has COM1,
  // COM3".
  for (const ComPort& port : ListComPorts(roots))
    known += (known.empty() ? "" : ", ") + ComName(port.number);
  return {com, "no such port; this system has " +
                   (known.empty() ? std::string("no serial ports") : known)};
}

// Mode 0660 leads to the advice to join the group; 0640 gives 040 under the mask 060, so joining
// would not allow writing and the owner is named instead. If the device cannot be examined, the
// bare "permission denied" remains.
std::string Refused(const PortFailure& f) {
  std::string text = "permission denied";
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

}  // namespace

// Gives text like "picocom (pid 812), ? (pid 901)". Empty means that no holder was visible, not
// that there is none: /proc may hide other users' open files.
std::string HoldersOf(const std::string& device, const std::string& proc) {
  std::string holders;
  for (const detail::Holder& h : detail::FindHolders(device, proc))
    holders += (holders.empty() ? "" : ", ") + (h.name.empty() ? "?" : h.name) + " (pid " +
               std::to_string(h.pid) + ")";
  return holders;
}

Diagnosis Diagnose(const PortFailure& f, const DeviceRoots& roots, const std::string& proc) {
  if (f.status.ok()) return {};
  // The system's error text is more exact than the kind's name, which serves only when no errno
  // was recorded.
  const std::string why =
      f.status.sysErrno ? ErrnoText(f.status.sysErrno) : KindName(f.status.kind);
  const std::string subject = Subject(f);
  // Tested before the kind, because a device lost while open can fail with various errors. A
  // failed open is left to the cases below, which can say more.
  if (f.gone && f.operation != "open")
    return {subject, "the device went away while open (unplugged?): " + why};
  switch (f.status.kind) {
    case ErrorKind::NotFound:
      if (f.operation == "open") return NotFound(f, roots);
      return {subject, "the device is gone: " + why};
    case ErrorKind::Permission:
      return {subject, Refused(f)};
    case ErrorKind::InUse: {
      // An open descriptor is the stronger evidence, so the lock file is consulted only when no
      // holder is found. Without a device path neither lookup is possible.
      std::string holders = f.device.empty() ? std::string() : HoldersOf(f.device, proc);
      if (!holders.empty()) return {subject, "the port is in use by " + holders};
      // Not open, but claimed by its lock file, as picocom and minicom take it.
      if (pid_t pid = f.device.empty() ? 0 : detail::LockHolder(f.device)) {
        std::string name = detail::ProgramName(pid, proc);
        return {subject, "the port is in use by " + (name.empty() ? "?" : name) + " (pid " +
                             std::to_string(pid) + "), which holds its lock file " +
                             detail::LockPath(f.device)};
      }
      return {subject, "the port is in use by another program"};
    }
    case ErrorKind::Unsupported:
      // Something that exists but is no terminal.
      if (f.operation == "open" && f.status.sysErrno == ENOTTY) return NotFound(f, roots);
      // The device is a terminal but rejected this request, so the operation is named along with
      // the system's reason.
      return {subject, f.operation + " refused by the device: " + why};
    default:
      return {subject, f.operation + " failed: " + why};
  }
}

std::string Explain(const PortFailure& f, const DeviceRoots& roots, const std::string& proc) {
  const Diagnosis d = Diagnose(f, roots, proc);
  return d.reason.empty() ? std::string() : d.subject + ": " + d.reason;
}

namespace {

std::mutex reporterMutex;
// Built at first use, so a reporter can be installed even while other files' globals are still
// being initialised. Access it only with reporterMutex held.
FailureReporter& Reporter() {
  static FailureReporter reporter;
  return reporter;
}

}  // namespace

// An empty reporter brings back the line on stderr.
void SetFailureReporter(FailureReporter reporter) {
  std::lock_guard lock(reporterMutex);
  Reporter() = std::move(reporter);
}

void detail::ReportFailure(const PortFailure& failure) {
  FailureReporter reporter;
  {
    std::lock_guard lock(reporterMutex);
    // Copied under the lock and called after it is released, so a reporter may itself call
    // SetFailureReporter without deadlock.
    reporter = Reporter();
  }
  if (reporter) return reporter(failure);
  // One write, so that lines from two threads never interleave.
  std::string line = std::string(program_invocation_short_name) + ": " + Explain(failure) + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace comm
