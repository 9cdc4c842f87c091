// The device roots, the config folder ($CONFIG) and its ports folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "comm/stale_links.h"
#include "device_map.h"
#include "list_dir.h"
#include "ports_folder.h"

namespace comm {

namespace {

std::string PortsLink(const DeviceRoots& roots, int n) {
  return roots.config + "/ports/" + ComName(n);
}

// An entry claims its number unless it is a stale link (its emulator was
// killed before it could clean up).
bool ClaimsNumber(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return !StaleReason(path);
}

}  // namespace

std::string ConfigDir() {
  // Relative values are ignored, as the XDG base directory rules ask.
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/vantrel";
  const char* home = getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    base = pw->pw_dir;
  }
  return base + "/.config/vantrel";
}

namespace {
// Installed while other threads may ask; the lock keeps a reader from
// copying roots that are being replaced.
std::mutex installedMutex;
std::vector<const DeviceRoots*> installed;
}  // namespace

DeviceRoots DeviceRoots::System() {
  {
    std::lock_guard lock(installedMutex);
    if (!installed.empty()) return *installed.back();
  }
  DeviceRoots roots;
  roots.config = ConfigDir();
  // Only an absolute folder, as for XDG_CONFIG_HOME.
  if (const char* sysfs = getenv("VANTREL_SYSFS"); sysfs && sysfs[0] == '/') roots.sysfs = sysfs;
  return roots;
}

ScopedDeviceRoots::ScopedDeviceRoots(DeviceRoots roots) : roots_(std::move(roots)) {
  std::lock_guard lock(installedMutex);
  installed.push_back(&roots_);
}

ScopedDeviceRoots::~ScopedDeviceRoots() {
  std::lock_guard lock(installedMutex);
  installed.erase(std::find(installed.begin(), installed.end(), &roots_));
}

namespace detail {

PortsEntry LookUpPortsFolder(const DeviceRoots& roots, int n) {
  if (roots.config.empty()) return {};  // no folder, not "/ports"
  std::string link = PortsLink(roots, n);
  if (!ClaimsNumber(link)) return {};
  if (!IsTerminalDevice(link, roots)) return {true, std::nullopt, {}};
  return {true, Canonical(link), link};
}

std::set<int> ClaimedNumbers(const DeviceRoots& roots) {
  std::set<int> claimed;
  if (roots.config.empty()) return claimed;
  for (const std::string& name : ListDir(roots.config + "/ports")) {
    // Only the exact name that LookUpPortsFolder would find.
    if (auto n = ParseComName(name, ComNameForm::Entry))
      if (ClaimsNumber(PortsLink(roots, *n))) claimed.insert(*n);
  }
  return claimed;
}

}  // namespace detail

}  // namespace comm
