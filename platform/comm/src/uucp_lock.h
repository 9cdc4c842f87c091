#pragma once
// The UUCP lock file of a serial device, /run/lock/LCK..<device's name>, as
// picocom, minicom and cu take it: ten characters of ASCII pid and a line
// end. Programs that honour it keep out of each other's way before any of
// them opens the device.
#include <sys/types.h>

#include <string>

#include "comm/status.h"

namespace comm::detail {

// $VANTREL_LOCK_DIR when set (tests), else /run/lock.
std::string LockDir();
// LockDir()/LCK..<the last part of `device`'s path, links followed>.
std::string LockPath(const std::string& device);
// The live process whose lock `device` has, 0 for none (no file, or the
// pid in it is gone).
pid_t LockHolder(const std::string& device);

class UucpLock {
 public:
  UucpLock() = default;
  ~UucpLock() { Release(); }
  UucpLock(UucpLock&& other) noexcept;
  UucpLock& operator=(UucpLock&&) = delete;
  UucpLock(const UucpLock&) = delete;

  // InUse (EBUSY) when a live process holds the lock, this one included
  // (another Port of ours has the device); a stale lock (its pid is gone) is
  // removed. When the folder will not take our file (missing, read-only, not
  // ours to write), goes on without a lock, and the trace says why.
  Status Take(const std::string& device);
  // Removes the file if it still names this process.
  void Release();
  bool held() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace comm::detail
