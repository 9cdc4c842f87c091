#pragma once
// $CONFIG/ports/COMn -> the emulator's pseudo-terminal, for as long as the
// emulator runs. One emulator per COM number: each holds a lock on
// $CONFIG/emulator/COMn.lock, so a link into /dev/pts whose lock is free was
// left by an emulator that died and may be replaced. Anything else found
// under the name (a user's own link, a file) is never touched.
#include <optional>
#include <string>

#include "files/private_file.h"

namespace emulator {

class PortLink {
 public:
  PortLink() = default;
  ~PortLink();
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Creates the folders as needed. On failure returns false, keeps errno and
  // says why in `error`.
  bool Create(const std::string& configDir, int com, const std::string& device, std::string& error,
              files::FileOps& ops = files::DefaultFileOps());
  // Removes the link if it still points at our device.
  void Remove();
  const std::string& path() const { return path_; }

 private:
  std::string path_, device_;
  std::optional<files::LockFile> lock_;
};

}  // namespace emulator
