// CLOSE: "ATINI#" until the adapter answers or ten ticks pass, then the
// program ends.
#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

class Restart : public AtrelleWindow {
 public:
  void SetUp() override {
    AtrelleWindow::SetUp();
    Plug();
    ConnectAndReadOut();
    readOutWrites = WriteCount();
  }
  // Ticks until the program ends (bounded); the time it took.
  std::int64_t RunUntilTheEnd() {
    const std::int64_t from = clock_.NowMs();
    for (int i = 0; i < 100 && !app().Terminated(); ++i) Advance(100);
    return clock_.NowMs() - from;
  }
  size_t readOutWrites = 0;
};

TEST_F(Restart, AnsweringAdapterEndsTheProgramAtTheFirstTick) {
  form->btnClose->Click();
  EXPECT_EQ(RunUntilTheEnd(), 300);
  EXPECT_TRUE(app().Terminated());
  EXPECT_EQ(Writes(readOutWrites), std::vector<std::string>{"ATINI#"});
  EXPECT_EQ(adapter().Restarts(), 1);
  EXPECT_FALSE(device->IsOpen()) << "the close handler closes the port";
  EXPECT_FALSE(form->tReboot->Enabled());
}

TEST_F(Restart, SilentAdapterGetsElevenSendsAndTheProgramEndsAnyway) {
  adapter().quirks().silent = true;
  form->btnClose->Click();
  EXPECT_EQ(RunUntilTheEnd(), 3300);
  EXPECT_TRUE(app().Terminated());
  EXPECT_EQ(Writes(readOutWrites), std::vector<std::string>(11, "ATINI#"));
  EXPECT_FALSE(device->IsOpen());
}

TEST_F(Restart, EscapePressesClose) {
  EXPECT_TRUE(form->KeyEscape());
  EXPECT_EQ(Writes(readOutWrites), std::vector<std::string>{"ATINI#"});
  EXPECT_TRUE(form->tReboot->Enabled());
}

// Once the user is leaving, neither a write nor the UART dialog may share the
// receive text with the restart.
TEST_F(Restart, SetAndAdvanceAreLockedDuringTheRestart) {
  adapter().quirks().silent = true;
  form->btnClose->Click();
  EXPECT_FALSE(form->btnSet->Enabled());
  EXPECT_FALSE(form->btnAdvance->Enabled());
  EXPECT_FALSE(form->KeyReturn()) << "Enter finds no default button";
  EXPECT_EQ(RunUntilTheEnd(), 3300);
}

TEST_F(Restart, AnATINIAlreadyReceivedEndsTheWaitAfterOneSend) {
  adapter().quirks().silent = true;
  form->rxText = "ATINI:OK\r\n";
  form->btnClose->Click();
  EXPECT_EQ(RunUntilTheEnd(), 300);
  EXPECT_EQ(Writes(readOutWrites).size(), 1u);
}

TEST_F(AtrelleWindow, ClosingTheWindowOnTheDevicePanelSendsNoRestart) {
  Plug();
  ConnectAndReadOut();
  const size_t before = WriteCount();
  form->Close();
  EXPECT_TRUE(app().Terminated());
  EXPECT_FALSE(device->IsOpen());
  EXPECT_EQ(WriteCount(), before);
  EXPECT_EQ(adapter().Restarts(), 0);
}

}  // namespace
}  // namespace atrelle::testing
