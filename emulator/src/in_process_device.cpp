/*
 * Connects a host to an emulated adapter within one process, behind the comm::Backend interface.
 * InProcessAdapter holds the shared state under one mutex, and an InProcessDevice is one opener's
 * handle, good while its session number is current. Written bytes go to the adapter at once; its
 * replies wait in inFlight_ until due and then move to toHost_, where reads find them. Readers
 * sleep on changed_, which is notified on events such as a write, a close or a cancel. Methods
 * ending in Locked expect the caller to hold the mutex.
 */
#include "emulator/in_process_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace emulator {
namespace {

// How often a reader waiting for a delayed reply looks at the clock, which
// may be virtual and advanced by another thread.
constexpr auto kClockLook = std::chrono::milliseconds(2);

// Codes 0 to 2 are those the adapters use in their own settings. Mark and space become 3, a code
// that neither adapter accepts when its parity is set. A stop code of 1 means two stop bits.
LineSetting HeardLine(const comm::LineSettings& s) {
  int parity = 0;
  if (s.parity == comm::Parity::Odd) parity = 1;
  if (s.parity == comm::Parity::Even) parity = 2;
  if (s.parity == comm::Parity::Mark || s.parity == comm::Parity::Space) parity = 3;
  return {s.baudRate, parity, s.stopBits == comm::StopBits::Two ? 1 : 0};
}

}  // namespace

// Shares ownership of the adapter, so the adapter outlives any handle. After Close the object
// remains but its calls fail, even if someone else has opened the adapter since.
class InProcessDevice : public comm::Backend {
 public:
  InProcessDevice(std::shared_ptr<InProcessAdapter> owner, uint64_t session)
      : owner_(std::move(owner)), session_(session) {}
  ~InProcessDevice() override { Close(); }

  void Close() override {
    std::lock_guard lock(owner_->mutex_);
    // Makes a second Close harmless, such as the one from the destructor, and keeps an old handle
    // from ending a later opener's session.
    if (!Mine()) return;
    owner_->dtrChanges_.push_back(false);  // as a closing Port does on a tty
    owner_->EndSessionLocked();
    owner_->open_ = false;
    // Without a new number this handle would count as current again as soon as the adapter is
    // reopened.
    ++owner_->session_;
    owner_->changed_.notify_all();
  }

  comm::Status Configure(const comm::LineSettings& settings) override {
    std::lock_guard lock(owner_->mutex_);
    if (comm::Status s = Usable(); !s) return s;
    // Settings turned down here are neither recorded nor passed to the adapter.
    if (settings.baudRate <= 0 || settings.dataBits < 5 || settings.dataBits > 8 ||
        settings.stopBits == comm::StopBits::OneAndHalf)
      return comm::Status::Of(comm::ErrorKind::Unsupported, EINVAL);
    owner_->configurations_.push_back(settings);
    owner_->adapter_->SetHostLine(HeardLine(settings));
    return comm::Status::Ok();
  }

  comm::Status ReadSettings(comm::LineSettings& settings) const override {
    std::lock_guard lock(owner_->mutex_);
    if (comm::Status s = Usable(); !s) return s;
    // The last accepted configuration counts. The list survives a close, so a new opener first
    // sees what the previous one set, as long as there was one.
    settings =
        owner_->configurations_.empty() ? comm::LineSettings{} : owner_->configurations_.back();
    return comm::Status::Ok();
  }

  comm::Status SetDtr(bool on) override {
    std::lock_guard lock(owner_->mutex_);
    if (comm::Status s = Usable(); !s) return s;
    owner_->dtrChanges_.push_back(on);
    return comm::Status::Ok();
  }

  comm::Status BytesWaiting(size_t& count) const override {
    std::lock_guard lock(owner_->mutex_);
    count = 0;
    if (comm::Status s = Usable(); !s) return s;
    owner_->ReleaseDueLocked();
    count = owner_->toHost_.size();
    return comm::Status::Ok();
  }

  comm::Status Purge(comm::Queue queue) override {
    std::lock_guard lock(owner_->mutex_);
    if (comm::Status s = Usable(); !s) return s;
    // Output has nothing to drop, since a write reaches the adapter at once. For input, replies
    // already due are released first so that they are dropped too; those due later still arrive.
    if (queue != comm::Queue::Output) {
      owner_->ReleaseDueLocked();
      owner_->toHost_.clear();
    }
    return comm::Status::Ok();
  }

