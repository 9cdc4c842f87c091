#pragma once
// An emulated adapter behind a COM name inside the test process: the port
// layer opens it like a serial device, and the adapter answers synchronously.
// A write feeds the adapter; its reply is waiting at once, or, under the slow
// and split quirks, once the injectable clock has reached each chunk's time,
// so tests can run on a virtual clock.
//
// The adapter, its settings and the record of what the host did outlive each
// open, as a plugged-in adapter does; each close ends a session (replies still
// in flight and unread bytes are lost, a half-sent request is forgotten).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/testing/backend.h"
#include "emulator/adapter.h"

namespace emulator {

using Clock = std::function<int64_t()>;  // milliseconds

class InProcessAdapter : public std::enable_shared_from_this<InProcessAdapter> {
 public:
  // Without a clock, real monotonic time is used.
  explicit InProcessAdapter(std::unique_ptr<Adapter> adapter, Clock nowMs = {});

  // The adapter itself, to preset or inspect settings and see what it
  // received. While another thread uses an open device, hold Lock().
  Adapter& adapter() { return *adapter_; }
  template <class T>
  T& as() {
    return dynamic_cast<T&>(*adapter_);
  }
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

  // A device on this adapter; null while one is open (the port is in use).
  std::unique_ptr<comm::Backend> Open();
  bool IsOpen() const;

  // What the host did: every write whole, every line configuration, every
  // DTR change, in order, across all sessions.
  std::vector<std::string> Writes() const;
  std::vector<comm::LineSettings> Configurations() const;
  std::optional<comm::LineSettings> LineSettings() const;  // the last one
  std::vector<bool> DtrChanges() const;

  // Pull the adapter out: the open device reports Gone and fails I/O, and
  // opening fails until Plug().
  void Unplug();
  void Plug();

  // A reader waiting for delayed replies looks at the clock again at least
  // every few milliseconds; call this after advancing a virtual clock to wake
  // it at once.
  void ClockAdvanced();

  // Bytes waiting for the host now (after due replies have arrived).
  size_t BytesWaiting();

 private:
  friend class InProcessDevice;
  int64_t Now() const;
  void ReleaseDueLocked();
  void EndSessionLocked();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<Adapter> adapter_;
  Clock now_;
  bool open_ = false;
  bool unplugged_ = false;
  bool cancel_ = false;
  uint64_t session_ = 0;
  ReplyQueue inFlight_;
  std::string toHost_;
  int64_t lastArrivalMs_ = 0;
  std::vector<std::string> writes_;
  std::vector<comm::LineSettings> configurations_;
  std::vector<bool> dtrChanges_;
};

// Registers a new in-process adapter under `comName` ("COM3") with the port
// layer; it stays until comm::UnregisterInProcessDevice(comName).
std::shared_ptr<InProcessAdapter> RegisterInProcessAdapter(const std::string& comName,
                                                           std::unique_ptr<Adapter> adapter,
                                                           Clock nowMs = {});

}  // namespace emulator
