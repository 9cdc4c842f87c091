#include "comm/port.h"

#include <cerrno>
#include <mutex>

#include "comm/testing/backend.h"
#include "comm/com_names.h"
#include "in_process.h"

namespace comm {

namespace {

Status NotOpen() { return Status::FromErrno(EBADF); }

Status Validate(const LineSettings& s) {
  if (s.baudRate <= 0 || s.dataBits < 5 || s.dataBits > 8 || s.stopBits == StopBits::OneAndHalf)
    return Status::Of(ErrorKind::Unsupported);
  return Status::Ok();
}

}  // namespace

Port::Port() = default;
Port::~Port() { Close(); }

Status Port::Open(const std::string& name) {
  std::unique_lock lock(mutex_);
  if (backend_) return Status::Of(ErrorKind::InUse);
  std::unique_ptr<Backend> backend;
  if (InProcessFactory factory = detail::FindInProcessDevice(name)) {
    backend = factory();
    if (!backend) return Status::FromErrno(EBUSY);
  } else {
    std::optional<std::string> path = ResolvePortName(name);
    if (!path) return Status::FromErrno(ENOENT);
    if (Status s = OpenTermios(*path, backend); !s) return s;
  }
  backend_ = std::move(backend);
  closing_ = false;
  return Status::Ok();
}

bool Port::IsOpen() const {
  std::shared_lock lock(mutex_);
  return backend_ != nullptr;
}

void Port::Close() {
  {
    // Wake a waiting reader first, or the exclusive lock below would wait on it.
    std::shared_lock lock(mutex_);
    if (!backend_) return;
    closing_ = true;
    backend_->CancelWait();
  }
  std::unique_lock lock(mutex_);
  if (!backend_) return;
  backend_->Close();
  backend_.reset();
}

Status Port::Configure(const LineSettings& settings) {
  if (Status s = Validate(settings); !s) return s;
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->Configure(settings) : NotOpen();
}

Status Port::ReadSettings(LineSettings& settings) const {
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->ReadSettings(settings) : NotOpen();
}

Status Port::SetDtr(bool on) {
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->SetDtr(on) : NotOpen();
}

Status Port::BytesWaiting(size_t& count) const {
  count = 0;
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->BytesWaiting(count) : NotOpen();
}

Status Port::Purge(Queue queue) {
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->Purge(queue) : NotOpen();
}

Status Port::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  std::shared_lock lock(mutex_);
  return backend_ ? backend_->Read(buffer, size, got) : NotOpen();
}

Status Port::Write(const void* data, size_t size, int deadlineMs, size_t& written) {
  written = 0;
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  if (size == 0) return Status::Ok();
  return backend_->Write(data, size, deadlineMs, written);
}

WaitResult Port::WaitForInput(int quietMs, size_t count) {
  std::shared_lock lock(mutex_);
  if (!backend_) return WaitResult::Failed;
  // Set before Close's cancel; the cancel itself covers a wait that starts
  // between this check and the poll.
  if (closing_) return WaitResult::Cancelled;
  return backend_->WaitForInput(quietMs, count);
}

void Port::CancelWait() {
  std::shared_lock lock(mutex_);
  if (backend_) backend_->CancelWait();
}

bool Port::Gone() const {
  std::shared_lock lock(mutex_);
  return backend_ && backend_->Gone();
}

}  // namespace comm
