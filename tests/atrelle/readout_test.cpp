// CONNECT: the probe with its countdown, the read-out of the ten settings,
// its limit, and DISCONNECT in every state of the connection.
#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

struct CountdownSpan {
  int fromTick, toTick;
  bool shown;
  const char* caption;  // null: not checked (hidden)
};

struct ProbeTiming {
  const char* name;
  int baudEntry;
  int intervalMs;
  std::vector<CountdownSpan> countdown;
  int probes;       // including the one at CONNECT
  int failureTick;  // the tick that gives up
};

class ProbeTable : public AtrelleWindow, public ::testing::WithParamInterface<ProbeTiming> {};

// An adapter that hears nothing: the countdown runs out.
TEST_P(ProbeTable, CountdownProbesAndFailureFollowTheInterval) {
  const ProbeTiming& t = GetParam();
  emulator::Quirks silent;
  silent.silent = true;
  Plug(silent);
  form->cbBaudRate->SetItemIndex(t.baudEntry);
  form->btnConnect->Click();
  EXPECT_EQ(form->mTimer->Interval(), t.intervalMs);
  ASSERT_TRUE(form->PortOpen());

  for (int tick = 1; tick < t.failureTick; ++tick) {
    Advance(t.intervalMs);
    SCOPED_TRACE("tick " + std::to_string(tick));
    ASSERT_EQ(Lamp(), clBtnFace);
    ASSERT_TRUE(form->btnDisconnect->Enabled());
    for (const CountdownSpan& s : t.countdown) {
      if (tick < s.fromTick || tick > s.toTick) continue;
      ASSERT_EQ(form->countdownLabel->Visible(), s.shown);
      if (s.caption) {
        ASSERT_EQ(form->countdownLabel->Caption(), s.caption);
      }
    }
  }
  EXPECT_EQ(CountOf("ATGDM#"), t.probes);

  Advance(t.intervalMs);
  EXPECT_EQ(clock_.NowMs(), static_cast<std::int64_t>(t.failureTick) * t.intervalMs);
  EXPECT_EQ(Lamp(), clRed);
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_EQ(form->connectingLabel->Caption(), "Connected");
  EXPECT_EQ(form->dotLabel->Caption(), "Fail !");
  EXPECT_FALSE(form->PortOpen());
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_FALSE(form->dotTimer->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
  EXPECT_FALSE(form->btnDisconnect->Enabled());
  EXPECT_TRUE(form->edPort->Enabled());
  EXPECT_TRUE(form->cbParity->Enabled());
  EXPECT_EQ(CountOf("ATGDM#"), t.probes) << "no probe in the failing tick";
}

std::vector<CountdownSpan> FastCountdown() {
  std::vector<CountdownSpan> spans = {{1, 1, false, nullptr}, {2, 10, true, "9"}};
  static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  for (int d = 8; d >= 1; --d) spans.push_back({91 - 10 * d, 100 - 10 * d, true, digits[d]});
  spans.push_back({91, 91, true, "0"});
  spans.push_back({92, 100, false, nullptr});
  return spans;
}

INSTANTIATE_TEST_SUITE_P(Intervals, ProbeTable,
                         ::testing::Values(ProbeTiming{"Fast115200", 7, 100, FastCountdown(), 101,
                                                       101},
                                           ProbeTiming{"Slow2400",
                                                       1,
                                                       1000,
                                                       {{1, 1, false, nullptr},
                                                        {2, 2, true, "9"},
                                                        {3, 3, true, "8"},
                                                        {4, 4, true, "7"},
                                                        {5, 5, true, "6"},
                                                        {6, 6, true, "5"},
                                                        {7, 7, true, "4"},
                                                        {8, 8, true, "3"},
                                                        {9, 9, true, "2"},
                                                        {10, 10, true, "1"},
                                                        {11, 11, true, "0"}},
                                                       12,
                                                       12}),
                         [](const auto& info) { return info.param.name; });

// Free text selects no entry, even when it reads as a rate: the conversion
// of the empty entry fails after the interval is set, and the port stays shut.
class UnlistedRate : public AtrelleWindow, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Typed, UnlistedRate, ::testing::Values("", " 2400", "300", "abc"));

