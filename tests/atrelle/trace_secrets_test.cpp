// The PIN in the port layer's trace while Atrelle reads and writes it:
// masked, and in the clear only with VANTREL_TRACE_SECRETS=1. Its own binary:
// the trace file is chosen once per process.
#include "atrelle_fixture.h"
#include "support/trace_capture.h"

namespace atrelle::testing {
namespace {

class PinTrace : public AtrelleWindow, public ::testing::WithParamInterface<bool> {
 public:
  void SetUp() override {
    if (GetParam()) setenv("VANTREL_TRACE_SECRETS", "1", 1);
    trace_.emplace();  // before the window lists any port
    AtrelleWindow::SetUp();
    emulator::Gen1Settings settings;
    settings.PC = "5791";
    Plug({}, settings);
  }
  void TearDown() override {
    AtrelleWindow::TearDown();
    trace_.reset();
  }
  std::optional<TraceCapture> trace_;
};

INSTANTIATE_TEST_SUITE_P(Secrets, PinTrace, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Asked" : "Masked"; });

TEST_P(PinTrace, ReadAndWrittenPinShowOnlyWhenAsked) {
  ConnectAndReadOut();
  ASSERT_EQ(form->edLocalPC->Text(), "5791");
  form->edLocalPC->UserSetText("8642");
  form->btnSetClick(form->btnSet);
  ASSERT_EQ(adapter().settings().PC, "8642");

  const std::string text = trace_->Text();
  ASSERT_NE(text.find("|ATGDM#|"), std::string::npos) << "the rest is traced:\n" << text;
  EXPECT_EQ(trace_->Shows("5791"), GetParam()) << text;
  EXPECT_EQ(trace_->Shows("8642"), GetParam()) << text;
  if (!GetParam()) {
    EXPECT_NE(text.find("(masked: an exchange that carries a PIN)"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace atrelle::testing
