// Check boxes and radio buttons: when their click handlers run.
#include <gtest/gtest.h>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

// These tests pin down when OnClick runs for check boxes and radio buttons, whether code or a user
// click changes the state. CheckableTest supplies a form and a panel; RadioTest builds on it with
// radio buttons in two panels, whose handlers append letters to a shared log. In the step tables a
// step starts from the state the one before it left, and the expected counts and logs are running
// totals, so the order of the steps matters.
class CheckableTest : public VclTest {
 protected:
  CheckableTest() : form(new TForm(&app())), panel(new TPanel(form)) { panel->SetParent(form); }
  // Must stay declared before panel: members are initialised in declaration order, and panel's
  // initialiser reads form.
  TForm* form;
  TPanel* panel;
};

TEST_F(CheckableTest, CheckBoxRunsOnEveryStateChangeAndNoSameStateSet) {
  TCheckBox box(form);
  box.SetParent(panel);
  int clicks = 0;
  box.OnClick = [&](TObject*) { ++clicks; };
  // Unchecking counts as much as checking: the total goes 1, 1, 2, 2, 3, 4, standing still only
  // where SetChecked repeats the current state.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool checked;
    int clicks;
  } steps[] = {
      {"code checks", [&] { box.SetChecked(true); }, true, 1},
      {"code sets the same state", [&] { box.SetChecked(true); }, true, 1},
      {"user click unchecks", [&] { box.Click(); }, false, 2},
      {"code sets the same state (unchecked)", [&] { box.SetChecked(false); }, false, 2},
      {"user click checks", [&] { box.Click(); }, true, 3},
      {"code unchecks", [&] { box.SetChecked(false); }, false, 4},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(box.Checked(), s.checked) << s.what;
    EXPECT_EQ(clicks, s.clicks) << s.what;
  }
}

TEST_F(CheckableTest, CheckBoxHandlerSeesTheNewState) {
  TCheckBox box(form);
  bool seen = false;
  // The state is read inside the handler, so seen turns true only if the box stores its new state
  // before it calls OnClick.
  box.OnClick = [&](TObject* sender) { seen = static_cast<TCheckBox*>(sender)->Checked(); };
  box.SetChecked(true);
  EXPECT_TRUE(seen);
}

class RadioTest : public CheckableTest {
 protected:
  RadioTest()
      : master(new TRadioButton(form)),
        slave(new TRadioButton(form)),
        other(new TRadioButton(form)) {
    master->SetParent(panel);
    slave->SetParent(panel);
    // A separate parent makes `other` a group of its own, so checking it must leave master and
    // slave alone.
    auto* otherPanel = new TPanel(form);
    otherPanel->SetParent(form);
    other->SetParent(otherPanel);
    master->OnClick = [this](TObject*) { log += "M"; };
    slave->OnClick = [this](TObject*) { log += "S"; };
    other->OnClick = [this](TObject*) { log += "O"; };
  }
  TRadioButton *master, *slave, *other;
  std::string log;
};

TEST_F(RadioTest, RunsWhenItBecomesCheckedAndUnchecksItsSiblings) {
  // A button that loses its check to a sibling logs nothing: clicking master while slave is
  // checked adds just "M", giving "SM". Unchecking by code is silent too, unlike a check box, and
  // may leave the group with no button checked.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool master, slave, other;
    const char* log;
  } steps[] = {
      {"code checks slave", [&] { slave->SetChecked(true); }, false, true, false, "S"},
      {"code checks slave again", [&] { slave->SetChecked(true); }, false, true, false, "S"},
      {"user clicks master", [&] { master->Click(); }, true, false, false, "SM"},
      {"user clicks checked master", [&] { master->Click(); }, true, false, false, "SM"},
      {"other parent is another group", [&] { other->SetChecked(true); }, true, false, true, "SMO"},
      {"code unchecks master: nothing runs", [&] { master->SetChecked(false); }, false, false, true,
       "SMO"},
      {"code checks slave", [&] { slave->SetChecked(true); }, false, true, true, "SMOS"},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(master->Checked(), s.master) << s.what;
    EXPECT_EQ(slave->Checked(), s.slave) << s.what;
    EXPECT_EQ(other->Checked(), s.other) << s.what;
    EXPECT_EQ(log, s.log) << s.what;
  }
}

TEST_F(RadioTest, HandlerMayReenterThroughItsOwnButton) {
  // A handler that checks its own button and unchecks the other, as the
  // programs' role handlers do, run while the other button is checked.
  master->SetChecked(true);
  // Drops the "M" that checking master has just logged.
  log.clear();
  int depth = 0, maxDepth = 0;
  slave->OnClick = [&](TObject*) {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    log += "S";
    // Slave is already checked when its handler runs, so this call changes nothing and starts no
    // further handler; that is what ends the recursion.
    slave->SetChecked(true);
    master->SetChecked(false);
    --depth;
  };
  auto direct = [&] {  // the handler called as a plain method
    ++depth;
    log += "s";
    slave->SetChecked(true);  // becomes checked: runs the handler nested
    // The nested handler has already run by now and master is unchecked, so this changes nothing.
    master->SetChecked(false);
    --depth;
  };
  direct();
  EXPECT_EQ(log, "sS");
  EXPECT_EQ(maxDepth, 2);  // nested exactly once inside the direct call
  EXPECT_TRUE(slave->Checked());
  EXPECT_FALSE(master->Checked());
}

TEST_F(RadioTest, DisabledStateDoesNotStopCode) {
  slave->SetEnabled(false);
  slave->SetChecked(true);
  EXPECT_TRUE(slave->Checked());
  EXPECT_EQ(log, "S");
}

}  // namespace
}  // namespace vcl::testing
