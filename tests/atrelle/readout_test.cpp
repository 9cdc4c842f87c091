// CONNECT: the probe with its countdown, the read-out of the ten settings,
// its limit, and DISCONNECT in every state of the connection.
#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

// One stretch of ticks, both ends included, through which the countdown label keeps the same
// state. A tick outside all spans of a case is not checked.
struct CountdownSpan {
  int fromTick, toTick;
  bool shown;
  const char* caption;  // null: not checked (hidden)
};

// One row of the probe table: the rate entry picked before CONNECT, the timer interval it must
// lead to, and what the countdown shows on the way to giving up.
struct ProbeTiming {
  const char* name;
  int baudEntry;
  int intervalMs;
  std::vector<CountdownSpan> countdown;
  int probes;       // including the one at CONNECT
  int failureTick;  // the tick that gives up
};

// Runs the same silent-adapter scenario once for each ProbeTiming, so a new interval needs only a
// row in the suite below.
class ProbeTable : public AtrelleWindow, public ::testing::WithParamInterface<ProbeTiming> {};

// An adapter that hears nothing: the countdown runs out.
TEST_P(ProbeTable, CountdownProbesAndFailureFollowTheInterval) {
  const ProbeTiming& t = GetParam();
  emulator::Quirks silent;
  silent.silent = true;
  Plug(silent);
  // The rate has to be selected before the click, because CONNECT sets mTimer's interval from it.
  form->cbBaudRate->SetItemIndex(t.baudEntry);
  form->btnConnect->Click();
  EXPECT_EQ(form->mTimer->Interval(), t.intervalMs);
  ASSERT_TRUE(form->PortOpen());

  // Stops one tick short of failureTick, so the failing tick can be stepped alone below. ASSERT
  // ends the test at the first wrong tick, and the trace names that tick.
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
  // The expected totals are one probe at CONNECT plus one for each tick before the failing one: 1
  // + 100 = 101 for the fast row, 1 + 11 = 12 for the slow one.
  EXPECT_EQ(CountOf("ATGDM#"), t.probes);

  Advance(t.intervalMs);
  // Holds because the clock starts at 0 and opening the port takes no time here: 101 ticks of 100
  // ms are 10100 ms, 12 ticks of 1000 ms are 12000 ms.
  EXPECT_EQ(clock_.NowMs(), static_cast<std::int64_t>(t.failureTick) * t.intervalMs);
  EXPECT_EQ(Lamp(), clRed);
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_EQ(form->connectingLabel->Caption(), "Connected");
  EXPECT_EQ(form->dotLabel->Caption(), "Fail !");
  // Giving up closes the port and stops both timers by itself; the buttons and fields are back as
  // before CONNECT without a press of DISCONNECT.
  EXPECT_FALSE(form->PortOpen());
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_FALSE(form->dotTimer->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
  EXPECT_FALSE(form->btnDisconnect->Enabled());
  EXPECT_TRUE(form->edPort->Enabled());
  EXPECT_TRUE(form->cbParity->Enabled());
  EXPECT_EQ(CountOf("ATGDM#"), t.probes) << "no probe in the failing tick";
}

// Builds the spans for the 100 ms interval, where a digit stands for about a second: "9" for nine
// ticks, "8" to "1" for ten each, "0" for one. Together they cover ticks 1 to 100 without a gap.
std::vector<CountdownSpan> FastCountdown() {
  std::vector<CountdownSpan> spans = {{1, 1, false, nullptr}, {2, 10, true, "9"}};
  static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  // d = 8 gives ticks 11 to 20 and d = 1 gives 81 to 90, so the spans join "9", which ends at 10,
  // to "0" at 91. The stored pointers stay valid after the return because string literals live as
  // long as the program.
  for (int d = 8; d >= 1; --d) spans.push_back({91 - 10 * d, 100 - 10 * d, true, digits[d]});
  spans.push_back({91, 91, true, "0"});
  spans.push_back({92, 100, false, nullptr});
  return spans;
}

// Entry 7 ticks every 100 ms and entry 1 every 1000 ms. In the slow row each tick is a second, so
// every digit gets a single tick and the label has no hidden stretch after "0".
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

// " 2400" differs from a listed rate only by its leading space, and must still count as free text.
INSTANTIATE_TEST_SUITE_P(Typed, UnlistedRate, ::testing::Values("", " 2400", "300", "abc"));

TEST_P(UnlistedRate, FailsTheConversionAfterTheFirstSteps) {
  Plug();
  form->cbBaudRate->UserType(GetParam());
  // The precondition of the whole case: were an entry selected, the conversion below would succeed
  // and the port would open.
  ASSERT_EQ(form->cbBaudRate->ItemIndex(), -1);
  form->btnConnect->Click();
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  // The quotes in the message are empty for every typed text, which shows that the missing entry
  // is converted and not what the user typed.
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "'' is not a valid integer value.");
  EXPECT_EQ(form->mTimer->Interval(), 100);
  EXPECT_FALSE(form->PortOpen());
  EXPECT_EQ(CountOf("ATGDM#"), 0);
  // The error comes after CONNECT has locked the port field, so the window stays half connected
  // with the port shut. DISCONNECT must work from here, as it is what unlocks the field again.
  EXPECT_FALSE(form->edPort->Enabled());
  EXPECT_TRUE(form->btnDisconnect->Enabled());
  form->btnDisconnect->Click();
  EXPECT_TRUE(form->edPort->Enabled());
  EXPECT_TRUE(form->btnConnect->Enabled());
}

