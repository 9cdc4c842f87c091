// The application object: message loops, modal forms, message boxes and the
// exception box.
#include <gtest/gtest.h>

#include "vcl/WidgetSet.h"
#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

// Exercises the application object on a virtual clock, with timers standing in for the user. A
// test arms a timer, then advances the scheduler or enters a blocking call such as ShowModal,
// MessageBox or Run, whose own loop fires that timer and so brings about its end. Handler
// exceptions become recorded message boxes, which the tests read back in order. Anything meant to
// end a blocking call has to be armed before it, since control doesn't come back until the loop is
// over.
class ApplicationTest : public VclTest {
 protected:
  TTimer* Every(int ms, std::function<void()> fn) {
    auto* t = new TTimer(&app());
    t->SetInterval(ms);
    t->OnTimer = [fn](TObject*) { fn(); };
    return t;
  }
};

TEST_F(ApplicationTest, ExceptionInAHandlerReachesTheExceptionBoxAndTheProgramGoesOn) {
  int ticks = 0;
  Every(100, [&] {
    ++ticks;
    StrToInt("abc");
  });
  // Ticks fall at 100, 200 and 300 ms, and each throws, hence three boxes.
  sched().Advance(300);
  EXPECT_EQ(ticks, 3);  // still ticking after each failure
  ASSERT_EQ(app().MessageBoxesShown().size(), 3u);
  const MessageBoxRequest& box = app().MessageBoxesShown()[0];
  EXPECT_EQ(box.text, "'abc' is not a valid integer value.");
  EXPECT_EQ(box.caption, "Test");
  EXPECT_EQ(box.flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(box.detail, "");
}

// An exception that knows why (a registry save's reason) says it on the box's second line.
TEST_F(ApplicationTest, AnExceptionsReasonIsTheBoxesSecondLine) {
  // The text gets no full stop although it lacks one: it ends in a quote mark, which sorts below
  // '.', the same rule as in ExceptionBoxText.
  app().Deliver(
      [] { throw ERegistryException("Failed to set data for 'v'", "HKCU.reg: No space left"); });
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "Failed to set data for 'v'");
  EXPECT_EQ(app().MessageBoxesShown()[0].detail, "HKCU.reg: No space left");
}

TEST_F(ApplicationTest, ExceptionBoxText) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Disk full", "Disk full."},
      {"Done.", "Done."},
      {"Really?", "Really?."},  // '?' sorts above '.': the library adds one
      {"Oops!", "Oops!"},       // '!' sorts below '.': left alone
      {"", ""},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that index 0 is the box of this message and not of an earlier one.
    app().ClearMessageBoxesShown();
    app().Deliver([&] { throw Exception(c.message); });
    ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
    EXPECT_EQ(app().MessageBoxesShown()[0].text, c.shown) << c.message;
  }
}

TEST_F(ApplicationTest, ExceptionAbortsTheWholeHandlerNotJustTheInnerClick) {
  TForm form(&app());
  TCheckBox box(&form);
  box.OnClick = [](TObject*) { StrToInt(""); };
  bool after = false;
  TButton button(&form);
  button.OnClick = [&](TObject*) {
    // Setting the check runs OnClick at once, inside this call. The exception passes through
    // SetChecked and out of this handler, and is caught before button.Click() returns, so one box
    // appears, not two.
    box.SetChecked(true);  // its handler throws
    after = true;
  };
  button.Click();
  EXPECT_FALSE(after);
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "'' is not a valid integer value.");
}

TEST_F(ApplicationTest, PostedWorkRunsThroughTheExceptionBox) {
  bool later = false;
  // The throwing item comes first to show that it uses up its own turn only: the same
  // ProcessMessages call goes on to the second.
  app().Post([] { throw EConvertError("bad"); });
  app().Post([&] { later = true; });
  app().ProcessMessages();
  EXPECT_TRUE(later);
  EXPECT_EQ(app().MessageBoxesShown().size(), 1u);
}

TEST_F(ApplicationTest, NestedProcessMessagesInsideATimerHandler) {
  std::vector<std::string> log;
  Every(100, [&] {
    log.push_back("outer@" + std::to_string(clock_.NowMs()));
    app().Post([&] { log.push_back("posted"); });
    // Moves time to 150 without running anything, which makes the 120 ms timer overdue. It fires
    // in the nested call and logs 150, the time it ran, not 120. The outer timer isn't due again
    // until later.
    clock_.Set(clock_.NowMs() + 50);
    app().ProcessMessages();  // runs the post and the due inner timer
    log.push_back("outer end");
  });
  Every(120, [&] { log.push_back("inner@" + std::to_string(clock_.NowMs())); });
  sched().Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@100", "posted", "inner@150", "outer end"}));
}

