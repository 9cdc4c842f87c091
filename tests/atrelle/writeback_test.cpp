// SET: the changed settings go out in order, each until confirmed, with the
// progress bar showing the step reached; a write that cannot complete times
// out on the 31st tick, asks the adapter what it holds of the settings that
// failed, shows that and says which settings were not written.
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
// and the write gives up on the 31st, lamp white, bar at the step. Then the
// adapter is asked for what it holds of that setting, the panel shows it (or
// what it last confirmed, when it does not answer) and a box names it.
struct NeverConfirmed {
  const char* name;
  std::function<void(emulator::Quirks&)> quirk;
  std::function<void(WriteBack&)> change;
  std::string command;
  int position;
  std::string query;                                 // the re-read's query
  bool answers;                                      // the adapter answers it
  std::function<void(WriteBack&)> showsWhatItHolds;  // checks the panel afterwards
  std::string named;                                 // the setting the box names
};

class TimeOut : public WriteBack, public ::testing::WithParamInterface<NeverConfirmed> {
 public:
  void SetUp() override {
    GetParam().quirk(quirks);
    WriteBack::SetUp();
  }
};

TEST_P(TimeOut, RepeatsTheStepGivesUpOnThe31stTickAndSaysWhichSettingFailed) {
  const NeverConfirmed& c = GetParam();
  c.change(*this);
  const TAdapterSettings before = form->confirmedSettings;
  PressSetWatchingTheBar();
  const int rereadQueries = c.answers ? 1 : 3;
  EXPECT_EQ(closedAtMs - setAtMs, (31 + rereadQueries) * 300);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_FALSE(progressForm->Visible());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(progressForm->pbSet->Position(), c.position) << "never filled for a failed write";
  const std::vector<std::string> w = SetWrites();
  ASSERT_EQ(w.size(), 32u + rereadQueries) << "at SET and on each of the 31 ticks, then asked";
  EXPECT_EQ(std::count(w.begin(), w.begin() + 32, c.command), 32);
  EXPECT_EQ(std::count(w.begin() + 32, w.end(), c.query), rereadQueries);

  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  const MessageBoxRequest& box = app().MessageBoxesShown()[0];
  EXPECT_NE(box.text.find("failed"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("Not written: " + c.named + "."), std::string::npos) << box.text;
  EXPECT_EQ(box.text.find("does not answer") == std::string::npos, c.answers) << box.text;
  EXPECT_EQ(box.flags & 0xF0u, MB_ICONERROR);
  EXPECT_EQ(box.caption, form->Caption());

  c.showsWhatItHolds(*this);
  if (!c.answers) {
    EXPECT_EQ(Differing(form->confirmedSettings, before), 0);
  }
  // The panel and the confirmed values agree again: a second SET sends nothing.
  adapter().quirks().silent = false;
  const size_t writes = WriteCount();
  app().ClearMessageBoxesShown();
  PressSetWatchingTheBar();
  EXPECT_EQ(WriteCount(), writes);
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
  EXPECT_TRUE(app().MessageBoxesShown().empty());
}

void NoQuirk(emulator::Quirks&) {}
void SilenceNow(WriteBack& t) { t.adapter().quirks().silent = true; }

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeOut,
    ::testing::Values(
        NeverConfirmed{"ShortenedName", [](emulator::Quirks& q) { q.shortNames = 4; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalDN, "LongName"); },
                       "ATSDNLongName#", 40, "ATGDN#", true,
                       [](WriteBack& t) {
                         EXPECT_EQ(t.form->edLocalDN->Text(), "Long");
                         EXPECT_EQ(t.form->confirmedSettings.DN, "Long");
                         EXPECT_EQ(t.adapter().settings().DN, "Long");
                       },
                       "Local Device Name"},
        NeverConfirmed{"RefusedPinCode", [](emulator::Quirks& q) { q.refuseKeys = {"PC"}; },
                       [](WriteBack& t) { t.TypeInto(t.form->edLocalPC, "9999"); }, "ATSPC9999#",
                       50, "ATGPC#", true,
                       [](WriteBack& t) { EXPECT_EQ(t.form->edLocalPC->Text(), "1234"); },
                       "Local Device PinCode"},
        NeverConfirmed{"RateTheAdapterCannotRun", NoQuirk,
                       [](WriteBack& t) { t.form->hUR->SetText("12345"); }, "ATSUR12345#", 70,
                       "ATGUR#", true,
                       [](WriteBack& t) {
                         EXPECT_EQ(t.form->hUR->Text(), "115200");
                         EXPECT_EQ(t.form->confirmedSettings.UR, 115200);
                       },
                       "UART Baud Rate"},
        NeverConfirmed{"SilentName", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.TypeInto(t.form->edLocalDN, "Quiet");
                       },
                       "ATSDNQuiet#", 40, "ATGDN#", false,
                       [](WriteBack& t) { EXPECT_EQ(t.form->edLocalDN->Text(), "Atrelle-BT"); },
                       "Local Device Name"},
        // Device mode and discoverability go out back to back with the next
        // step; unconfirmed they must not end the write as if done.
        NeverConfirmed{"SilentDeviceMode", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.form->rbMaster->Click();
                       },
                       "ATSDM0#", 10, "ATGDM#", false,
                       [](WriteBack& t) {
                         EXPECT_TRUE(t.form->rbSlave->Checked());
                         EXPECT_FALSE(t.form->rbMaster->Checked());
                       },
                       "Device Mode"},
        NeverConfirmed{"SilentDiscoverable", NoQuirk,
                       [](WriteBack& t) {
                         SilenceNow(t);
                         t.form->rbDisD->Click();
                       },
                       "ATSDD0#", 20, "ATGDD#", false,
                       [](WriteBack& t) { EXPECT_TRUE(t.form->rbDisE->Checked()); },
                       "Discoverable"}),
    [](const auto& info) { return info.param.name; });

