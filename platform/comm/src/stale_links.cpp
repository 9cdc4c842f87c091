#include "comm/stale_links.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "holders.h"  // ReadLink
#include "list_dir.h"
#include "ports_folder.h"
#include "quirks.h"

namespace comm {

namespace {

// Whether `a` is later than `b`; to the second only when `b` is kept so
// coarsely (a file system without nanoseconds would make every terminal
// opened in the second before the link look younger).
bool Later(const timespec& a, const timespec& b) {
  if (b.tv_nsec == 0) return a.tv_sec > b.tv_sec;
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

std::optional<std::string> StaleReason(const std::string& link) {
  struct stat self, target;
  if (lstat(link.c_str(), &self) != 0 || !S_ISLNK(self.st_mode)) return std::nullopt;
  const std::string to = detail::ReadLink(link);
  if (stat(link.c_str(), &target) != 0) return to + " does not exist";
  if (!S_ISCHR(target.st_mode) || !detail::IsPseudoTerminal(target.st_rdev)) return std::nullopt;
  // A pseudo-terminal's change time is when it was made, unless its mode or
  // owner changed since (writes change only its modification time).
  if (!Later(target.st_ctim, self.st_ctim)) return std::nullopt;
  // Whoever holds its far end tells which: a terminal is no older than the
  // process that opened it. One that /proc hides (another user's) tells
  // nothing, and its terminal is not this user's to open anyway.
  char real[PATH_MAX];
  const std::string device = realpath(link.c_str(), real) ? real : to;
  const int64_t linkMs = self.st_ctim.tv_sec * 1000LL + self.st_ctim.tv_nsec / 1000000;
  const std::vector<pid_t> holders = detail::MasterHolders(device);
  if (holders.empty()) return std::nullopt;
  for (pid_t pid : holders)
    if (auto started = detail::ProcessStartMs(pid); !started || *started <= linkMs)
      return std::nullopt;
  return to + " is younger than the link: the terminal it was made for is gone";
}

std::vector<StaleLink> StalePortsLinks(const DeviceRoots& roots) {
  std::vector<StaleLink> stale;
  if (roots.config.empty()) return stale;
  const std::string folder = roots.config + "/ports/";
  for (const std::string& name : detail::ListDir(folder)) {
    const auto n = ParseComName(name, ComNameForm::Entry);
    if (!n) continue;
    if (auto why = StaleReason(folder + name))
      stale.push_back({*n, folder + name, detail::ReadLink(folder + name), *why});
  }
  std::sort(stale.begin(), stale.end(),
            [](const StaleLink& a, const StaleLink& b) { return a.number < b.number; });
  return stale;
}

}  // namespace comm