// A failed open is not the same state as a probe that ran out: DISCONNECT is enabled, the port
// field stays locked and the dots keep running, while CONNECT can be pressed again directly.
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
  // No box: the reason is the tooltip of the lamp and its panel, and the
  // port edit's tooltip says the same of the typed number.
  const std::string why = "COM42: no such port; this system has ";
  // Only the start is compared; the text after "this system has " is left out of the expectation.
  // Printing the hint on failure shows the rest.
  EXPECT_EQ(form->shStatus->Hint().substr(0, why.size()), why) << form->shStatus->Hint();
  EXPECT_EQ(form->gbPC->Hint(), form->shStatus->Hint());
  // 21 is the length of the expected text: 19 characters for "COM42: no such port" and the two
  // line feeds.
  EXPECT_EQ(form->edPort->Hint().substr(0, 21), "COM42: no such port\n\n") << form->edPort->Hint();
  // A red lamp turns back to the panel's colour at the next CONNECT.
  Plug({}, {}, 42);
  // Pressed without DISCONNECT in between. The field still holds 42, which is why the adapter was
  // plugged in under that number.
  form->btnConnect->Click();
  EXPECT_EQ(form->shStatus->Hint(), "") << "the port works again";
  EXPECT_EQ(Lamp(), clBtnFace);
  EXPECT_TRUE(form->PortOpen());
}

// Follows the read-out tick by tick at 100 ms: tick 1 takes the probe's answer, ticks 2 to 11 send
// one query each, and tick 12 finds nothing missing and switches panels.
TEST_F(AtrelleWindow, ReadOutAsksForEachMissingSettingInOrderThenShowsTheDevicePanel) {
  Plug();
  form->btnConnect->Click();
  Advance(100);  // tick 1: the probe's answer
  EXPECT_EQ(Lamp(), clYellow);
  EXPECT_TRUE(form->handshakeDone);
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_EQ(WriteCount(), 1u) << "no query in the answering tick";

  for (int tick = 2; tick <= 11; ++tick) Advance(100);
  // "ATGDM#" stands here twice: first as the probe, then after "ATGUR#" as the query for the
  // setting itself, since the probe's answer is not counted as a reading. One probe and ten
  // queries make 11 writes.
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
  // The list type is spelled out because the pointers have different classes, from which no common
  // element type could be deduced.
  for (TControl* c : std::initializer_list<TControl*>{
           form->edLocalDN, form->edLocalPC, form->edRemoteBD, form->rbMaster, form->rbSlave,
           form->rbDisD, form->rbDisE, form->rbACD, form->rbACE, form->btnSet, form->btnAdvance,
           form->btnClose})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  // The adapter's own address is displayed but cannot be edited, unlike the other three text
  // fields.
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
  // The edits show text while confirmedSettings keeps numbers for the coded settings and the rate.
  // Both are checked, as SET compares with the confirmed values to find what changed.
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

// Opening a port takes time; an adapter that answers the first probe at once
// is seen by tick 1 all the same, and tick 2 asks for the first setting.
class SlowOpen : public AtrelleWindow, public ::testing::WithParamInterface<int> {};

// All delays stay below the 100 ms interval. The larger ones are the hard cases: an interval
// counted from the click would leave only 1 ms after a 99 ms opening for the answer to arrive.
INSTANTIATE_TEST_SUITE_P(OpeningMs, SlowOpen, ::testing::Values(0, 7, 60, 99));

TEST_P(SlowOpen, FirstTickSeesAnInstantAnswer) {
  Plug();
  std::shared_ptr<emulator::InProcessAdapter> d = device;
  // Registers COM7 anew with an opener that first moves the clock, so the time passes inside the
  // CONNECT click. With 60, the port opens at 60 ms and tick 1 falls at 160 ms. The captured
  // shared pointer keeps the adapter alive for as long as the opener exists.
  comm::RegisterInProcessDevice("COM7", [this, d] {
    clock_.Set(clock_.NowMs() + GetParam());
    return d->Open();
  });
  form->btnConnect->Click();
  Advance(100);  // tick 1, an interval after the port opened
  EXPECT_EQ(Lamp(), clYellow);
  EXPECT_EQ(Writes(), std::vector<std::string>{"ATGDM#"}) << "a second probe went out";
  Advance(100);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"ATGDM#", "ATGUR#"}));
}

