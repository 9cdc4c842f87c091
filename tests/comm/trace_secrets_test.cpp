// A PIN in the port layer's trace: masked where the program named it or
// marked the exchange (on its thread or on the port), in the clear only when
// VANTREL_TRACE_SECRETS=1. Its own binary: the trace file is chosen once per
// process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "comm/port.h"
#include "comm/trace.h"
#include "support/pty_fixture.h"
#include "support/trace_capture.h"

namespace comm::testing {
namespace {

class TraceSecrets : public testing::PtyTest {};

TEST_F(TraceSecrets, MaskedUnlessAskedFor) {
  TraceCapture capture;
  {
    Port port;
    ASSERT_TRUE(port.Open(pty.slavePath()));
    size_t written = 0;
    HideInTrace("4711");
    ASSERT_TRUE(port.Write("ATSPC4711#", 10, 500, written));
    {
      SecretExchange exchange;
      ASSERT_TRUE(port.Write("ATGPC#", 6, 500, written));
    }
    ASSERT_TRUE(port.Write("ATGDM#", 6, 500, written));
    // Marked on the port: masked on whichever thread the bytes go by.
    port.MarkSecretExchange(true);
    std::thread([&] { ASSERT_TRUE(port.Write("ATSPC9876#", 10, 500, written)); }).join();
    port.MarkSecretExchange(false);
    ASSERT_TRUE(port.Write("ATGDN#", 6, 500, written));
    setenv("VANTREL_TRACE_SECRETS", "1", 1);
    ASSERT_TRUE(port.Write("ATSPC4711#", 10, 500, written));
    unsetenv("VANTREL_TRACE_SECRETS");
  }
  const std::string trace = capture.Text();
  EXPECT_NE(trace.find("write 10: 41 54 53 50 43 ** ** ** ** 23  |ATSPC****#|"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("write 6: (masked: an exchange that carries a PIN)"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("write 6: 41 54 47 44 4D 23  |ATGDM#|"), std::string::npos) << trace;
  EXPECT_NE(trace.find("write 10: (masked: an exchange that carries a PIN)"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("9876"), std::string::npos) << trace;
  EXPECT_NE(trace.find("|ATGDN#|"), std::string::npos) << "the mark ends:\n" << trace;
  // Asked for: the one line in the clear.
  EXPECT_NE(trace.find("|ATSPC4711#|"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("4711"), trace.rfind("4711")) << trace;
}

}  // namespace
}  // namespace comm::testing
