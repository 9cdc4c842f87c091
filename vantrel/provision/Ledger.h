#pragma once
// The ledger: JSON lines a run appends as it works on each adapter, so a
// bench keeps the record of which adapter got what, even when the run is
// killed.
#include <mutex>
#include <string>

namespace vantrel {

class Ledger {
 public:
  Ledger() = default;
  ~Ledger();
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // Opens `path` for appending, made readable by its owner only when new
  // (the lines hold settings), and checks that a line can be synced there.
  // False with the reason: a missing folder, no right to write, a file
  // that is no regular file.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Appends `line` and a line end in one write and waits for the disk, so a
  // crash or a pulled plug loses no finished line and tears none. Any
  // thread. False with the reason.
  bool Append(const std::string& line, std::string& error);

 private:
  std::mutex mutex_;
  std::string path_;
  int fd_ = -1;
};

// Opens, appends one line, closes.
bool AppendLedgerLine(const std::string& path, const std::string& line, std::string& error);

}  // namespace vantrel
