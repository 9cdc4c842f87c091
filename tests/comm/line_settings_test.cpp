// Line settings: validation, what a pty keeps, and a full round trip through a
// device that keeps everything (a UART as the driver presents it).
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <optional>

#include "comm/port.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

using testing::FaultOs;
using testing::PtyTest;

class LineSettingsOnPty : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(port.Open(pty.slavePath()));
  }
  Port port;
};

TEST_F(LineSettingsOnPty, AnyBaudRateAndHandshakeReadBackFromTheDevice) {
  LineSettings asked{1382400, 8, Parity::None, StopBits::Two, true};
  ASSERT_TRUE(port.Configure(asked));
  LineSettings got;
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got, asked);

  LineSettings slow{300, 8, Parity::None, StopBits::One, false};
  ASSERT_TRUE(port.Configure(slow));
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got, slow);
}

// A pty has no line: it forces CS8 and drops PARENB. Configure accepts that,
// and ReadSettings tells what the device holds rather than what was asked.
TEST_F(LineSettingsOnPty, ReadSettingsReportsWhatThePtyKept) {
  ASSERT_TRUE(port.Configure({9600, 7, Parity::Even, StopBits::One, false}));
  LineSettings got;
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got.dataBits, 8);
  EXPECT_EQ(got.parity, Parity::None);
  EXPECT_EQ(got.baudRate, 9600);
}

struct Refused {
  const char* what;
  LineSettings settings;
};

class RefusedSettings : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedSettings, AreUnsupportedBeforeAnySystemCall) {
  testing::Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  LineSettings before;
  ASSERT_TRUE(port.ReadSettings(before));

  FaultOs os;
  {
    ScopedOs scoped(os);
    Status s = port.Configure(GetParam().settings);
    EXPECT_EQ(s.kind, ErrorKind::Unsupported) << s.Message();
  }
  EXPECT_EQ(os.count(), 0u);
  LineSettings after;
  ASSERT_TRUE(port.ReadSettings(after));
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSettings,
    ::testing::Values(Refused{"baud0", {0, 8, Parity::None, StopBits::One, false}},
                      Refused{"baudMinus1", {-1, 8, Parity::None, StopBits::One, false}},
                      Refused{"dataBits4", {9600, 4, Parity::None, StopBits::One, false}},
                      Refused{"dataBits9", {9600, 9, Parity::None, StopBits::One, false}},
                      Refused{"oneAndHalf", {9600, 8, Parity::None, StopBits::OneAndHalf, false}}),
    [](const auto& info) { return std::string(info.param.what); });

// Stands in for a UART driver under a pty: keeps the whole termios2 it is
// given, minus the flags it cannot do, with the rate clamped to what its
// clock reaches; and presents itself as ttyS (major 4), not as a pty.
class UartOs : public FaultOs {
 public:
  tcflag_t unsupportedFlags = 0;
  speed_t maxBaud = 4000000;

  int Ioctl(int fd, unsigned long request, void* arg) override {
    if (request == TCSETS2) {
      termios2 t;
      std::memcpy(&t, arg, sizeof t);
      t.c_cflag &= ~unsupportedFlags;
      if (t.c_ospeed > maxBaud) t.c_ospeed = t.c_ispeed = maxBaud;
      held_ = t;
      return 0;
    }
    if (request == TCGETS2 && held_) {
      std::memcpy(arg, &*held_, sizeof *held_);
      return 0;
    }
    return FaultOs::Ioctl(fd, request, arg);
  }
  int Fstat(int fd, struct stat* st) override {
    int r = FaultOs::Fstat(fd, st);
    st->st_rdev = makedev(4, 64);
    return r;
  }
  // What the driver holds, as the kernel's own bits; a test may also plant it.
  std::optional<termios2>& held() { return held_; }

 private:
  std::optional<termios2> held_;
};

class LineSettingsOnUart : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    scoped_.emplace(uart);
    ASSERT_TRUE(port.Open(pty.slavePath()));
  }
  void TearDown() override {
    port.Close();
    scoped_.reset();
  }
  UartOs uart;
  Port port;

 private:
  std::optional<ScopedOs> scoped_;
};

TEST_F(LineSettingsOnUart, EveryFramingRoundTrips) {
  const LineSettings table[] = {
      {9600, 5, Parity::None, StopBits::One, false},
      {19200, 6, Parity::Odd, StopBits::Two, false},
      {57600, 7, Parity::Even, StopBits::One, true},
      {115200, 8, Parity::Mark, StopBits::Two, false},
      {1382400, 8, Parity::Space, StopBits::One, true},
      {300, 7, Parity::Mark, StopBits::One, true},
      {2400, 5, Parity::Space, StopBits::Two, false},
      {460800, 6, Parity::Even, StopBits::Two, true},
  };
  for (const LineSettings& asked : table) {
    SCOPED_TRACE(::testing::Message() << asked.baudRate << " " << asked.dataBits << " parity "
                                      << static_cast<int>(asked.parity));
    ASSERT_TRUE(port.Configure(asked));
    LineSettings got;
    ASSERT_TRUE(port.ReadSettings(got));
    EXPECT_EQ(got, asked);
  }
}

