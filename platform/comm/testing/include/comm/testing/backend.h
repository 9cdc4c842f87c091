#pragma once
// What a Port drives: the termios device, or an in-process device that a test
// or an emulator registers under a COM name.
#include <functional>
#include <memory>
#include <string>

#include "comm/port.h"

namespace comm {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Close() = 0;
  virtual Status Configure(const LineSettings& settings) = 0;
  virtual Status ReadSettings(LineSettings& settings) const = 0;
  virtual Status SetDtr(bool on) = 0;
  virtual Status BytesWaiting(size_t& count) const = 0;
  virtual Status Purge(Queue queue) = 0;
  virtual Status Read(void* buffer, size_t size, size_t& got) = 0;
  virtual Status Write(const void* data, size_t size, int deadlineMs, size_t& written) = 0;
  virtual WaitResult WaitForInput(int quietMs, size_t count) = 0;
  virtual void CancelWait() = 0;
  // Sleeps `ms`; CancelWait ends it early (false), as it ends a wait.
  virtual bool Pause(int ms) = 0;
  // Blocks until input is waiting, the device hangs up, CancelWait, or `ms`
  // have passed; true unless it timed out or was cancelled. A device that
  // cannot wait on its input naps instead.
  virtual bool WaitReadable(int ms) { return Pause(ms < 1 ? ms : 1); }
  virtual bool Gone() const = 0;
};

// Opens the termios device at `path` (already resolved).
Status OpenTermios(const std::string& path, std::unique_ptr<Backend>& out);

// In-process devices take precedence over the device map for their COM name
// ("COM1"). A factory returns null when the device is already open (InUse).
using InProcessFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterInProcessDevice(const std::string& comName, InProcessFactory factory);
void UnregisterInProcessDevice(const std::string& comName);

namespace detail {
// What Port::Open asks before the device: a factory for a COM name, or an
// empty one. None is installed unless a process registers an in-process
// device (only tests and fuzz targets link the registry).
using DeviceOverride = InProcessFactory (*)(const std::string& name);
void InstallDeviceOverride(DeviceOverride find);
}  // namespace detail

}  // namespace comm
