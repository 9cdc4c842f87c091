// SET: the changed settings go out in order, each until confirmed, with the
// progress bar showing the step reached; a write that cannot complete times
// out on the 31st tick with the lamp white, no box, and the panel keeping
// what the user entered for the next SET.
#include <functional>

#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

int Differing(const TAdapterSettings& a, const TAdapterSettings& b) {
  return (a.DM != b.DM) + (a.DD != b.DD) + (a.AC != b.AC) + (a.DN != b.DN) + (a.PC != b.PC) +
         (a.RB != b.RB) + (a.UR != b.UR) + (a.US != b.US) + (a.UP != b.UP);
}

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

TEST_F(WriteBack, DeviceModeAloneEndsAtTheFirstTickOnceConfirmed) {
  form->rbMaster->Click();
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), std::vector<std::string>{"ATSDM0#"});
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_EQ(closedAtMs - setAtMs, 300);
  EXPECT_EQ(form->confirmedSettings.DM, 0);
  EXPECT_TRUE(app().MessageBoxesShown().empty());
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
// and the write gives up on the 31st, lamp white, bar at the step, no box.
// The panel keeps what the user entered; once the adapter takes it, the next
// SET sends it again and completes.
struct NeverConfirmed {
  const char* name;
  std::function<void(emulator::Quirks&)> quirk;
  std::function<void(WriteBack&)> change;
  std::string command;
  int position;
  std::function<void(WriteBack&)> keepsWhatWasEntered;
  std::string named;  // the setting the device panel's hint names
};

class TimeOut : public WriteBack, public ::testing::WithParamInterface<NeverConfirmed> {
 public:
  void SetUp() override {
    GetParam().quirk(quirks);
    WriteBack::SetUp();
  }
};

TEST_P(TimeOut, RepeatsTheStepGivesUpOnThe31stTickAndKeepsTheEntries) {
  const NeverConfirmed& c = GetParam();
  c.change(*this);
  PressSetWatchingTheBar();
  EXPECT_EQ(closedAtMs - setAtMs, 31 * 300);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_FALSE(progressForm->Visible());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(progressForm->pbSet->Position(), c.position) << "never filled for a failed write";
  const std::vector<std::string> w = SetWrites();
  ASSERT_EQ(w.size(), 32u) << "at SET and on each of the 31 ticks";
  EXPECT_EQ(std::count(w.begin(), w.end(), c.command), 32);
  EXPECT_TRUE(app().MessageBoxesShown().empty());
  EXPECT_NE(form->gbDevice->Hint().find("Not confirmed by the adapter: " + c.named + "."),
            std::string::npos)
      << form->gbDevice->Hint();
  c.keepsWhatWasEntered(*this);
  EXPECT_EQ(Differing(form->confirmedSettings, form->requestedSettings), 1);

  adapter().quirks() = {};
  Advance(500);  // the user reads the lamp; the last command's answer comes in meanwhile
  const size_t writes = WriteCount();
  PressSetWatchingTheBar();
  EXPECT_EQ(Writes(writes).front(), c.command) << "the next SET sends it again";
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_EQ(Differing(form->confirmedSettings, form->requestedSettings), 0);
  EXPECT_EQ(form->gbDevice->Hint(), "");
  c.keepsWhatWasEntered(*this);
}

void NoQuirk(emulator::Quirks&) {}
void SilenceNow(WriteBack& t) { t.adapter().quirks().silent = true; }

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeOut,
    ::testing::Values(
        NeverConfirmed{"ShortenedName", [](emulator::Quirks& q) { q.shortNames = 4; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalDN, "LongName"); },
                       "ATSDNLongName#", 40,
                       [](WriteBack& t) { EXPECT_EQ(t.form->edLocalDN->Text(), "LongName"); },
                       "Local Device Name"},
        NeverConfirmed{"RefusedPinCode", [](emulator::Quirks& q) { q.refuseKeys = {"PC"}; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalPC, "9999"); }, "ATSPC9999#",
                       50, [](WriteBack& t) { EXPECT_EQ(t.form->edLocalPC->Text(), "9999"); },
                       "Local Device PinCode"},
        NeverConfirmed{"SilentName", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.TypeInto(t.form->edLocalDN, "Quiet");
                       },
                       "ATSDNQuiet#", 40,
                       [](WriteBack& t) { EXPECT_EQ(t.form->edLocalDN->Text(), "Quiet"); },
                       "Local Device Name"},
        NeverConfirmed{"SilentRate", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.form->hUR->SetText("9600");
                       },
                       "ATSUR9600#", 70,
                       [](WriteBack& t) { EXPECT_EQ(t.form->hUR->Text(), "9600"); },
                       "UART Baud Rate"},
        // Device mode and discoverability go out back to back with the next
        // step; unconfirmed they must not end the write as if done.
        NeverConfirmed{"SilentDeviceMode", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.form->rbMaster->Click();
                       },
                       "ATSDM0#", 10,
                       [](WriteBack& t) {
                         EXPECT_TRUE(t.form->rbMaster->Checked());
                         EXPECT_FALSE(t.form->rbSlave->Checked());
                       },
                       "Device Mode"},
        NeverConfirmed{"SilentDiscoverable", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.form->rbDisD->Click();
                       },
                       "ATSDD0#", 20, [](WriteBack& t) { EXPECT_TRUE(t.form->rbDisD->Checked()); },
                       "Discoverable"}),
    [](const auto& info) { return info.param.name; });

