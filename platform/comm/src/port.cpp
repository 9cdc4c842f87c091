/*
 * Opens a serial port or an in-process device behind one interface and makes its use from several
 * threads orderly. Open and Release change backend_ under an exclusive mutex_, while the other
 * operations share it, so a read and a write can run side by side. Release first wakes a waiting
 * reader, then takes the exclusive lock. Failures pass through NoteFailure, which keeps the latest
 * for LastFailure and reports it unless it repeats the one last reported.
 */
#include "comm/port.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

#include "comm/com_names.h"
#include "comm/testing/backend.h"
#include "report.h"
#include "trace.h"

namespace comm {

namespace {

// Returned directly and not through Note, so using a closed port is neither kept as its last
// failure nor reported.
Status NotOpen() { return Status::FromErrno(EBADF); }

// Refuses what no backend should be asked for: a rate of zero or less, data bits outside 5 to 8,
// or one and a half stop bits.
Status Validate(const LineSettings& s) {
  if (s.baudRate <= 0 || s.dataBits < 5 || s.dataBits > 8 || s.stopBits == StopBits::OneAndHalf)
    return Status::Of(ErrorKind::Unsupported);
  return Status::Ok();
}

const char* QueueName(Queue q) {
  return q == Queue::Input ? "input" : q == Queue::Output ? "output" : "both queues";
}

// Name and device are not compared: both failures belong to one Port, and Open clears the record.
bool SameFailure(const PortFailure& a, const PortFailure& b) {
  return a.operation == b.operation && a.status.kind == b.status.kind &&
         a.status.sysErrno == b.status.sysErrno && a.gone == b.gone;
}

std::atomic<detail::DeviceOverride> deviceOverride{nullptr};

// Every open Port, for ReleaseAllPorts.
std::mutex openPortsMutex;
// The pointers are not owned; Close takes a port out, and the destructor calls Close, so no
// destroyed port stays listed.
std::set<Port*> openPorts;
// Never set back, so an Open that comes after ReleaseAllPorts closes its new backend and fails
// with ECANCELED.
bool allReleased = false;  // guarded by openPortsMutex

}  // namespace

void detail::InstallDeviceOverride(DeviceOverride find) { deviceOverride = find; }

void ReleaseAllPorts() {
  std::lock_guard lock(openPortsMutex);
  allReleased = true;
  // Release and not Close, which would lock openPortsMutex a second time and deadlock.
  for (Port* port : openPorts) port->Release();
  openPorts.clear();
  detail::Trace("every port released");
}

Port::Port() = default;
Port::~Port() { Close(); }

Status Port::Open(const std::string& name) { return Open(ResolvePort(name)); }

Status Port::Open(const ResolvedPort& port) {
  const std::string& name = port.name;
  std::unique_lock lock(mutex_);
  // A second Open leaves the name, device and failure record of the open port untouched.
  if (backend_) return Status::Of(ErrorKind::InUse);
  name_ = name;
  device_.clear();
  secretExchange_ = false;
  {
    std::lock_guard failureLock(failureMutex_);
    // Forgetting the last report lets a new attempt tell its failure even when it equals the
    // previous one.
    failure_ = reported_ = {};
  }
  std::unique_ptr<Backend> backend;
  Status s;
  // Loaded once, so the pointer that is tested is the one that is called.
  const detail::DeviceOverride override = deviceOverride.load();
  // An in-process device takes precedence over a real one of the same name. A factory that returns
  // nothing counts as a busy port.
  if (InProcessFactory factory = override ? override(name) : InProcessFactory{}) {
    device_ = "in-process " + name;
    backend = factory();
    if (!backend) s = Status::FromErrno(EBUSY);
  } else if (port.device.empty()) {
    // A Status is true when it is ok: with no recorded reason the port simply does not exist,
    // otherwise the recorded reason is passed on.
    s = port.unusable ? Status::FromErrno(ENOENT) : port.unusable;
  } else {
    // The device that was resolved and checked, not the name again.
    device_ = port.device;
    s = OpenTermios(port.device, backend);
  }
  detail::Trace(name + " open" + (device_.empty() ? "" : " " + device_) + ": " +
                detail::TraceText(s));
  if (!s) {
    // Note cannot be used here, because it asks backend_ whether the device is gone and backend_
    // is still null.
    NoteFailure({"open", name_, device_, s, false});
    return s;
  }
  {
    std::lock_guard ports(openPortsMutex);
    if (allReleased) {
      backend->Close();
      return Status::Of(ErrorKind::InUse, ECANCELED);
    }
    openPorts.insert(this);
  }
  backend_ = std::move(backend);
  // Release left this set; without clearing it, each wait on a reopened port would end at once.
  closing_ = false;
  return Status::Ok();
}

bool Port::IsOpen() const {
  std::shared_lock lock(mutex_);
  return backend_ != nullptr;
}

void Port::Close() {
  {
    std::lock_guard ports(openPortsMutex);
    openPorts.erase(this);
  }
  Release();
}

void Port::Release() {
  {
    // Wake a waiting reader first, or the exclusive lock below would wait on it.
    std::shared_lock lock(mutex_);
    if (!backend_) return;
    closing_ = true;
    backend_->CancelWait();
  }
  std::unique_lock lock(mutex_);
  // Checked again because no lock is held between the two steps, and another thread may have
  // released the port meanwhile.
  if (!backend_) return;
  backend_->Close();
  backend_.reset();
  detail::Trace(name_ + " close");
}

Status Port::Configure(const LineSettings& settings) {
  if (Status s = Validate(settings); !s) {
    detail::Trace(name_ + " line settings " + detail::TraceText(settings) + ": refused");
    std::shared_lock lock(mutex_);
    // A refusal becomes a recorded failure only on an open port, since Note needs the backend.
    return backend_ ? Note("line settings", s) : s;
  }
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->Configure(settings);
  detail::Trace(name_ + " line settings " + detail::TraceText(settings) + ": " +
                detail::TraceText(s));
  return Note("line settings", s);
}

Status Port::ReadSettings(LineSettings& settings) const {
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->ReadSettings(settings);
  detail::Trace(name_ +
                " read settings: " + (s ? detail::TraceText(settings) : detail::TraceText(s)));
  return Note("read settings", s);
}

Status Port::SetDtr(bool on) {
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->SetDtr(on);
  detail::Trace(name_ + " DTR " + (on ? "on" : "off") + ": " + detail::TraceText(s));
  return Note("DTR", s);
}

Status Port::BytesWaiting(size_t& count) const {
  // Cleared before any check, so the caller finds zero and not an old value when the port is
  // closed.
  count = 0;
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->BytesWaiting(count);
  if (!s)
    detail::Trace(name_ + " bytes waiting: " + detail::TraceText(s));  // polled: only failures
  return Note("bytes waiting", s);
}

Status Port::Purge(Queue queue) {
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->Purge(queue);
  detail::Trace(name_ + " purge " + QueueName(queue) + ": " + detail::TraceText(s));
  return Note("purge", s);
}

Status Port::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  Status s = backend_->Read(buffer, size, got);
  // A successful read that brings nothing is not traced, or a polling reader would flood the
  // trace.
  if (got > 0 || !s) detail::TraceBytes((name_ + " read").c_str(), buffer, got, s, secretExchange_);
  return Note("read", s);
}