TEST_P(UnlistedRate, FailsTheConversionAfterTheFirstSteps) {
  Plug();
  form->cbBaudRate->UserType(GetParam());
  ASSERT_EQ(form->cbBaudRate->ItemIndex(), -1);
  form->btnConnect->Click();
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "'' is not a valid integer value.");
  EXPECT_EQ(form->mTimer->Interval(), 100);
  EXPECT_FALSE(form->PortOpen());
  EXPECT_EQ(CountOf("ATGDM#"), 0);
  EXPECT_FALSE(form->edPort->Enabled());
  EXPECT_TRUE(form->btnDisconnect->Enabled());
  form->btnDisconnect->Click();
  EXPECT_TRUE(form->edPort->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
}

TEST_F(AtrelleWindow, PortThatDoesNotExistTurnsTheLampRedAtOnce) {
  form->edPort->SetText("42");
  form->btnConnect->Click();
  EXPECT_EQ(Lamp(), clRed);
  EXPECT_FALSE(form->PortOpen());
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
  EXPECT_TRUE(form->btnDisconnect->Enabled());
  EXPECT_FALSE(form->edPort->Enabled());
  EXPECT_TRUE(form->dotTimer->Enabled());
  EXPECT_TRUE(app().MessageBoxesShown().empty());
  // A red lamp turns back to the panel's colour at the next CONNECT.
  Plug({}, {}, 42);
  form->btnConnect->Click();
  EXPECT_EQ(Lamp(), clBtnFace);
  EXPECT_TRUE(form->PortOpen());
}

TEST_F(AtrelleWindow, ReadOutAsksForEachMissingSettingInOrderThenShowsTheDevicePanel) {
  Plug();
  form->btnConnect->Click();
  Advance(100);  // tick 1: the probe's answer
  EXPECT_EQ(Lamp(), clYellow);
  EXPECT_TRUE(form->handshakeDone);
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_EQ(WriteCount(), 1u) << "no query in the answering tick";

  for (int tick = 2; tick <= 11; ++tick) Advance(100);
  EXPECT_EQ(Writes(),
            (std::vector<std::string>{"ATGDM#", "ATGUR#", "ATGDM#", "ATGUS#", "ATGDD#", "ATGUP#",
                                      "ATGAC#", "ATGBD#", "ATGDN#", "ATGPC#", "ATGRB#"}));
  EXPECT_EQ(Lamp(), clYellow);

  Advance(100);  // tick 12 completes
  EXPECT_EQ(WriteCount(), 11u);
  EXPECT_EQ(Lamp(), clGreen);
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_FALSE(form->gbPC->Visible());
  EXPECT_TRUE(form->gbDevice->Visible());
  EXPECT_EQ(form->Width(), 408);
  EXPECT_EQ(form->Height(), 369);
  EXPECT_EQ(form->gbDevice->Left(), 8);
  EXPECT_EQ(form->gbDevice->Top(), 0);
  for (TControl* c : std::initializer_list<TControl*>{
           form->edLocalDN, form->edLocalPC, form->edRemoteBD, form->rbMaster, form->rbSlave,
           form->rbDisD, form->rbDisE, form->rbACD, form->rbACE, form->btnSet, form->btnAdvance,
           form->btnClose})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_FALSE(form->edLocalBD->Enabled());
  EXPECT_FALSE(form->btnConnect->Enabled());
  EXPECT_TRUE(form->PortOpen()) << "the port stays open for SET and CLOSE";
  EXPECT_TRUE(form->Timer1->Enabled());

  // What the emulated adapter holds by default, shown and confirmed.
  EXPECT_TRUE(form->rbSlave->Checked());
  EXPECT_TRUE(form->rbDisE->Checked());
  EXPECT_TRUE(form->rbACD->Checked());
  EXPECT_EQ(form->edLocalBD->Text(), "0013EF001A2B");
  EXPECT_EQ(form->edLocalDN->Text(), "Atrelle-BT");
  EXPECT_EQ(form->edLocalPC->Text(), "1234");
  EXPECT_EQ(form->edRemoteBD->Text(), "000000000000");
  EXPECT_EQ(form->hUR->Text(), "115200");
  const TAdapterSettings& c = form->confirmedSettings;
  EXPECT_EQ(c.DM, 1);
  EXPECT_EQ(c.DD, 1);
  EXPECT_EQ(c.AC, 0);
  EXPECT_EQ(c.DN, "Atrelle-BT");
  EXPECT_EQ(c.BD, "0013EF001A2B");
  EXPECT_EQ(c.UR, 115200);
  EXPECT_EQ(c.US, 0);
  EXPECT_EQ(c.UP, 0);
}

