#include "SavedLine.h"

// The kernel's own termios2 keeps any baud rate (BOTHER); <termios.h> would
// clash with it, so only the kernel headers here.
#include <asm/termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace vantrel {

namespace {

struct Saved {
  int fd = -1;
  termios2 line{};
  int modem = 0;
  bool hasModem = false;
};

// Fixed slots, so a signal handler can walk them: a slot is taken when its
// `used` flag goes from false to true and holds the saved state until freed.
constexpr int kSlots = 512;
Saved slots[kSlots];
std::atomic<bool> used[kSlots];
std::atomic<bool> ready[kSlots];

void PutBack(const Saved& s) {
  ioctl(s.fd, TCSETS2, &s.line);
  if (s.hasModem) {
    // Only DTR and RTS are ours to drive; the other bits are the far end's.
    int lines = s.modem & (TIOCM_DTR | TIOCM_RTS);
    int off = ~s.modem & (TIOCM_DTR | TIOCM_RTS);
    if (lines) ioctl(s.fd, TIOCMBIS, &lines);
    if (off) ioctl(s.fd, TIOCMBIC, &off);
  }
}

}  // namespace

comm::Status SavedLine::Take(const std::string& device) {
  Restore();
  int slot = 0;
  for (bool expected = false; slot < kSlots; ++slot, expected = false)
    if (used[slot].compare_exchange_strong(expected, true)) break;
  if (slot == kSlots) return comm::Status::FromErrno(EMFILE);
  Saved& s = slots[slot];
  s = Saved{};
  s.fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (s.fd < 0 || ioctl(s.fd, TCGETS2, &s.line) != 0) {
    const int err = errno;
    if (s.fd >= 0) ::close(s.fd);
    used[slot] = false;
    return comm::Status::FromErrno(err);
  }
  // A device without modem lines (a pseudo-terminal) has none to put back.
  s.hasModem = ioctl(s.fd, TIOCMGET, &s.modem) == 0;
  ready[slot] = true;
  slot_ = slot;
  return comm::Status::Ok();
}

void SavedLine::Restore() {
  if (slot_ < 0) return;
  ready[slot_] = false;
  PutBack(slots[slot_]);
  Forget();
}

void SavedLine::Forget() {
  if (slot_ < 0) return;
  Saved& s = slots[slot_];
  ready[slot_] = false;
  ::close(s.fd);
  s.fd = -1;
  used[slot_] = false;
  slot_ = -1;
}

void SavedLine::RestoreAllNow() {
  for (int i = 0; i < kSlots; ++i)
    if (ready[i]) PutBack(slots[i]);
}

}  // namespace vantrel