// TCSETS2 succeeds when any part of a request was carried out; a driver that
// silently drops mark/space parity or rounds the rate far off must not leave
// the line misconfigured behind an Ok.
TEST_F(LineSettingsOnUart, SettingTheDriverDroppedIsUnsupportedAndUndone) {
  LineSettings good{115200, 8, Parity::Even, StopBits::One, false};
  ASSERT_TRUE(port.Configure(good));

  uart.unsupportedFlags = CMSPAR;
  EXPECT_EQ(port.Configure({115200, 8, Parity::Mark, StopBits::One, false}).kind,
            ErrorKind::Unsupported);
  LineSettings got;
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got, good);

  uart.unsupportedFlags = 0;
  uart.maxBaud = 921600;
  EXPECT_EQ(port.Configure({1382400, 8, Parity::None, StopBits::One, false}).kind,
            ErrorKind::Unsupported);
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got, good);

  // Rounding within a UART's tolerance is the driver doing its job.
  uart.maxBaud = 911000;
  EXPECT_TRUE(port.Configure({921600, 8, Parity::None, StopBits::One, false}));
}

// The framing bits, spelled with the kernel's constants rather than through
// the port's own decoder: a mapping that swapped two parities consistently in
// both directions would still round-trip, but would frame the wire wrongly.
struct Framing {
  const char* what;
  int dataBits;
  Parity parity;
  StopBits stopBits;
  tcflag_t cflag;  // within kFramingBits
};

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

const Framing kFramings[] = {
    {"8N1", 8, Parity::None, StopBits::One, CS8},
    {"8O1", 8, Parity::Odd, StopBits::One, CS8 | PARENB | PARODD},
    {"8E1", 8, Parity::Even, StopBits::One, CS8 | PARENB},
    {"8M1", 8, Parity::Mark, StopBits::One, CS8 | PARENB | CMSPAR | PARODD},
    {"8S1", 8, Parity::Space, StopBits::One, CS8 | PARENB | CMSPAR},
    {"7E1", 7, Parity::Even, StopBits::One, CS7 | PARENB},
    {"7O2", 7, Parity::Odd, StopBits::Two, CS7 | PARENB | PARODD | CSTOPB},
    {"6N2", 6, Parity::None, StopBits::Two, CS6 | CSTOPB},
    {"6M2", 6, Parity::Mark, StopBits::Two, CS6 | PARENB | CMSPAR | PARODD | CSTOPB},
    {"5S1", 5, Parity::Space, StopBits::One, CS5 | PARENB | CMSPAR},
    {"5E2", 5, Parity::Even, StopBits::Two, CS5 | PARENB | CSTOPB},
    {"8N2", 8, Parity::None, StopBits::Two, CS8 | CSTOPB},
};

class FramingOnUart : public LineSettingsOnUart, public ::testing::WithParamInterface<Framing> {};

TEST_P(FramingOnUart, ConfigureSetsTheKernelsFlags) {
  const Framing& f = GetParam();
  ASSERT_TRUE(port.Configure({9600, f.dataBits, f.parity, f.stopBits, false}));
  ASSERT_TRUE(uart.held().has_value());
  EXPECT_EQ(uart.held()->c_cflag & kFramingBits, f.cflag)
      << std::hex << "got 0x" << (uart.held()->c_cflag & kFramingBits) << ", kernel's 0x"
      << f.cflag;
}

TEST_P(FramingOnUart, ReadSettingsNamesTheKernelsFlags) {
  const Framing& f = GetParam();
  ASSERT_TRUE(port.Configure({9600, 8, Parity::None, StopBits::One, false}));
  ASSERT_TRUE(uart.held().has_value());
  uart.held()->c_cflag = (uart.held()->c_cflag & ~kFramingBits) | f.cflag;
  LineSettings got;
  ASSERT_TRUE(port.ReadSettings(got));
  EXPECT_EQ(got.dataBits, f.dataBits);
  EXPECT_EQ(got.parity, f.parity);
  EXPECT_EQ(got.stopBits, f.stopBits);
}

INSTANTIATE_TEST_SUITE_P(Table, FramingOnUart, ::testing::ValuesIn(kFramings),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace comm::testing
