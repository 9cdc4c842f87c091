// The port layer's trace (VANTREL_TRACE): one line per open, setting, read
// and write, stamped, bytes in hex and as text. Its own binary: the trace
// file is chosen once per process.
#include <gtest/gtest.h>

#include <regex>

#include "comm/port.h"
#include "support/pty_fixture.h"
#include "support/trace_capture.h"

namespace comm::testing {
namespace {

class Trace : public testing::PtyTest {};

TEST_F(Trace, RecordsEveryCallWithTimesAndBytes) {
  TraceCapture capture;

  {
    Port port;
    ASSERT_TRUE(port.Open(pty.slavePath()));
    ASSERT_TRUE(port.Configure({115200, 8, Parity::None, StopBits::One, true}));
    size_t written = 0;
    ASSERT_TRUE(port.Write("\xFF\x00", 2, 500, written));
    ASSERT_TRUE(
        pty.Send("\xFF\x01"
                 "A"));
    ASSERT_EQ(port.WaitForInput(50, 3), WaitResult::Ready);
    char buffer[16];
    size_t got = 0;
    ASSERT_TRUE(port.Read(buffer, sizeof buffer, got));
    ASSERT_EQ(got, 3u);
    EXPECT_TRUE(port.Read(buffer, sizeof buffer, got));  // nothing waiting: no line
  }
  const std::string p = pty.slavePath();
  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} \+\d+\.\d{6} \[\d+\] )";
  const std::string expected[] = {
      p + " open " + p + ": ok",
      p + " line settings 115200 baud, 8 data bits, parity none, 1 stop bits, RTS/CTS on: ok",
      p + R"( write 2: FF 00  \|\.\.\|)",
      p + R"( read 3: FF 01 41  \|\.\.A\|)",
      p + " close",
  };
  std::string lines = capture.Text();
  size_t at = 0;
  for (const std::string& line : expected) {
    std::smatch m;
    std::string rest = lines.substr(at);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("(^|\n)" + stamp + line + "\n")))
        << "no line " << line << " after offset " << at << " in:\n"
        << lines;
    at += m.position(0) + m.length(0) - 1;
  }
}

}  // namespace
}  // namespace comm::testing