// With slowMs at 250 and ticks every 100 ms, ticks pass while an answer is still due. The outcome
// is checked, a green lamp and a complete name, not the number of ticks or writes.
TEST_F(AtrelleWindow, SlowAdapterIsStillReadOutOneQueryAtATime) {
  emulator::Quirks q;
  q.slowMs = 250;
  q.split = true;
  Plug(q);
  form->btnConnect->Click();
  // The bound of 300 ticks turns a read-out that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 300 && Lamp() != clGreen; ++i) Advance(100);
  EXPECT_EQ(Lamp(), clGreen);
  EXPECT_EQ(form->edLocalDN->Text(), "Atrelle-BT");
}

// Losing the adapter after the handshake has a limit of its own, far longer than the probe's, and
// ends in white instead of red.
TEST_F(AtrelleWindow, SettingNeverReportedStopsTheReadOutAtItsLimit) {
  Plug();
  form->btnConnect->Click();
  Advance(100);
  ASSERT_EQ(Lamp(), clYellow);
  adapter().quirks().silent = true;  // answered the probe, then nothing more
  int after = 0;
  // The bound of 2000 ticks lies well above the expected 1101, so a missing limit fails the count
  // below instead of hanging the test.
  while (Lamp() == clYellow && after < 2000) {
    Advance(100);
    ++after;
  }
  // Counted from the tick after the probe's answer: 1101 ticks of 100 ms, about 110 seconds.
  EXPECT_EQ(after, 1101);
  EXPECT_EQ(Lamp(), clWhite);
  EXPECT_FALSE(form->mTimer->Enabled());
  EXPECT_TRUE(form->gbPC->Visible());
  EXPECT_FALSE(form->gbDevice->Visible());
  // The first setting asked is also the last command written: the read-out never goes past a query
  // that has no answer.
  EXPECT_EQ(Writes().back(), "ATGUR#");
  const size_t writes = WriteCount();
  // Fifty more intervals must add no write, which shows that giving up really ended the polling.
  Advance(5000);
  EXPECT_EQ(WriteCount(), writes);
  EXPECT_TRUE(form->btnDisconnect->Enabled());
}

// DISCONNECT from each state leaves the same PC panel, and CONNECT probes anew.
struct DisconnectCase {
  const char* name;
  // Brings a freshly plugged window into the state to be left. It must also leave the adapter
  // answering and the port field on COM7, because the test connects again after DISCONNECT. A
  // plain function pointer is enough since the lambdas capture nothing.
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
  // Asked of the adapter as well as of the form, so a form that merely forgets an open port is
  // caught.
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

