// SET: the changed settings go out in order, each until confirmed, with the
// progress bar showing the step reached; a write that cannot complete times
// out on the 31st tick.
#include <functional>

#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

class WriteBack : public AtrelleWindow {
 public:
  void SetUp() override {
    AtrelleWindow::SetUp();
    Plug(quirks);
    ConnectAndReadOut();
    readOutWrites = WriteCount();
  }

  void TypeInto(TEdit* e, const std::string& text) { e->UserSetText(text); }

  // Presses SET and watches the bar while the modal write runs; returns the
  // positions in the order shown.
  std::vector<int> PressSetWatchingTheBar() {
    std::vector<int> seen;
    const auto watch = sched().AddTimer([&] {
      const int p = progressForm->pbSet->Position();
      if (progressForm->Visible() && (seen.empty() || seen.back() != p)) seen.push_back(p);
    });
    sched().StartTimer(watch, 10);
    setAtMs = clock_.NowMs();
    form->btnSetClick(form->btnSet);
    closedAtMs = clock_.NowMs();
    sched().RemoveTimer(watch);
    // The last position is set as the window closes.
    const int last = progressForm->pbSet->Position();
    if (seen.empty() || seen.back() != last) seen.push_back(last);
    return seen;
  }

  std::vector<std::string> SetWrites() const { return Writes(readOutWrites); }

  emulator::Quirks quirks;
  size_t readOutWrites = 0;
  std::int64_t setAtMs = 0, closedAtMs = 0;
};

TEST_F(WriteBack, EverySettingChangedGoesOutInOrderEachOnceConfirmed) {
  form->rbMaster->Click();
  form->rbDisD->Click();
  form->rbACE->Click();
  TypeInto(form->edLocalDN, "My Port");
  TypeInto(form->edLocalPC, "0000");
  TypeInto(form->edRemoteBD, "001122334455");
  form->hUR->SetText("9600");
  form->hUS->SetText("1");
  form->hUP->SetText("2");

  const std::vector<int> bar = PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), (std::vector<std::string>{"ATSDM0#", "ATSDD0#", "ATSAC1#", "ATSDNMy Port#",
                                                   "ATSPC0000#", "ATSRB001122334455#", "ATSUR9600#",
                                                   "ATSUS1#", "ATSUP2#"}));
  EXPECT_EQ(bar, (std::vector<int>{30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_FALSE(progressForm->Visible());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(closedAtMs - setAtMs, 7 * 300) << "one step per tick, the 7th completes";
  EXPECT_EQ(Lamp(), clGreen) << "a completed write leaves the lamp";

  const emulator::Gen1Settings& s = adapter().settings();
  EXPECT_EQ(s.DM, "0");
  EXPECT_EQ(s.DD, "0");
  EXPECT_EQ(s.AC, "1");
  EXPECT_EQ(s.DN, "My Port");
  EXPECT_EQ(s.PC, "0000");
  EXPECT_EQ(s.RB, "001122334455");
  EXPECT_EQ(s.UR, "9600");
  EXPECT_EQ(s.US, "1");
  EXPECT_EQ(s.UP, "2");
  EXPECT_EQ(form->confirmedSettings.DN, "My Port");
  EXPECT_EQ(form->confirmedSettings.UR, 9600);
}

TEST_F(WriteBack, NothingChangedClosesAtTheFirstTickWithTheBarFull) {
  const std::vector<int> bar = PressSetWatchingTheBar();
  EXPECT_TRUE(SetWrites().empty());
  EXPECT_EQ(bar, (std::vector<int>{0, 100}));
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_EQ(closedAtMs - setAtMs, 300);
}

TEST_F(WriteBack, DeviceModeAloneEndsAtTheFirstTickConfirmedOrNot) {
  adapter().quirks().silent = true;
  form->rbMaster->Click();
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), (std::vector<std::string>{"ATSDM0#", "ATSDM0#"}));
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_EQ(closedAtMs - setAtMs, 300);
}

