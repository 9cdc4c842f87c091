#include "termios2.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "comm/testing/os.h"

namespace comm::detail {

namespace {

// Rate a driver may round to and still be on the line (a UART's own tolerance).
constexpr double kBaudTolerance = 0.03;

Status Get(int fd, termios2& t) {
  if (CurrentOs().Ioctl(fd, TCGETS2, &t) != 0) return Status::FromErrno(errno);
  return Status::Ok();
}

Status Set(int fd, termios2& t) {
  if (CurrentOs().Ioctl(fd, TCSETS2, &t) != 0) return Status::FromErrno(errno);
  return Status::Ok();
}

void Raw(termios2& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                 INPCK | IMAXBEL | IUCLC);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

// The rates with a Bxxx code of their own. Set as BOTHER they work as well,
// but tools that read the line through the old termios (stty, most terminal
// programs) see no speed at all ("speed 0").
struct StandardRate {
  int rate;
  tcflag_t code;
};
constexpr StandardRate kStandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000}};

tcflag_t SpeedCode(int rate) {
  for (const StandardRate& r : kStandardRates)
    if (r.rate == rate) return r.code;
  return BOTHER;
}

tcflag_t SizeFlag(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t ParityFlags(Parity parity) {
  switch (parity) {
    case Parity::None:
      return 0;
    case Parity::Odd:
      return PARENB | PARODD;
    case Parity::Even:
      return PARENB;
    case Parity::Mark:
      return PARENB | CMSPAR | PARODD;
    case Parity::Space:
      return PARENB | CMSPAR;
  }
  return 0;
}

LineSettings Decode(const termios2& t) {
  LineSettings s;
  s.baudRate = static_cast<int>(t.c_ospeed);
  switch (t.c_cflag & CSIZE) {
    case CS5:
      s.dataBits = 5;
      break;
    case CS6:
      s.dataBits = 6;
      break;
    case CS7:
      s.dataBits = 7;
      break;
    default:
      s.dataBits = 8;
      break;
  }
  if (!(t.c_cflag & PARENB))
    s.parity = Parity::None;
  else if (t.c_cflag & CMSPAR)
    s.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  else
    s.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
  s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  return s;
}

bool Took(const LineSettings& asked, const LineSettings& got, bool pseudoTerminal) {
  double drift = std::abs(static_cast<double>(got.baudRate) - asked.baudRate) / asked.baudRate;
  if (drift > kBaudTolerance) return false;
  if (got.stopBits != asked.stopBits || got.rtsCts != asked.rtsCts) return false;
  if (pseudoTerminal) return true;
  return got.dataBits == asked.dataBits && got.parity == asked.parity;
}

}  // namespace

Status MakeRaw(int fd) {
  termios2 t{};
  if (Status s = Get(fd, t); !s) return s;
  Raw(t);
  return Set(fd, t);
}

Status WriteLine(int fd, const LineSettings& settings, bool pseudoTerminal) {
  termios2 before{};
  if (Status s = Get(fd, before); !s) return s;
  termios2 t = before;
  Raw(t);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |=
      SizeFlag(settings.dataBits) | ParityFlags(settings.parity) | SpeedCode(settings.baudRate);
  if (settings.stopBits == StopBits::Two) t.c_cflag |= CSTOPB;
  if (settings.rtsCts) t.c_cflag |= CRTSCTS;
  // Input speed B0 in CIBAUD: the input runs at the output speed.
  t.c_ospeed = t.c_ispeed = static_cast<speed_t>(settings.baudRate);
  if (Status s = Set(fd, t); !s) return s;

  // TCSETS2 succeeds when any part of the request was carried out; only
  // reading back tells what the driver kept.
  termios2 now{};
  if (Status s = Get(fd, now); !s) return s;
  if (Took(settings, Decode(now), pseudoTerminal)) return Status::Ok();
  Set(fd, before);
  return Status::Of(ErrorKind::Unsupported, EINVAL);
}

Status ReadLine(int fd, LineSettings& settings) {
  termios2 t{};
  if (Status s = Get(fd, t); !s) return s;
  settings = Decode(t);
  return Status::Ok();
}

static_assert(sizeof(termios2) <= sizeof(FoundLine::raw));

Status SaveLine(int fd, FoundLine& found) {
  termios2 t{};
  found.valid = false;
  if (Status s = Get(fd, t); !s) return s;
  std::memcpy(found.raw, &t, sizeof t);
  found.valid = true;
  return Status::Ok();
}

Status RestoreLine(int fd, const FoundLine& found) {
  if (!found.valid) return Status::Ok();
  termios2 t;
  std::memcpy(&t, found.raw, sizeof t);
  return Set(fd, t);
}

}  // namespace comm::detail