  // Writes(before) lists only what follows this mark. The probe must go out in the click itself,
  // before any tick.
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
                                       // 1500 ms are 15 ticks, well before the 101st on which
                                       // probing gives up. The answers are switched on again
                                       // afterwards for the second CONNECT.
                                       t.device->adapter().quirks().silent = true;
                                       t.form->btnConnect->Click();
                                       t.Advance(1500);
                                       t.device->adapter().quirks().silent = false;
                                     }},
                      DisconnectCase{"OpenFailed",
                                     [](AtrelleWindow& t) {
                                       auto& f = *t.form;
                                       // Nothing is plugged in at COM41, so the open fails and the
                                       // field is left locked. It is then put back to 7, where the
                                       // adapter is, and locked again, so that the test still
                                       // proves DISCONNECT unlocks it.
                                       f.edPort->SetText("41");
                                       f.btnConnect->Click();
                                       f.edPort->SetEnabled(true);
                                       f.edPort->SetText("7");
                                       f.edPort->SetEnabled(false);
                                     }},
                      DisconnectCase{"Reading",
                                     [](AtrelleWindow& t) {
                                       t.form->btnConnect->Click();
                                       // Five ticks: the first takes the probe's answer and the
                                       // next four send queries, so DISCONNECT comes with six of
                                       // the ten still unsent.
                                       t.Advance(500);
                                     }},
                      DisconnectCase{"ReadOutTimedOut",
                                     [](AtrelleWindow& t) {
                                       t.form->btnConnect->Click();
                                       t.Advance(100);
                                       t.device->as<emulator::Gen1Adapter>().quirks().silent = true;
                                       // 111000 ms are 1110 ticks, just past the 1101 after which
                                       // the read-out gives up.
                                       t.Advance(111000);
                                       // A failed ASSERT leaves only this lambda; the test body
                                       // would still go on to press DISCONNECT.
                                       ASSERT_EQ(t.Lamp(), clWhite);
                                       t.device->as<emulator::Gen1Adapter>().quirks().silent =
                                           false;
                                     }}),
    [](const auto& info) { return info.param.name; });

// An adapter may legitimately hold an empty text: its answer is taken and the
// read-out goes on, each query asked once.
struct EmptyValue {
  const char* name;
  // The three member pointers name one setting in three places: what the emulated adapter holds,
  // the edit that shows it, and the confirmed copy. They must always point at the same setting, or
  // the checks compare unrelated values.
  std::string emulator::Gen1Settings::*field;
  TEdit* TserialForm::*edit;
  vcl::String TAdapterSettings::*confirmed;
};

class EmptyAnswer : public AtrelleWindow, public ::testing::WithParamInterface<EmptyValue> {};

TEST_P(EmptyAnswer, IsRecordedAndTheReadOutCompletes) {
  const EmptyValue& c = GetParam();
  emulator::Gen1Settings s;
  s.*c.field = "";
  Plug({}, s);
  form->btnConnect->Click();
  // The same 12 ticks as a read-out with no empty value. An empty answer mistaken for a missing
  // one would be asked again, raising the write count above 11 and keeping the lamp yellow.
  for (int tick = 1; tick <= 12; ++tick) Advance(100);
  EXPECT_EQ(Lamp(), clGreen);
  EXPECT_TRUE(form->gbDevice->Visible());
  EXPECT_EQ(WriteCount(), 11u) << "the probe and each of the ten queries once";
  EXPECT_EQ((form->*c.edit)->Text(), "");
  EXPECT_EQ(form->confirmedSettings.*c.confirmed, "");
  // Outside the PinCode case the PIN must keep its default, so an empty value elsewhere cannot
  // have blanked it.
  EXPECT_EQ(form->confirmedSettings.PC, c.confirmed == &TAdapterSettings::PC ? "" : "1234");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EmptyAnswer,
    ::testing::Values(EmptyValue{"RemoteAddress", &emulator::Gen1Settings::RB,
                                 &TserialForm::edRemoteBD, &TAdapterSettings::RB},
                      EmptyValue{"Name", &emulator::Gen1Settings::DN, &TserialForm::edLocalDN,
                                 &TAdapterSettings::DN},
                      EmptyValue{"PinCode", &emulator::Gen1Settings::PC, &TserialForm::edLocalPC,
                                 &TAdapterSettings::PC},
                      EmptyValue{"OwnAddress", &emulator::Gen1Settings::BD, &TserialForm::edLocalBD,
                                 &TAdapterSettings::BD}),
    [](const auto& info) { return info.param.name; });

TEST_F(AtrelleWindow, LatinOneNameIsReadOutWhole) {
  emulator::Gen1Settings s;
  // 0xE9 is one Latin-1 character and, followed by a space, not valid UTF-8. The space also ends
  // the hex escape; with "Bar" directly behind it, "B" and "a" would be read as further hex
  // digits.
  s.DN = "Caf\xe9 Bar";
  Plug({}, s);
  ConnectAndReadOut();
  EXPECT_EQ(form->edLocalDN->Text(), "Caf\xe9 Bar");
  EXPECT_EQ(form->confirmedSettings.DN, "Caf\xe9 Bar");
}

