// What a port puts back: the line exactly as it was found (flags, control
// characters, the speed's form), a standard rate set in the form stty reads,
// and every port of the process released at once on the way out.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "comm/port.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

bool Get(const std::string& path, termios2& t) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);  // root passes TIOCEXCL
  if (fd < 0) return false;
  bool ok = ioctl(fd, TCGETS2, &t) == 0;
  close(fd);
  return ok;
}

bool Set(const std::string& path, const termios2& t) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool ok = ioctl(fd, TCSETS2, &t) == 0;
  close(fd);
  return ok;
}

bool Exclusive(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return true;
  int excl = 0;
  ioctl(fd, TIOCGEXCL, &excl);
  close(fd);
  return excl != 0;
}

std::string Describe(const termios2& t) {
  char text[160];
  snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o ispeed %u ospeed %u", t.c_iflag,
           t.c_oflag, t.c_cflag, t.c_lflag, t.c_ispeed, t.c_ospeed);
  return text;
}

void ExpectSame(const termios2& got, const termios2& want) {
  EXPECT_EQ(got.c_iflag, want.c_iflag) << Describe(got) << " / " << Describe(want);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag) << Describe(got) << " / " << Describe(want);
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(0, std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc));
  EXPECT_EQ(got.c_ospeed, want.c_ospeed);
}

struct Found {
  const char* what;
  tcflag_t speed;  // Bxxx, or BOTHER with `custom`
  unsigned custom;
  bool cooked;
};

class LineAsFound : public ::testing::TestWithParam<Found> {};

// The program changes the rate and the handshake; whatever it was, Close
// leaves the device as Open found it, down to the speed's form.
TEST_P(LineAsFound, IsPutBackOnClose) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  termios2 found{};
  ASSERT_TRUE(Get(pty.slavePath(), found));
  found.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CRTSCTS);
  found.c_cflag |= GetParam().speed | HUPCL;
  found.c_ispeed = found.c_ospeed = GetParam().custom;
  if (GetParam().cooked) {
    found.c_lflag |= ICANON | ECHO | ISIG;
    found.c_iflag |= ICRNL | IXON;
    found.c_oflag |= OPOST;
  } else {
    found.c_lflag &= ~(ICANON | ECHO | ISIG);
    found.c_iflag &= ~(ICRNL | IXON);
  }
  found.c_cc[VMIN] = 1;
  ASSERT_TRUE(Set(pty.slavePath(), found));
  ASSERT_TRUE(Get(pty.slavePath(), found));  // as the driver keeps it

  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  ASSERT_TRUE(port.Configure({1382400, 8, Parity::None, StopBits::Two, true}));
  port.Close();

  termios2 now{};
  ASSERT_TRUE(Get(pty.slavePath(), now));
  ExpectSame(now, found);
  EXPECT_FALSE(Exclusive(pty.slavePath()));
}

INSTANTIATE_TEST_SUITE_P(Forms, LineAsFound,
                         ::testing::Values(Found{"cooked 9600", B9600, 9600, true},
                                           Found{"raw 115200", B115200, 115200, false},
                                           Found{"custom 250000", BOTHER, 250000, false}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// stty, picocom and most programs read the line through the old termios,
// which knows no BOTHER: a standard rate must be set as its Bxxx code.
TEST(LineSpeedForm, StandardRatesUseTheirCodeOthersBother) {
  Pty pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  Port port;
  ASSERT_TRUE(port.Open(pty.slavePath()));
  struct Case {
    int rate;
    tcflag_t code;
  };
  for (Case c : {Case{115200, B115200}, Case{9600, B9600}, Case{1200, B1200}, Case{460800, B460800},
                 Case{1382400, BOTHER}, Case{9601, BOTHER}}) {
    ASSERT_TRUE(port.Configure({c.rate, 8, Parity::None, StopBits::One, false})) << c.rate;
    termios2 t{};
    ASSERT_TRUE(Get(pty.slavePath(), t));
    EXPECT_EQ(t.c_cflag & CBAUD, c.code) << c.rate;
    EXPECT_EQ(t.c_ospeed, static_cast<unsigned>(c.rate));
    LineSettings got;
    ASSERT_TRUE(port.ReadSettings(got));
    EXPECT_EQ(got.baudRate, c.rate);
  }
}

// Run in a child process: after ReleaseAllPorts this process opens no port.
void ReleaseAllPortsScenario() {
  Pty a, b;
  if (!a.ok() || !b.ok()) std::exit(0);
  termios2 foundA{};
  if (!Get(a.slavePath(), foundA)) std::exit(2);
  Port first, second;
  if (!first.Open(a.slavePath()) || !second.Open(b.slavePath())) std::exit(3);
  if (!first.Configure({57600, 8, Parity::None, StopBits::One, true})) std::exit(4);
  WaitResult waited = WaitResult::Ready;
  std::thread reader([&] { waited = first.WaitForInput(1, 512); });
  // The reader may not have begun its wait yet; either way it must end.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ReleaseAllPorts();
  reader.join();
  if (waited == WaitResult::Ready) std::exit(5);
  if (first.IsOpen() || second.IsOpen()) std::exit(6);
  if (Exclusive(a.slavePath()) || Exclusive(b.slavePath())) std::exit(7);
  termios2 now{};
  if (!Get(a.slavePath(), now) || now.c_cflag != foundA.c_cflag) std::exit(8);
  size_t written = 99;
  if (first.Write("x", 1, 10, written) || written != 0) std::exit(9);
  Status again = first.Open(a.slavePath());
  if (again.kind != ErrorKind::InUse || again.sysErrno != ECANCELED) std::exit(10);
  std::exit(0);
}

TEST(ReleaseAllPortsDeathTest, ClosesEveryOpenPortAndRefusesNewOnes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReleaseAllPortsScenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace comm::testing