TEST_F(AtrelleWindow, SlowAdapterIsStillReadOutOneQueryAtATime) {
  emulator::Quirks q;
  q.slowMs = 250;
  q.split = true;
  Plug(q);
  form->btnConnect->Click();
  for (int i = 0; i < 300 && Lamp() != clGreen; ++i) Advance(100);
  EXPECT_EQ(Lamp(), clGreen);
  EXPECT_EQ(form->edLocalDN->Text(), "Atrelle-BT");
}

TEST_F(AtrelleWindow, SettingNeverReportedStopsTheReadOutAtItsLimit) {
  emulator::Gen1Settings s;
  s.RB = "";  // answered as empty: the control stays empty and is asked again
  Plug({}, s);
  form->btnConnect->Click();
  Advance(100);
  ASSERT_EQ(Lamp(), clYellow);
  int after = 0;
  while (Lamp() == clYellow && after < 2000) {
    Advance(100);
    ++after;
  }
  EXPECT_EQ(after, 1101);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_TRUE(form->gbPC->Visible());
  EXPECT_FALSE(form->gbDevice->Visible());
  EXPECT_EQ(Writes().back(), "ATGRB#");
  const size_t writes = WriteCount();
  Advance(5000);
  EXPECT_EQ(WriteCount(), writes);
  EXPECT_TRUE(form->btnDisconnect->Enabled());
}

// DISCONNECT from each state leaves the same PC panel, and CONNECT probes anew.
struct DisconnectCase {
  const char* name;
  void (*reach)(AtrelleWindow& t);
};

class DisconnectTable : public AtrelleWindow,
                        public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(DisconnectTable, RestoresThePcPanelWithARedLamp) {
  Plug();
  GetParam().reach(*this);
  form->btnDisconnect->Click();
  EXPECT_EQ(Lamp(), clRed);
  EXPECT_FALSE(form->PortOpen());
  EXPECT_FALSE(device->IsOpen());
  EXPECT_FALSE(form->handshakeDone);
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->dotLabel->Visible());
  EXPECT_FALSE(form->connectingLabel->Visible());
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_TRUE(form->edPort->Enabled());
  EXPECT_TRUE(form->cbBaudRate->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
  EXPECT_FALSE(form->btnDisconnect->Enabled());

  const size_t before = WriteCount();
  form->btnConnect->Click();
  EXPECT_EQ(Writes(before), std::vector<std::string>{"ATGDM#"});
  EXPECT_EQ(Lamp(), clBtnFace);
  Advance(100);
  EXPECT_EQ(Lamp(), clYellow) << "probing starts again";
}

INSTANTIATE_TEST_SUITE_P(
    States, DisconnectTable,
    ::testing::Values(DisconnectCase{"Probing",
                                     [](AtrelleWindow& t) {
                                       t.device->adapter().quirks().silent = true;
                                       t.form->btnConnect->Click();
                                       t.Advance(1500);
                                       t.device->adapter().quirks().silent = false;
                                     }},
                      DisconnectCase{"OpenFailed",
                                     [](AtrelleWindow& t) {
                                       auto& f = *t.form;
                                       f.edPort->SetText("41");
                                       f.btnConnect->Click();
                                       f.edPort->SetEnabled(true);
                                       f.edPort->SetText("7");
                                       f.edPort->SetEnabled(false);
                                     }},
                      DisconnectCase{"Reading",
                                     [](AtrelleWindow& t) {
                                       t.form->btnConnect->Click();
                                       t.Advance(500);
                                     }},
                      DisconnectCase{"ReadOutTimedOut",
                                     [](AtrelleWindow& t) {
                                       t.device->as<emulator::Gen1Adapter>().settings().PC = "";
                                       t.form->btnConnect->Click();
                                       t.Advance(111000);
                                       ASSERT_EQ(t.Lamp(), clWhite);
                                       t.device->as<emulator::Gen1Adapter>().settings().PC = "1234";
                                     }}),
    [](const auto& info) { return info.param.name; });

TEST_F(AtrelleWindow, DotsGrowToEightAndStartAgain) {
  Plug();
  form->btnConnect->Click();
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    Advance(500);
    seen.push_back(form->dotLabel->Caption());
  }
  EXPECT_EQ(seen[0], " .");
  EXPECT_EQ(seen[7], " . . . . . . . .");
  EXPECT_EQ(seen[8], "");
  EXPECT_EQ(seen[9], " .");
}

}  // namespace
}  // namespace atrelle::testing
