// The PIN in the port layer's trace while Binvane reads and saves the
// security group (its reply comes in on the reader thread): masked, and in
// the clear only with VANTREL_TRACE_SECRETS=1. Its own binary: the trace
// file is chosen once per process.
#include "binvane_fixture.h"
#include "support/trace_capture.h"

namespace binvane::testing {
namespace {

class PinTrace : public BinvaneWindow, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) setenv("VANTREL_TRACE_SECRETS", "1", 1);
    trace_.emplace();  // before the window lists any port
    BinvaneWindow::SetUp();
    emulator::Gen2Settings settings;
    settings.pin = "5791";
    device_ = emulator::RegisterInProcessAdapter(
        "COM3", std::make_unique<emulator::Gen2Adapter>(emulator::Quirks{}, settings));
  }
  void TearDown() override {
    BinvaneWindow::TearDown();
    comm::UnregisterInProcessDevice("COM3");
    trace_.reset();
  }
  std::optional<TraceCapture> trace_;
  std::shared_ptr<emulator::InProcessAdapter> device_;
};

INSTANTIATE_TEST_SUITE_P(Secrets, PinTrace, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Asked" : "Masked"; });

TEST_P(PinTrace, ReadAndSavedPinShowOnlyWhenAsked) {
  ASSERT_TRUE(Connect("COM3"));
  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "no device information";
  form->ListBox2->UserClick(1);
  ASSERT_TRUE(PumpUntil([&] { return form->Security_Pin_Ed->Text() == "5791"; }));
  vcl::Application->ClearMessageBoxesShown();
  form->Security_Pin_Ed->SetText("8642");
  form->Button5->Click();
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; })) << "no result";
  EXPECT_EQ(Boxes()[1].text, "Secure Setting Success");
  // Read again: the stored PIN comes back, once more on the reader thread.
  form->ListBox2->UserClick(1);
  ASSERT_TRUE(PumpUntil([&] { return form->Security_Pin_Ed->Text() == "8642"; }));

  const std::string text = trace_->Text();
  ASSERT_NE(text.find("write 2: FF 00"), std::string::npos) << "the rest is traced:\n" << text;
  EXPECT_EQ(trace_->Shows("5791"), GetParam()) << text;
  EXPECT_EQ(trace_->Shows("8642"), GetParam()) << text;
}

}  // namespace
}  // namespace binvane::testing