// The first confirmation is garbled (here: cut short once), so the later good
// ones do not count and the write times out; but the adapter holds what was
// asked, and the re-read shows it. That is a completed write, not a failure.
TEST_F(WriteBack, SettingTheReReadFindsAsAskedIsNotReportedAsFailed) {
  adapter().quirks().shortNames = 4;
  const auto heal = sched().AddTimer([&] { adapter().quirks().shortNames = 0; });
  sched().StartTimer(heal, 200);  // after the answer to the command sent at SET
  TypeInto(form->edLocalDN, "LongName");
  PressSetWatchingTheBar();
  sched().RemoveTimer(heal);
  const std::vector<std::string> w = SetWrites();
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), "ATGDN#") << "timed out and read back";
  EXPECT_EQ(adapter().settings().DN, "LongName");
  EXPECT_EQ(form->edLocalDN->Text(), "LongName");
  EXPECT_EQ(form->confirmedSettings.DN, "LongName");
  EXPECT_TRUE(app().MessageBoxesShown().empty()) << app().MessageBoxesShown().front().text;
  EXPECT_EQ(progressForm->pbSet->Position(), 100);
}

// SET after the adapter was unplugged: nothing can be confirmed or read back.
TEST_F(WriteBack, UnpluggedAdapterIsReportedAndThePanelShowsWhatItLastConfirmed) {
  TypeInto(form->edLocalDN, "Gone");
  form->rbMaster->Click();
  device->Unplug();
  PressSetWatchingTheBar();
  EXPECT_EQ(closedAtMs - setAtMs, 34 * 300);
  EXPECT_NE(progressForm->pbSet->Position(), 100);
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  const String& text = app().MessageBoxesShown()[0].text;
  EXPECT_NE(text.find("Not written: Device Mode, Local Device Name."), std::string::npos) << text;
  EXPECT_NE(text.find("does not answer"), std::string::npos) << text;
  EXPECT_EQ(form->edLocalDN->Text(), "Atrelle-BT");
  EXPECT_TRUE(form->rbSlave->Checked());
  EXPECT_EQ(form->confirmedSettings.DN, "Atrelle-BT");
  EXPECT_EQ(form->confirmedSettings.DM, 1);
}

