#pragma once
// SerialCom: one COM port with a fixed line configuration, a reader thread
// that hands every received block to a callback, and block writes.
//
// Open's steps and result codes on Linux (comm::Port over termios):
//   1  open the port (exclusive, raw mode)            undo: nothing
//   2  read the line settings as the device has them
//      into SavedSettings, restored when released     undo: port closed
//   3  prepare reading: empty both driver queues, so
//      the reader starts on a clean line (the 1 ms
//      quiet / 512-byte read timeouts are the reader's
//      own wait, see below)                          undo: port closed
//   4  read the port state                            undo: settings back, port closed
//   5  set the port state: baud rate, data bits,
//      parity (0 none, 1 odd, 2 even, 3 mark,
//      4 space), stop bits (0 one, 2 two; 1, one and
//      a half, is refused), RTS/CTS on                undo: settings back, port closed
//   6  raise DTR (TIOCMBIS; a pty without modem lines
//      counts as success)                             undo: settings back, port closed
//   7  create the stop event (an eventfd that wakes the
//      reader out of a back-off pause)                undo: settings back, port closed
//   8  start the reader thread                        undo: settings back, port closed,
//                                                           stop event closed
// The Win32 queue sizes have no Linux counterpart (the tty layer's buffers
// are fixed) and there is no write event: comm::Port::Write waits in poll.
//
// Reader: tests the stop flag before every read; waits for the first byte,
// then for 1 ms of quiet or 512 bytes; reads up to 512 bytes into one reused
// buffer and calls OnReceive. A reader whose waits or reads keep failing
// (adapter unplugged) pauses, longer each time up to 100 ms, and delivers
// nothing. It never waits for the GUI thread.
//
// Close: stop flag, wake the reader, join it, lower DTR, restore the saved
// settings, purge both queues, close the port and the stop event.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "comm/port.h"

class SerialCom {
 public:
  using ReceiveCallback = void (*)(const uint8_t* bytes, uint32_t count, void* owner);

  SerialCom(ReceiveCallback onReceive, void* owner);
  ~SerialCom();
  SerialCom(const SerialCom&) = delete;
  SerialCom& operator=(const SerialCom&) = delete;

  int32_t Open(const char* portName, int32_t baudRate, uint8_t dataBits, uint8_t parity,
               uint8_t stopBits);
  bool IsOpen() const { return open_; }
  // Why the port last failed (empty when it did not): the open's failed
  // step, or a write or wait on a device that went away.
  comm::PortFailure LastFailure() const { return PortHandle.LastFailure(); }
  // Bytes written; 0 when closed (no system call at all) or on failure. A
  // write still blocked after 500 ms returns what went out so far.
  uint32_t Write(const void* bytes, int32_t count);
  void Close();

  // Starting a thread is no call of the port layer's OS seam, so it has a
  // seam of its own: tests make it fail to reach result code 8.
  using ThreadStarter = std::function<bool(std::thread& out, std::function<void()> body)>;
  static void SetThreadStarter(ThreadStarter starter);  // empty: std::thread

  static constexpr int kReadSize = 512;
  static constexpr int kQuietMs = 1;
  static constexpr int kWriteTimeoutMs = 500;
  static constexpr int kMaxBackoffMs = 100;

 private:
  void ReaderLoop();
  void PauseAfterFailure(int& backoffMs);
  void Release(bool restoreSettings);
  void SignalStop();

  comm::Port PortHandle;
  std::thread ReaderThread;
  int StopEvent = -1;
  comm::LineSettings SavedSettings;
  ReceiveCallback OnReceive;
  void* Owner;
  std::atomic<bool> stopRequested_{false};
  bool open_ = false;
};