  comm::Status Read(void* buffer, size_t size, size_t& got) override {
    std::lock_guard lock(owner_->mutex_);
    got = 0;
    if (comm::Status s = Usable(); !s) return s;
    owner_->ReleaseDueLocked();
    // Does not wait: with nothing due it succeeds with 0 bytes.
    got = std::min(size, owner_->toHost_.size());
    std::memcpy(buffer, owner_->toHost_.data(), got);
    owner_->toHost_.erase(0, got);
    return comm::Status::Ok();
  }

  comm::Status Write(const void* data, size_t size, int, size_t& written) override {
    std::lock_guard lock(owner_->mutex_);
    written = 0;
    if (comm::Status s = Usable(); !s) return s;
    const std::string bytes(static_cast<const char*>(data), size);
    owner_->writes_.push_back(bytes);
    const int64_t now = owner_->Now();
    // The adapter queues its replies with a due time. Releasing right after makes a reply without
    // delay readable by the time Write returns.
    owner_->adapter_->FeedInto(owner_->inFlight_, bytes, now);
    owner_->ReleaseDueLocked();
    owner_->changed_.notify_all();
    written = size;
    return comm::Status::Ok();
  }

  // Returns Ready once `count` bytes are waiting, or fewer if no further reply is due within
  // quietMs of the last arrival.
  comm::WaitResult WaitForInput(int quietMs, size_t count) override {
    std::unique_lock lock(owner_->mutex_);
    for (;;) {
      // The flag is used up here, so one CancelWait ends one wait.
      if (owner_->cancel_) {
        owner_->cancel_ = false;
        return comm::WaitResult::Cancelled;
      }
      if (!Mine()) return comm::WaitResult::Failed;
      if (owner_->unplugged_) {
        // As a vanished tty does: back off, so a reader that asks again
        // does not spin.
        backoffMs_ = std::min(backoffMs_ == 0 ? 1 : backoffMs_ * 2, kGoneBackoffMaxMs);
        // The wait doubles from 1 ms (1, 2, 4 and so on up to 64) and then stays at 100. A cancel
        // or close ends it early.
        owner_->changed_.wait_for(lock, std::chrono::milliseconds(backoffMs_),
                                  [&] { return owner_->cancel_ || !Mine(); });
        if (!owner_->cancel_) return comm::WaitResult::Gone;
        continue;
      }
      owner_->ReleaseDueLocked();
      const std::string& waiting = owner_->toHost_;
      if (!waiting.empty()) {
        if (waiting.size() >= count) return comm::WaitResult::Ready;
        // Compares due times instead of sitting out the silence. With the last arrival at 100 and
        // quietMs 20, a reply due at 115 is waited for, while one due at 130 lets the reader go
        // now.
        const bool more = !owner_->inFlight_.empty() &&
                          owner_->inFlight_.front().dueMs <= owner_->lastArrivalMs_ + quietMs;
        if (!more) return comm::WaitResult::Ready;
      }
      // With nothing in flight only a notification can change the outcome, so the wait needs no
      // limit. Otherwise the clock has to be looked at again.
      if (owner_->inFlight_.empty())
        owner_->changed_.wait(lock);
      else
        owner_->changed_.wait_for(lock, kClockLook);
    }
  }

  void CancelWait() override {
    std::lock_guard lock(owner_->mutex_);
    if (!Mine()) return;
    // Stays set if nobody is waiting, so the next wait ends at once; opening or closing clears it.
    owner_->cancel_ = true;
    owner_->changed_.notify_all();
  }

  bool Gone() const override {
    std::lock_guard lock(owner_->mutex_);
    return Mine() && owner_->unplugged_;
  }

