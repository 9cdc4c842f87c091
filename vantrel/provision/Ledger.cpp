#include "vantrel/provision/Ledger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel {

namespace {

std::string Reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

bool Sync(int fd) { return ::fdatasync(fd) == 0 || errno == EINVAL; }

}  // namespace

Ledger::~Ledger() {
  if (fd_ >= 0) ::close(fd_);
}

bool Ledger::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0) {
    error = Reason(path, errno);
    return false;
  }
  struct stat st {};
  // A terminal or a pipe takes lines but keeps none.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
  } else if (!Sync(fd_)) {
    error = Reason(path, errno);
  } else {
    return true;
  }
  ::close(fd_);
  fd_ = -1;
  return false;
}

bool Ledger::Append(const std::string& line, std::string& error) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) {
    error = path_ + ": the ledger is not open";
    return false;
  }
  const std::string text = line + "\n";
  // One write: O_APPEND puts it whole at the end.
  const ssize_t n = ::write(fd_, text.data(), text.size());
  if (n != static_cast<ssize_t>(text.size())) {
    error = Reason(path_, n < 0 ? errno : ENOSPC);
    return false;
  }
  if (!Sync(fd_)) {
    error = Reason(path_, errno);
    return false;
  }
  return true;
}

bool AppendLedgerLine(const std::string& path, const std::string& line, std::string& error) {
  Ledger ledger;
  return ledger.Open(path, error) && ledger.Append(line, error);
}

}  // namespace vantrel
