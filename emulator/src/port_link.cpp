#include "emulator/port_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "comm/com_names.h"

namespace emulator {
namespace {

std::string ReadLink(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, n);
}

std::string Failed(const std::string& what, const files::IoResult& r) {
  errno = r.err;
  return what + ": " + std::strerror(r.err);
}

}  // namespace

PortLink::~PortLink() { Remove(); }

bool PortLink::Create(const std::string& configDir, int com, const std::string& device,
                      std::string& error, files::FileOps& ops) {
  Remove();
  const std::string name = comm::ComName(com);
  const std::string ports = configDir + "/ports", locks = configDir + "/emulator";
  for (const std::string& folder : {ports, locks}) {
    if (files::IoResult r = files::MakeFolders(folder, ops); !r.ok()) {
      error = Failed("cannot create " + folder, r);
      return false;
    }
  }
  const std::string lockPath = locks + "/" + name + ".lock";
  files::LockFile lock(lockPath, std::chrono::milliseconds(0));
  if (const files::IoResult& r = lock.result(); !r.ok()) {
    const bool held = r.err == EWOULDBLOCK && std::strcmp(r.step, "lock") == 0;
    error =
        held ? name + " is served by another emulator"
             : Failed((r.step == std::string("lock") ? "cannot lock " : "cannot open ") + lockPath,
                      r);
    errno = r.err;
    return false;
  }
  const std::string link = ports + "/" + name;
  struct stat st;
  if (::lstat(link.c_str(), &st) == 0) {
    const std::string target = S_ISLNK(st.st_mode) ? ReadLink(link) : std::string();
    if (target.rfind("/dev/pts/", 0) != 0) {
      errno = EEXIST;
      error = link +
              (S_ISLNK(st.st_mode) ? " already maps to " + target : " exists and is no link") +
              "; not replacing it";
      return false;
    }
  }
  // Under our lock no other emulator is linking this number: what a killed
  // one left half-made is ours to sweep.
  files::RemoveStaleTemps(link, ops);
  // Renamed over a stale link in one step, so a reader never finds none.
  if (files::IoResult r = files::ReplaceWithLink(link, device, ops); !r.ok()) {
    // Renamed in place but not made durable: no emulator will serve it.
    if (ReadLink(link) == device) ::unlink(link.c_str());
    error = Failed("cannot link " + link, r);
    return false;
  }
  path_ = link;
  device_ = device;
  lock_ = std::move(lock);
  return true;
}

void PortLink::Remove() {
  if (!path_.empty() && ReadLink(path_) == device_) ::unlink(path_.c_str());
  path_.clear();
  lock_.reset();
}

}  // namespace emulator