// SET after the adapter was unplugged: nothing is confirmed, nothing typed is lost.
TEST_F(WriteBack, UnpluggedAdapterTimesOutAndThePanelKeepsWhatWasTyped) {
  TypeInto(form->edLocalDN, "Gone");
  form->rbMaster->Click();
  device->Unplug();
  PressSetWatchingTheBar();
  EXPECT_EQ(closedAtMs - setAtMs, 31 * 300);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_NE(progressForm->pbSet->Position(), 100);
  EXPECT_TRUE(app().MessageBoxesShown().empty());
  EXPECT_EQ(form->edLocalDN->Text(), "Gone");
  EXPECT_TRUE(form->rbMaster->Checked());
  EXPECT_EQ(form->confirmedSettings.DN, "Atrelle-BT");
  EXPECT_EQ(form->confirmedSettings.DM, 1);
  EXPECT_NE(form->gbDevice->Hint().find("Device Mode, Local Device Name."), std::string::npos)
      << form->gbDevice->Hint();
}

// A refused step stops the write there: the later changes are never sent and
// every entry stays as typed; the next SET goes on from the refused step.
TEST_F(WriteBack, RefusedStepHoldsBackTheStepsAfterItAndTheNextSetSendsThem) {
  adapter().quirks().refuseKeys = {"PC"};
  TypeInto(form->edLocalDN, "Taken");
  TypeInto(form->edLocalPC, "9999");
  TypeInto(form->edRemoteBD, "AABBCCDDEEFF");
  PressSetWatchingTheBar();
  const std::vector<std::string> w = SetWrites();
  EXPECT_EQ(std::count(w.begin(), w.end(), std::string("ATSRBAABBCCDDEEFF#")), 0) << "never sent";
  EXPECT_TRUE(app().MessageBoxesShown().empty());
  EXPECT_EQ(form->edLocalDN->Text(), "Taken");
  EXPECT_EQ(form->edLocalPC->Text(), "9999");
  EXPECT_EQ(form->edRemoteBD->Text(), "AABBCCDDEEFF");
  EXPECT_EQ(adapter().settings().DN, "Taken");
  EXPECT_NE(form->gbDevice->Hint().find("Local Device PinCode, Remote Device Mac."),
            std::string::npos)
      << form->gbDevice->Hint();

  adapter().quirks().refuseKeys.clear();
  Advance(500);
  const size_t before = WriteCount();
  PressSetWatchingTheBar();
  EXPECT_EQ(Writes(before), (std::vector<std::string>{"ATSPC9999#", "ATSRBAABBCCDDEEFF#"}));
  EXPECT_EQ(adapter().settings().PC, "9999");
  EXPECT_EQ(adapter().settings().RB, "AABBCCDDEEFF");
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
}

// An 8-bit name goes out as its bytes and its confirmation is read whole.
TEST_F(WriteBack, LatinOneNameIsConfirmedWhole) {
  TypeInto(form->edLocalDN, "Caf\xe9 Bar");
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), std::vector<std::string>{"ATSDNCaf\xe9 Bar#"});
  EXPECT_EQ(form->confirmedSettings.DN, "Caf\xe9 Bar");
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_TRUE(app().MessageBoxesShown().empty());
}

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

// A '~' or DEL ends a value in the adapter's answer, so such a value could
// never be confirmed nor read back whole: the panel would then show the cut
// answer as what the adapter holds. Typing one is refused, as a '#' is.
TEST_F(WriteBack, TypedCharactersThatEndAnAnswerAreDroppedWithAHintAndTheWriteIsConfirmed) {
  TypeInto(form->edLocalDN, "My~Port\x7f");
  TypeInto(form->edLocalPC, "12~34");
  EXPECT_EQ(form->edLocalDN->Text(), "MyPort");
  EXPECT_EQ(form->edLocalDN->BalloonTip(),
            "The adapter takes no \"~\" in a value: it was left out.");
  EXPECT_EQ(form->edLocalPC->Text(), "1234");
  TypeInto(form->edRemoteBD, "0011\n");
  EXPECT_EQ(form->edRemoteBD->BalloonTip(),
            "The adapter takes no control character 0x0A in a value: it was left out.");
  TypeInto(form->edRemoteBD, "001122334455");
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), (std::vector<std::string>{"ATSDNMyPort#", "ATSRB001122334455#"}));
  EXPECT_TRUE(app().MessageBoxesShown().empty());
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_EQ(adapter().settings().DN, form->edLocalDN->Text());
  EXPECT_EQ(form->confirmedSettings.DN, form->edLocalDN->Text());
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