// Running out of time is no failure: if 40 of 100 bytes get out, the status is ok and written is
// 40, so callers must compare written with size.
Status Port::Write(const void* data, size_t size, int deadlineMs, size_t& written) {
  written = 0;
  std::shared_lock lock(mutex_);
  if (!backend_) return NotOpen();
  if (size == 0) return Status::Ok();
  Status s = backend_->Write(data, size, deadlineMs, written);
  if (detail::TraceOn()) {
    std::string what = name_ + " write";
    if (s && written < size)
      what += " (" + std::to_string(written) + " of " + std::to_string(size) + " in time)";
    // After a failure the whole buffer is traced, showing what was attempted; otherwise only the
    // bytes that went out.
    detail::TraceBytes(what.c_str(), data, s ? written : size, s, secretExchange_);
  }
  return Note("write", s);
}

WaitResult Port::WaitForInput(int quietMs, size_t count) {
  std::shared_lock lock(mutex_);
  if (!backend_) return WaitResult::Failed;
  // Set before Close's cancel; the cancel itself covers a wait that starts
  // between this check and the poll.
  if (closing_) return WaitResult::Cancelled;
  WaitResult r = backend_->WaitForInput(quietMs, count);
  // A hang-up shows up here first for a reader that only waits.
  if (r == WaitResult::Gone) Note("wait", Status::FromErrno(EIO));
  // errno must still be the one the backend left, so no other call may come between the wait and
  // this line.
  if (r == WaitResult::Failed) Note("wait", Status::FromErrno(errno));
  return r;
}

// False also when the port is closed or closing, so a loop built on it ends.
bool Port::Pause(int ms) {
  std::shared_lock lock(mutex_);
  if (!backend_ || closing_) return false;
  return backend_->Pause(ms);
}

bool Port::WaitReadable(int ms) {
  std::shared_lock lock(mutex_);
  if (!backend_ || closing_) return false;
  return backend_->WaitReadable(ms);
}

// A shared lock is enough and necessary: the waiting thread holds one too, and an exclusive lock
// would wait for the very wait it should end.
void Port::CancelWait() {
  std::shared_lock lock(mutex_);
  if (backend_) backend_->CancelWait();
}

bool Port::Gone() const {
  std::shared_lock lock(mutex_);
  return backend_ && backend_->Gone();
}

PortFailure Port::LastFailure() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

// Called with mutex_ held (shared) and backend_ set.
Status Port::Note(const char* operation, Status s) const {
  if (!s) NoteFailure({operation, name_, device_, s, backend_->Gone()});
  return s;
}

// Only the last reported failure is compared, so A, B, A is told three times, while a read and
// then a write on a gone device are told once. LastFailure still returns the newest.
void Port::NoteFailure(PortFailure failure) const {
  {
    std::lock_guard lock(failureMutex_);
    failure_ = failure;
    // A gone device fails every call the same way: tell it once.
    if (reported_ && (SameFailure(reported_, failure) || (reported_.gone && failure.gone))) return;
    reported_ = failure;
  }
  // Called without failureMutex_, so a reporter may ask LastFailure. mutex_ is still held by the
  // failed operation, so the reporter must not open or close this port.
  detail::ReportFailure(failure);
}

}  // namespace comm
