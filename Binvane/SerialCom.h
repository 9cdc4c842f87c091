#pragma once
// SerialCom: one COM port with a fixed line configuration, a reader thread
// that hands every received block to a callback, and block writes.
//
// Open returns 0, or the number of the step that failed, numbered as callers
// have always known them (so 7 stays); each failure undoes what came before it
// (the saved settings go back from step 4 on, the port is always closed):
//   1  open the port: exclusive, raw, with its own wake-up event
//   2  save the line settings the device has, to restore them on close
//   3  empty both driver queues, so the reader starts on a clean line
//   4  read the line settings to change
//   5  set rate, data bits, parity (0 none, 1 odd, 2 even, 3 mark, 4 space),
//      stop bits (0 one, 2 two; 1, one and a half, is refused) and RTS/CTS
//   6  raise DTR (a pseudo-terminal without modem lines counts as success)
//   8  start the reader thread
// 7 is never returned: the read and write events it stood for are the
// port's wake-up event here, and Write waits in poll. The driver's queue
// sizes are fixed, so there is nothing to size either.
//
// Reader: tests the stop flag before every read; waits for the first byte,
// then at once reads what is there, up to 512 bytes, into one reused buffer
// and calls OnReceive. It does not wait for the line to fall quiet: a reply
// reaches the window as soon as its bytes are in the driver's queue, and a
// burst that is still coming follows in the next blocks. A reader whose reads keep failing pauses,
// longer each time up to 100 ms, and delivers nothing (on an unplugged
// device the port's own wait pauses so). While the owner holds it
// (HoldReading) it reads nothing and looks again every kHoldPauseMs: the
// driver's queue fills and RTS/CTS holds the adapter back, nothing is lost.
// The flag is looked at again between the wait and the read, so once
// HoldReading(true) has returned no read starts, whichever thread called it.
// It never waits for the GUI thread; Close ends any wait or pause at once.
// The first time it finds the device gone (unplugged, its pty's server
// ended) it calls OnGone, once per Open, and goes on as before until Close.
//
// Close: stop flag, wake the reader, join it, restore the saved settings,
// purge both queues, close the port (which lowers DTR and leaves the line
// exactly as the port layer found it, clears TIOCEXCL, drops the lock).
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "comm/port.h"

class SerialCom {
 public:
  using ReceiveCallback = void (*)(const uint8_t* bytes, uint32_t count, void* owner);
  // Reader thread, like OnReceive: must hand over, never wait.
  using GoneCallback = void (*)(void* owner);

  SerialCom(ReceiveCallback onReceive, void* owner, GoneCallback onGone = nullptr);
  ~SerialCom();
  SerialCom(const SerialCom&) = delete;
  SerialCom& operator=(const SerialCom&) = delete;

  int32_t Open(const char* portName, int32_t baudRate, uint8_t dataBits, uint8_t parity,
               uint8_t stopBits);
  bool IsOpen() const { return open_; }
  // Why the port last failed (empty when it did not): the open's failed
  // step, or a write or wait on a device that went away.
  comm::PortFailure LastFailure() const { return PortHandle.LastFailure(); }
  // The device went away while open: every call on it fails until Close.
  bool Gone() const { return PortHandle.Gone(); }
  // Bytes written; 0 when closed (no system call at all) or on failure. A
  // write still blocked after 500 ms returns what went out so far.
  uint32_t Write(const void* bytes, int32_t count);
  void Close();
  // Any thread: while held the reader leaves bytes in the driver's queue.
  // Open starts unheld.
  void HoldReading(bool hold) { hold_.store(hold); }
  // Any thread: see comm::Port::MarkSecretExchange (the reply comes in on the reader).
  void MarkSecretExchange(bool on) { PortHandle.MarkSecretExchange(on); }

  // Starting a thread is no call of the port layer's OS seam, so it has a
  // seam of its own: tests make it fail to reach result code 8. The starter
  // is process-wide; it is in place for the life of a ScopedThreadStarter,
  // and the one before comes back when that ends.
  using ThreadStarter = std::function<bool(std::thread& out, std::function<void()> body)>;
  class ScopedThreadStarter {
   public:
    explicit ScopedThreadStarter(ThreadStarter starter);
    ~ScopedThreadStarter();
    ScopedThreadStarter(const ScopedThreadStarter&) = delete;
    ScopedThreadStarter& operator=(const ScopedThreadStarter&) = delete;

   private:
    ThreadStarter starter_;
    const ThreadStarter* previous_;
  };

  static constexpr int kReadSize = 512;
  static constexpr int kWriteTimeoutMs = 500;
  static constexpr int kMaxBackoffMs = 100;
  static constexpr int kHoldPauseMs = 2;

 private:
  void ReaderLoop();
  void TellGone();  // reader thread
  void Release(bool restoreSettings);

  comm::Port PortHandle;
  std::thread ReaderThread;
  comm::LineSettings SavedSettings;
  ReceiveCallback OnReceive;
  void* Owner;
  GoneCallback OnGone;
  bool goneTold_ = false;  // reader thread; reset by Open before it starts
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> hold_{false};
  bool open_ = false;
};