TEST_F(ApplicationTest, ExceptionInANestedLoopStaysThere) {
  // A handler that runs a message loop is not aborted by what the loop runs.
  bool outerFinished = false;
  Every(100, [&] {
    app().Post([] { throw Exception("inner"); });
    // The nested loop catches the exception itself, so this call returns normally and the next
    // line runs.
    app().ProcessMessages();
    outerFinished = true;
  });
  sched().Advance(100);
  EXPECT_TRUE(outerFinished);
  EXPECT_EQ(app().MessageBoxesShown().size(), 1u);
}

class ModalTest : public ApplicationTest {
 protected:
  ModalTest() {
    // Order matters: the first form created becomes the main form, the one whose closing ends Run.
    app().CreateForm(mainForm);
    app().CreateForm(dialog);
    ok = new TButton(dialog);
    // Being parented, not just owned, puts the button on the dialog, where its modal result and
    // the Escape key take effect.
    ok->SetParent(dialog);
    ok->SetModalResult(mrOk);
    mainForm->Show();
  }
  TForm* mainForm;
  TForm* dialog;
  TButton* ok;
};

TEST_F(ModalTest, ModalLoopInsideATimerHandlerKeepsTimersRunning) {
  int pumpTicks = 0;
  TModalResult result = mrNone;
  TTimer* opener = Every(100, [&] {
    result = dialog->ShowModal();  // nested loop on the same scheduler
  });
  // Three ticks (30, 60, 90 ms) come before the dialog opens; the other seven run inside its loop,
  // and the tenth, at 300 ms, clicks OK. The clock therefore passes the 100 asked of Advance.
  Every(30, [&] {
    ++pumpTicks;
    if (pumpTicks == 10) ok->Click();
  });
  sched().Advance(100);
  // At 100 the opener runs the modal loop; the pump keeps ticking inside it.
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(pumpTicks, 10);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  // Stops the opener, which would otherwise show the dialog again at its next tick.
  opener->SetEnabled(false);
}

TEST_F(ModalTest, ModalEndings) {
  // Close and Hide name no result, so they count as cancel. Escape clicks the cancel button and so
  // yields that button's own result, mrOk here, not mrCancel.
  struct Case {
    const char* what;
    std::function<void()> end;  // run from a timer while the dialog is modal
    TModalResult result;
  } cases[] = {
      {"button with a modal result", [&] { ok->Click(); }, mrOk},
      {"Close", [&] { dialog->Close(); }, mrCancel},
      {"ModalResult set", [&] { dialog->SetModalResult(mrRetry); }, mrRetry},
      {"Hide", [&] { dialog->Hide(); }, mrCancel},
      {"Escape with a cancel button",
       [&] {
         ok->SetCancel(true);
         dialog->KeyEscape();
         ok->SetCancel(false);
       },
       mrOk},
  };
  for (const auto& c : cases) {
    TTimer* t = Every(50, c.end);
    EXPECT_EQ(dialog->ShowModal(), c.result) << c.what;
    EXPECT_FALSE(dialog->Visible()) << c.what;
    // A timer left alive would fire in the next case's loop and could end it with the wrong
    // result.
    delete t;
  }
}

TEST_F(ModalTest, ExceptionInsideAModalLoopIsShownAndTheDialogStays) {
  int ticks = 0;
  Every(100, [&] {
    // The first tick throws before reaching the click, so the second has to end the loop.
    if (++ticks == 1) throw Exception("tick failed");
    ok->Click();
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);  // the failing tick did not end the loop
  EXPECT_EQ(ticks, 2);
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "tick failed.");
}