TEST_F(WriteBack, DeviceModeAndAutoReconnectGoOutBackToBack) {
  form->rbMaster->Click();
  form->rbACE->Click();
  form->btnSet->SetEnabled(true);
  const std::vector<int> bar = PressSetWatchingTheBar();
  EXPECT_EQ(bar.front(), 30);
  EXPECT_EQ(Writes(readOutWrites).size(), 2u);
}

TEST_F(WriteBack, EmptyNameIsSentAndConfirmedEmpty) {
  TypeInto(form->edLocalDN, "");
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), std::vector<std::string>{"ATSDN#"});
  EXPECT_EQ(adapter().settings().DN, "");
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
}

TEST_F(WriteBack, SetEnablesCloseAgainAndEmptiesTheReceiveText) {
  form->btnClose->SetEnabled(false);
  form->rxText = "SDN:stale\r\n";
  TypeInto(form->edLocalDN, "Fresh");
  PressSetWatchingTheBar();
  EXPECT_TRUE(form->btnClose->Enabled());
  EXPECT_EQ(form->confirmedSettings.DN, "Fresh") << "a stale confirmation must not count";
}

// Settings the adapter never confirms as asked: the step repeats on every tick
// and the write gives up on the 31st, lamp white, bar at the step.
struct NeverConfirmed {
  const char* name;
  std::function<void(emulator::Quirks&)> quirk;
  std::function<void(WriteBack&)> change;
  std::string command;
  int position;
};

class TimeOut : public WriteBack, public ::testing::WithParamInterface<NeverConfirmed> {
 public:
  void SetUp() override {
    GetParam().quirk(quirks);
    WriteBack::SetUp();
  }
};

TEST_P(TimeOut, RepeatsTheStepAndGivesUpOnThe31stTick) {
  const NeverConfirmed& c = GetParam();
  c.change(*this);
  PressSetWatchingTheBar();
  EXPECT_EQ(closedAtMs - setAtMs, 31 * 300);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_FALSE(progressForm->Visible());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(progressForm->pbSet->Position(), c.position);
  const std::vector<std::string> w = SetWrites();
  EXPECT_EQ(w.size(), 32u) << "at SET and on each of the 31 ticks";
  EXPECT_EQ(std::count(w.begin(), w.end(), c.command), 32);
  // Nothing after the write.
  Advance(3000);
  EXPECT_EQ(SetWrites().size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeOut,
    ::testing::Values(
        NeverConfirmed{"ShortenedName", [](emulator::Quirks& q) { q.shortNames = 4; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalDN, "LongName"); },
                       "ATSDNLongName#", 40},
        NeverConfirmed{"RefusedPinCode", [](emulator::Quirks& q) { q.refuseKeys = {"PC"}; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalPC, "9999"); }, "ATSPC9999#",
                       50},
        NeverConfirmed{"RateTheAdapterCannotRun", [](emulator::Quirks&) {},
                       [](WriteBack& t) { t.form->hUR->SetText("12345"); }, "ATSUR12345#", 70}),
    [](const auto& info) { return info.param.name; });

TEST_F(WriteBack, AValueHoldingAHashIsNeverSent) {
  form->requestedSettings = form->confirmedSettings;
  form->requestedSettings.DN = "x#ATSDM0";
  form->requestedSettings.PC = "#";
  progressForm->pbSet->SetPosition(0);
  EXPECT_FALSE(form->SendNextSetting());
  EXPECT_TRUE(SetWrites().empty());
  EXPECT_EQ(progressForm->pbSet->Position(), 0);
  // Later steps wait behind it, as behind any unconfirmed step.
  form->requestedSettings.DN = form->confirmedSettings.DN;
  EXPECT_FALSE(form->SendNextSetting());
  EXPECT_TRUE(SetWrites().empty());
}

TEST_F(WriteBack, ANameShownWithAHashIsLeftAloneUntilTheUserTypes) {
  form->rxText = "GDN:a#b\r\n";
  form->ParseReplies();
  ASSERT_EQ(form->edLocalDN->Text(), "a#b");
  form->confirmedSettings.DN = "a#b";
  PressSetWatchingTheBar();
  EXPECT_TRUE(SetWrites().empty()) << "unchanged: nothing to send";
}

}  // namespace
}  // namespace atrelle::testing