// DISCONNECT in the middle of a read-out, then CONNECT to another adapter on
// another COM number: all ten settings come from the adapter connected now.
TEST_F(AtrelleWindow, ReadOutAfterDisconnectAsksTheNewAdapterForEverything) {
  Plug();  // COM7, the emulator's defaults
  form->btnConnect->Click();
  // Tick 8 asks for the address and tick 9 has its answer, so nine ticks are enough to fill
  // edLocalBD while the name and what follows are still open.
  for (int tick = 1; tick <= 9; ++tick) Advance(100);
  ASSERT_EQ(Lamp(), clYellow);
  ASSERT_FALSE(form->edLocalBD->Text().empty()) << "part of the first adapter was read";
  form->btnDisconnect->Click();

  // All ten values differ from the emulator's defaults, so anything kept from the first adapter
  // shows up as a wrong value below.
  emulator::Gen1Settings other;
  other.DM = "0";
  other.DD = "0";
  other.AC = "1";
  other.BD = "0013EF00BBBB";
  other.DN = "Second";
  other.PC = "8888";
  other.RB = "112233445566";
  other.UR = "9600";
  other.US = "1";
  other.UP = "2";
  Plug({}, other, 8);
  ConnectAndReadOut();
  // The full sequence from the probe on: no query may be skipped because the first adapter had
  // already answered it.
  EXPECT_EQ(Writes(),
            (std::vector<std::string>{"ATGDM#", "ATGUR#", "ATGDM#", "ATGUS#", "ATGDD#", "ATGUP#",
                                      "ATGAC#", "ATGBD#", "ATGDN#", "ATGPC#", "ATGRB#"}));
  EXPECT_TRUE(form->rbMaster->Checked());
  EXPECT_TRUE(form->rbDisD->Checked());
  EXPECT_TRUE(form->rbACE->Checked());
  EXPECT_EQ(form->edLocalBD->Text(), "0013EF00BBBB");
  EXPECT_EQ(form->edLocalDN->Text(), "Second");
  EXPECT_EQ(form->edLocalPC->Text(), "8888");
  EXPECT_EQ(form->edRemoteBD->Text(), "112233445566");
  EXPECT_EQ(form->hUR->Text(), "9600");
  EXPECT_EQ(form->hUS->Text(), "1");
  EXPECT_EQ(form->hUP->Text(), "2");
  const TAdapterSettings& c = form->confirmedSettings;
  EXPECT_EQ(c.DM, 0);
  EXPECT_EQ(c.DD, 0);
  EXPECT_EQ(c.AC, 1);
  EXPECT_EQ(c.BD, "0013EF00BBBB");
  EXPECT_EQ(c.DN, "Second");
  EXPECT_EQ(c.UR, 9600);
  EXPECT_EQ(c.UP, 2);
}

// DISCONNECT handled while a read-out tick lets messages run: the rest of that
// tick must not take the read-out's echoes for a probe answer, and the next
// CONNECT probes first.
TEST_F(AtrelleWindow, DisconnectInsideAReadOutTickEndsTheConnection) {
  Plug();
  form->btnConnect->Click();
  // Stands in for a user's click that arrives while the tick is pumping messages.
  const auto click = sched().AddTimer([&] { form->btnDisconnect->Click(); });
  // Due with mTimer's 9th tick but started later, so it fires inside that tick.
  sched().StartTimer(click, 900);
  Advance(900);
  sched().RemoveTimer(click);
  EXPECT_EQ(Lamp(), clRed);
  // Were the flag set again by the rest of the tick, the next CONNECT would start with a query in
  // place of the probe.
  EXPECT_FALSE(form->handshakeDone);
  EXPECT_FALSE(form->PortOpen());

  const size_t before = WriteCount();
  form->btnConnect->Click();
  Advance(100);
  EXPECT_EQ(Writes(before), std::vector<std::string>{"ATGDM#"}) << "the probe, no query yet";
  EXPECT_EQ(Lamp(), clYellow);
}

// The caption runs through nine states, one to eight dots and then empty, so sample 9 repeats
// sample 0. The samples span 5000 ms although the read-out is over after 1200 ms: the dots do not
// stop with it.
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
