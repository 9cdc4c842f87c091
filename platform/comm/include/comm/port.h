#pragma once
// A serial port opened by COM name or terminal-device path.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "comm/resolved_port.h"
#include "comm/status.h"

namespace comm {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };  // OneAndHalf is refused (Unsupported)
enum class Queue { Input, Output, Both };

struct LineSettings {
  int baudRate = 9600;  // any positive rate; 0 or less is refused
  int dataBits = 8;     // 5 to 8
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  bool rtsCts = false;
  bool operator==(const LineSettings&) const = default;
};

enum class WaitResult { Ready, Cancelled, Gone, Failed };

// A failed call on a port, with what it concerned: enough to tell the user
// why (see comm/diagnosis.h).
struct PortFailure {
  std::string operation;  // "open", "line settings", "read", "write", ...
  std::string name;       // as asked for: "\\.\COM3" or "/dev/ttyUSB0"
  std::string device;     // the device it resolved to; empty when none
  Status status;
  bool gone = false;  // the device went away while open
  explicit operator bool() const { return !status.ok(); }
};

class Backend;  // see comm/testing/backend.h

// Closes every Port of the process that is open, as Close does, and refuses
// every later Open (InUse, ECANCELED): the way out of a process that is
// ending, e.g. on SIGINT, while other threads may still use their ports
// (their calls then fail as on a closed port). Any thread; not from a
// signal handler.
void ReleaseAllPorts();

class Port {
 public:
  Port();
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Exclusive (a second opener fails with InUse, also as root), raw mode,
  // O_NONBLOCK. Opens the device `port` was resolved to, without resolving
  // its name again.
  Status Open(const ResolvedPort& port);
  // Resolves `name` ("COMn", "\\.\COMn" or an absolute tty path) and opens it.
  Status Open(const std::string& name);
  bool IsOpen() const;
  // Puts back what Open changed and closes: DTR lowered, the line settings
  // exactly as Open found them (in the form it found them, so stty reads the
  // same), the exclusive claim and the locks given up. Wakes any waiter
  // first. Does nothing when closed. May be called while another thread is
  // inside WaitForInput, Read or Write; it waits for that call to return.
  void Close();

  Status Configure(const LineSettings& settings);
  Status ReadSettings(LineSettings& settings) const;  // as the device reports them
  Status SetDtr(bool on);  // a device without modem lines counts as success
  Status BytesWaiting(size_t& count) const;
  Status Purge(Queue queue);
  // Never blocks; `got` is 0 when nothing is waiting.
  Status Read(void* buffer, size_t size, size_t& got);
  // Writes until done or `deadlineMs` has passed; `written` is what went out.
  // Running into the deadline is not an error: the status is Ok and
  // `written` < `size`, as with a Win32 write time-out.
  Status Write(const void* data, size_t size, int deadlineMs, size_t& written);
  // Waits without limit for the first byte, then until the line has been quiet
  // for `quietMs` or `count` bytes are waiting. Cancellable from any thread:
  // a CancelWait with no waiter ends the next wait at once.
  WaitResult WaitForInput(int quietMs, size_t count);
  void CancelWait();
  // Sleeps `ms` unless CancelWait or Close ends it sooner (false then): a
  // reader's pause, e.g. after a failed read, that never delays Close.
  bool Pause(int ms);
  // Blocks until input is waiting (or the device hung up: Read tells),
  // `ms` have passed, or CancelWait or Close ends it: a reader with a
  // deadline wakes only when there is something to read. False when the
  // time ran out or the wait was cancelled.
  bool WaitReadable(int ms);
  // The device went away while open (unplugged); reads back off, never spin.
  bool Gone() const;
  // The latest failure since Open began; kept past Close, so a caller that
  // cleaned up can still say why. Every new failure is also reported once
  // (comm::SetFailureReporter; standard error by default).
  PortFailure LastFailure() const;
  // Any thread: while on, every byte this port traces is masked, whichever
  // thread reads or writes it (unless VANTREL_TRACE_SECRETS=1): an exchange
  // carrying a PIN whose reply may come in later, e.g. on a reader thread.
  // Set when a PIN-carrying request goes out, cleared by the next other one;
  // Open starts it off.
  void MarkSecretExchange(bool on) { secretExchange_.store(on); }

 private:
  Status Note(const char* operation, Status s) const;
  void NoteFailure(PortFailure failure) const;
  void Release();  // Close, without the list of open ports
  friend void ReleaseAllPorts();

  // Open/Close take it exclusively, every other call shared, so Close never
  // pulls the device from under a waiting reader.
  mutable std::shared_mutex mutex_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> secretExchange_{false};
  std::unique_ptr<Backend> backend_;
  std::string name_, device_;  // set by Open
  mutable std::mutex failureMutex_;
  mutable PortFailure failure_, reported_;
};

}  // namespace comm