// A refused step stops the write there: it and every later change are not
// written. Only the refused one went out, so only it is read back; the later
// ones were never sent and keep what the user typed, for the next SET.
TEST_F(WriteBack, RefusedStepIsReadBackAndTheStepsAfterItKeepWhatWasTyped) {
  adapter().quirks().refuseKeys = {"PC"};
  TypeInto(form->edLocalDN, "Taken");
  TypeInto(form->edLocalPC, "9999");
  TypeInto(form->edRemoteBD, "AABBCCDDEEFF");
  PressSetWatchingTheBar();
  const std::vector<std::string> w = SetWrites();
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w.back(), "ATGPC#");
  EXPECT_EQ(std::count(w.begin(), w.end(), std::string("ATGRB#")), 0) << "never sent, not asked";
  EXPECT_EQ(std::count(w.begin(), w.end(), std::string("ATSRBAABBCCDDEEFF#")), 0) << "never sent";
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  const String& text = app().MessageBoxesShown()[0].text;
  EXPECT_NE(text.find("Not written: Local Device PinCode, Remote Device Mac."), std::string::npos)
      << text;
  EXPECT_NE(text.find("The panel shows what the adapter holds. Never sent: Remote Device Mac;"),
            std::string::npos)
      << text;
  EXPECT_EQ(form->edLocalDN->Text(), "Taken");
  EXPECT_EQ(form->edLocalPC->Text(), "1234");
  EXPECT_EQ(form->edRemoteBD->Text(), "AABBCCDDEEFF");
  EXPECT_EQ(adapter().settings().DN, "Taken");

  // The next SET sends what is still typed and differs, and only that.
  adapter().quirks().refuseKeys.clear();
  const size_t before = WriteCount();
  app().ClearMessageBoxesShown();
  PressSetWatchingTheBar();
  EXPECT_EQ(Writes(before), std::vector<std::string>{"ATSRBAABBCCDDEEFF#"});
  EXPECT_EQ(adapter().settings().RB, "AABBCCDDEEFF");
  EXPECT_TRUE(app().MessageBoxesShown().empty());
}

// A write whose only sent setting turns out written after all (its
// confirmation was garbled) still fails for what waited behind it.
TEST_F(WriteBack, UnsentSettingsAloneStillMakeTheWriteFail) {
  adapter().quirks().shortNames = 4;
  const auto heal = sched().AddTimer([&] { adapter().quirks().shortNames = 0; });
  sched().StartTimer(heal, 200);
  TypeInto(form->edLocalDN, "LongName");
  TypeInto(form->edLocalPC, "4321");
  PressSetWatchingTheBar();
  sched().RemoveTimer(heal);
  EXPECT_EQ(adapter().settings().DN, "LongName");
  EXPECT_EQ(adapter().settings().PC, "1234");
  EXPECT_EQ(form->edLocalPC->Text(), "4321");
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  const String& text = app().MessageBoxesShown()[0].text;
  EXPECT_NE(text.find("Not written: Local Device PinCode.\n\nNever sent: Local Device PinCode;"),
            std::string::npos)
      << text;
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
TEST_F(WriteBack, TypedCharactersThatEndAnAnswerAreDroppedAndTheWriteIsConfirmed) {
  TypeInto(form->edLocalDN, "My~Port\x7f");
  TypeInto(form->edLocalPC, "12~34");
  EXPECT_EQ(form->edLocalDN->Text(), "MyPort");
  EXPECT_EQ(form->edLocalPC->Text(), "1234");
  PressSetWatchingTheBar();
  EXPECT_EQ(SetWrites(), std::vector<std::string>{"ATSDNMyPort#"});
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
