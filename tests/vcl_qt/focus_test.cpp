// The keyboard focus on a real desktop: where Tab goes, which controls never
// take the focus, and what the focus arriving at a list box may not do.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

class Focus : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    form = NewForm("Form1", 400, 300);
  }
  // Shows the form and waits until its window has the keyboard.
  void ShowActive() {
    form->Show();
    Pump();
    WidgetOf(form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(form)));
  }
  // The model control whose widget has the keyboard focus now.
  static TControl* Focused() {
    ControlPeer* peer = ControlPeer::OfWidget(QApplication::focusWidget());
    return peer ? peer->control() : nullptr;
  }
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  }
  TForm* form = nullptr;
};

// How the focus comes to the function list, as on Binvane's window.
struct ArrivalCase {
  const char* name;
  // Given the button before the list in the tab order, moves the focus on.
  std::function<void(TButton* connect)> arrive;
  friend void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }
};

class FocusArrivingAtAList : public Focus, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FocusArrivingAtAList, ClicksNothingOnlyTheUsersKeysAndClicksDo) {
  auto* connect = Add<TButton>(form, "ConnectBtn", 8, 8, 120, 30);
  auto* list = Add<TListBox>(form, "ListBox2", 8, 50, 183, 124);
  list->Items().Assign({"Role", "Security", "Uart Configure", "Local Device Name"});
  std::vector<int> clicks;
  list->OnClick = [&](TObject*) { clicks.push_back(list->ItemIndex()); };
  // Connect disables itself once the port is open, as Binvane's does.
  connect->OnClick = [&](TObject*) { connect->SetEnabled(false); };
  ShowActive();
  WidgetOf(connect)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(Focused(), connect);

  GetParam().arrive(connect);
  ASSERT_EQ(Focused(), list);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(WidgetOf<QListWidget>(list)->currentRow(), -1);

  // Code selecting runs nothing either.
  list->SetItemIndex(2);
  list->SetItemIndex(-1);
  EXPECT_TRUE(clicks.empty());

  // The user's arrow keys do, from the first entry on.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);  // already at the first entry: nothing moves, nothing runs
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));

  // Leaving and coming back keeps the entry and clicks nothing.
  auto* w = WidgetOf<QListWidget>(list);
  w->clearFocus();
  EXPECT_NE(Focused(), list);
  w->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(list->ItemIndex(), 0);

  const QRect third = w->visualItemRect(w->item(2));
  QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0, 2}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FocusArrivingAtAList,
    ::testing::Values(
        // A mouse click on the focused Connect button that disables it.
        ArrivalCase{"FocusedButtonDisabled",
                    [](TButton* connect) {
                      QTest::mouseClick(static_cast<ControlPeer*>(connect->Peer())->widget(),
                                        Qt::LeftButton);
                    }},
        ArrivalCase{"Tab",
                    [](TButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Focus, TabFollowsTabOrderWithinEachParentAndSkipsWhatIsNoStop) {
  // Made in one order, tabbed in another; hUR lies below the window's edge.
  auto* a = Add<TEdit>(form, "a", 8, 8, 80, 20);
  auto* group = Add<TGroupBox>(form, "group", 8, 40, 200, 100);
  auto* e = Add<TEdit>(group, "e", 8, 20, 80, 20);
  auto* f = Add<TEdit>(group, "f", 8, 50, 80, 20);
  auto* noStop = Add<TEdit>(form, "noStop", 8, 150, 80, 20);
  auto* b = Add<TEdit>(form, "b", 8, 180, 80, 20);
  auto* hUR = Add<TEdit>(form, "hUR", 32, 560, 137, 28);
  noStop->SetTabStop(false);
  b->SetTabOrder(0);
  group->SetTabOrder(1);
  a->SetTabOrder(2);
  f->SetTabOrder(0);
  e->SetTabOrder(1);
  ShowActive();
  EXPECT_EQ(Focused(), b);  // the first stop takes the focus when the window opens

  std::vector<TControl*> forward;
  for (int i = 0; i < 5; ++i) {
    Key(Qt::Key_Tab);
    forward.push_back(Focused());
  }
  EXPECT_EQ(forward, (std::vector<TControl*>{f, e, a, b, f}));
  std::vector<TControl*> back;
  for (int i = 0; i < 3; ++i) {
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    back.push_back(Focused());
  }
  EXPECT_EQ(back, (std::vector<TControl*>{b, a, e}));

  // Not a stop: neither Tab nor a click gives it the keyboard.
  EXPECT_EQ(WidgetOf(noStop)->focusPolicy(), Qt::NoFocus);
  TControl* before = Focused();
  QTest::mouseClick(WidgetOf(noStop), Qt::LeftButton);
  EXPECT_EQ(Focused(), before);
  // Outside the window: nobody sees it, so nothing reaches it.
  EXPECT_EQ(WidgetOf(hUR)->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(WidgetOf(hUR)->isVisible());
  EXPECT_TRUE(hUR->Visible());  // the model keeps its own state

  // A window made taller brings it into view, and into the tab order.
  form->SetBounds(form->Left(), form->Top(), 400, 620);
  Pump();
  EXPECT_TRUE(WidgetOf(hUR)->isVisible());
  WidgetOf(a)->setFocus(Qt::MouseFocusReason);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), hUR);
}

TEST_F(Focus, AFocusedControlThatGoesAwayPassesTheFocusOnInTabOrder) {
  auto* panel = Add<TPanel>(form, "P_Role", 8, 8, 200, 100);
  auto* inner = Add<TEdit>(panel, "Role_Master_RmtBd_Ed", 8, 8, 120, 20);
  auto* skipped = Add<TEdit>(form, "hidden", 8, 120, 80, 20);
  auto* save = Add<TButton>(form, "Button5", 8, 150, 80, 25);
  skipped->SetTabStop(false);
  ShowActive();
  WidgetOf(inner)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(Focused(), inner);
  panel->Hide();
  EXPECT_EQ(Focused(), save);
}

}  // namespace
}  // namespace vcl::qt::testing