  bool WaitReadable(int ms) override {
    std::unique_lock lock(owner_->mutex_);
    // The deadline runs on real time even when the adapter's own clock is virtual.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (owner_->cancel_) {
        owner_->cancel_ = false;
        return false;
      }
      if (!Mine() || owner_->unplugged_) return true;  // Read tells
      owner_->ReleaseDueLocked();
      if (!owner_->toHost_.empty()) return true;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      // Replies in flight come due on the adapter's clock: look again soon.
      auto until = deadline;
      if (!owner_->inFlight_.empty()) until = std::min(until, now + kClockLook);
      owner_->changed_.wait_until(lock, until);
    }
  }

  bool Pause(int ms) override {
    std::unique_lock lock(owner_->mutex_);
    // True means that the time passed with the handle still open; a cancel or close cuts it short,
    // unplugging does not.
    owner_->changed_.wait_for(lock, std::chrono::milliseconds(ms),
                              [&] { return owner_->cancel_ || !Mine(); });
    if (!owner_->cancel_) return Mine();
    owner_->cancel_ = false;
    return false;
  }

 private:
  bool Mine() const { return owner_->open_ && owner_->session_ == session_; }
  comm::Status Usable() const {
    // Closed is tested before unplugged, so a stale handle reports EBADF whatever the state of the
    // adapter.
    if (!Mine()) return comm::Status::FromErrno(EBADF);
    if (owner_->unplugged_) return comm::Status::FromErrno(EIO);
    return comm::Status::Ok();
  }

  static constexpr int kGoneBackoffMaxMs = 100;
  std::shared_ptr<InProcessAdapter> owner_;
  uint64_t session_;
  int backoffMs_ = 0;
};

InProcessAdapter::InProcessAdapter(std::unique_ptr<Adapter> adapter, Clock nowMs)
    : adapter_(std::move(adapter)), now_(std::move(nowMs)) {}

int64_t InProcessAdapter::Now() const {
  if (now_) return now_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<comm::Backend> InProcessAdapter::Open() {
  std::lock_guard lock(mutex_);
  // One opener at a time; null while it is taken or unplugged. shared_from_this requires that a
  // shared_ptr already owns the adapter.
  if (open_ || unplugged_) return nullptr;
  open_ = true;
  cancel_ = false;
  return std::make_unique<InProcessDevice>(shared_from_this(), session_);
}

bool InProcessAdapter::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void InProcessAdapter::ReleaseDueLocked() {
  const int64_t now = Now();
  // Looks at the front alone, which relies on the queue being in order of due time.
  while (!inFlight_.empty() && inFlight_.front().dueMs <= now) {
    toHost_ += inFlight_.front().bytes;
    // Takes the due time, not the present, so a late look does not stretch the quiet span measured
    // in WaitForInput.
    lastArrivalMs_ = inFlight_.front().dueMs;
    inFlight_.pop_front();
  }
}

// Drops undelivered replies and any half-received command, so the next opener starts with empty
// queues.
void InProcessAdapter::EndSessionLocked() {
  inFlight_.clear();
  toHost_.clear();
  cancel_ = false;
  adapter_->EndSession();
}

size_t InProcessAdapter::BytesWaiting() {
  std::lock_guard lock(mutex_);
  ReleaseDueLocked();
  return toHost_.size();
}

std::vector<std::string> InProcessAdapter::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<comm::LineSettings> InProcessAdapter::Configurations() const {
  std::lock_guard lock(mutex_);
  return configurations_;
}

std::optional<comm::LineSettings> InProcessAdapter::LineSettings() const {
  std::lock_guard lock(mutex_);
  if (configurations_.empty()) return std::nullopt;
  return configurations_.back();
}

std::vector<bool> InProcessAdapter::DtrChanges() const {
  std::lock_guard lock(mutex_);
  return dtrChanges_;
}

void InProcessAdapter::Unplug() {
  std::lock_guard lock(mutex_);
  // The session stays open: its calls fail with EIO until Plug, after which the same handle works
  // again.
  unplugged_ = true;
  changed_.notify_all();
}

void InProcessAdapter::Plug() {
  std::lock_guard lock(mutex_);
  unplugged_ = false;
}

void InProcessAdapter::ClockAdvanced() {
  std::lock_guard lock(mutex_);
  // To be called after a virtual clock is moved, so that waiting readers check due times at once.
  changed_.notify_all();
}

std::shared_ptr<InProcessAdapter> RegisterInProcessAdapter(const std::string& comName,
                                                           std::unique_ptr<Adapter> adapter,
                                                           Clock nowMs) {
  auto device = std::make_shared<InProcessAdapter>(std::move(adapter), std::move(nowMs));
  // The callback holds a shared_ptr, so the adapter lives as long as the callback does, even if
  // the caller drops the returned pointer.
  comm::RegisterInProcessDevice(comName, [device] { return device->Open(); });
  return device;
}

}  // namespace emulator