TEST_F(ModalTest, CloseHandlerMayRefuseToEndTheModalLoop) {
  int asked = 0;
  dialog->OnClose = [&](TObject*, TCloseAction& action) {
    // The click at 50 ms is refused and its result dropped, so the loop goes on; the click at 100
    // ms is let through. That gives two questions and a clock at 100.
    if (++asked == 1) action = TCloseAction::caNone;
  };
  Every(50, [&] { ok->Click(); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(clock_.NowMs(), 100);
}

TEST_F(ModalTest, ButtonSetsModalResultOnlyOnAModalForm) {
  // The dialog isn't being shown modally here, so the click leaves no result behind that a later
  // ShowModal could mistake for an answer.
  ok->Click();
  EXPECT_EQ(dialog->ModalResult(), mrNone);
}

TEST_F(ModalTest, ShowModalActivatesAndGivesActivationBack) {
  std::string log;
  mainForm->OnActivate = [&](TObject*) { log += "M"; };
  dialog->OnActivate = [&](TObject*) { log += "D"; };
  mainForm->Activate();  // already active: nothing runs
  EXPECT_EQ(log, "");
  Every(10, [&] { dialog->Close(); });
  dialog->ShowModal();
  // D comes as the dialog opens, M as activation returns to the main form after it closes.
  EXPECT_EQ(log, "DM");
  EXPECT_TRUE(mainForm->Active());
}

TEST_F(ModalTest, ClosingTheMainFormEndsRun) {
  std::string log;
  mainForm->OnClose = [&](TObject*, TCloseAction&) { log += "close "; };
  Every(100, [&] {
    log += "tick ";
    // Closing from inside the third tick runs OnClose at once, so "close" follows that tick. Run
    // then returns; without this the repeating timer would keep it going.
    if (clock_.NowMs() == 300) mainForm->Close();
  });
  app().Run();
  EXPECT_EQ(log, "tick tick tick close ");
  EXPECT_TRUE(app().Terminated());
}

TEST_F(ModalTest, CloseOnAnOrdinaryFormHidesIt) {
  dialog->Show();
  dialog->Close();
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(app().Terminated());
  // A closed form is hidden, not destroyed, so it can be shown again; caNone then keeps it on
  // screen.
  dialog->Show();
  dialog->OnClose = [](TObject*, TCloseAction& a) { a = TCloseAction::caNone; };
  dialog->Close();
  EXPECT_TRUE(dialog->Visible());
}

TEST_F(ModalTest, MessageBoxWithoutPeersIsAnsweredByTheHook) {
  // With no hook set, a yes/no box is answered Yes and a plain one OK. Boxes are recorded whoever
  // answers, so the hooked one is the third, at index 2.
  EXPECT_EQ(app().MessageBox("Are you sure?", "Confirm", MB_YESNO | MB_ICONINFORMATION), IDYES);
  EXPECT_EQ(app().MessageBox("Done", "Info"), IDOK);
  app().MessageBoxHook = [](const MessageBoxRequest& r) {
    return r.flags & MB_YESNO ? IDNO : IDOK;
  };
  EXPECT_EQ(app().MessageBox("Are you sure?", "Confirm", MB_YESNO), IDNO);
  ASSERT_EQ(app().MessageBoxesShown().size(), 3u);
  EXPECT_EQ(app().MessageBoxesShown()[2].text, "Are you sure?");
  EXPECT_EQ(app().MessageBoxesShown()[2].caption, "Confirm");
}

// A widget set whose boxes the "user" answers after a while.
class BoxWidgetSet : public WidgetSet {
 public:
  std::function<void(int)> pending;
  std::vector<std::pair<TControl*, Prop>> changes;
  int created = 0;
  void CreatePeers(TCustomForm*) override { ++created; }
  void Changed(TControl* c, Prop p) override { changes.emplace_back(c, p); }
  bool OpenMessageBox(const MessageBoxRequest&, std::function<void(int)> answered) override {
    // Keeps the callback instead of calling it. Returning true tells MessageBox that an answer
    // will come later, so it has to run a loop until then.
    pending = std::move(answered);
    return true;
  }
  void WaitForEvents(std::optional<std::int64_t> timeoutMs) override {
    // Stands in for real waiting on the virtual clock.
    if (!timeoutMs) throw ClockStalled();
    Application->scheduler().Advance(*timeoutMs);
  }
};

TEST_F(ModalTest, MessageBoxWithPeersRunsANestedLoopUntilAnswered) {
  BoxWidgetSet ws;
  app().SetWidgetSet(&ws);
  int ticks = 0;
  Every(100, [&] {
    // The third tick, at 300 ms, answers from within the box's own loop.
    if (++ticks == 3 && ws.pending) ws.pending(IDNO);
  });
  EXPECT_EQ(app().MessageBox("Save?", "Q", MB_YESNO), IDNO);
  EXPECT_EQ(ticks, 3);
  // ws is a local, so the application must drop its pointer before the test returns.
  app().SetWidgetSet(nullptr);
}

TEST_F(ModalTest, SettersPushToTheWidgetSetOnlyWhenValuesChange) {
  BoxWidgetSet ws;
  app().SetWidgetSet(&ws);
  TLabel label(mainForm);
  label.SetCaption("a");
  // The repeated value is dropped, which leaves one caption change and one enabled change.
  label.SetCaption("a");
  label.SetEnabled(false);
  std::vector<std::pair<TControl*, Prop>> want = {{&label, Prop::Caption}, {&label, Prop::Enabled}};
  EXPECT_EQ(ws.changes, want);
  app().SetWidgetSet(nullptr);
}

TEST_F(ModalTest, PeersAreCreatedOncePerForm) {
  BoxWidgetSet ws;
  app().SetWidgetSet(&ws);
  TForm* late;
  app().CreateForm(late);  // created: peers made
  late->Show();
  late->Hide();
  late->Show();
  // Creating the form made its peers; hiding and showing it again reuses them.
  EXPECT_EQ(ws.created, 1);
  dialog->Show();  // created before the widget set: peers at the first show
  EXPECT_EQ(ws.created, 2);
  app().SetWidgetSet(nullptr);
}

}  // namespace
}  // namespace vcl::testing
