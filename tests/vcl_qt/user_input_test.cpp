// User input through the widgets ends in the same model calls code makes.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

class UserInput : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    form = NewForm("Form1", 400, 300);
    form->Show();
    Pump();
  }
  TForm* form = nullptr;
};

TEST_F(UserInput, CheckBoxClickRunsTheHandlerOnceAndTheWidgetFollowsTheModel) {
  auto* box = Add<TCheckBox>(form, "cb", 8, 8, 120, 20);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  auto* w = WidgetOf<QCheckBox>(box);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(w->isChecked());

  // Anywhere in the control, as on the desktop the forms were made for.
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 2, w->height() / 2));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(w->isChecked());

  // A handler that puts the state back wins over the widget's own toggle.
  box->SetChecked(true);
  box->OnClick = [&](TObject*) {
    ++clicks;
    if (!box->Checked()) box->SetChecked(true);
  };
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(w->isChecked());
}

TEST_F(UserInput, RadioClickChecksOnceAndAClickOnACheckedOneRunsNothing) {
  auto* group = Add<TGroupBox>(form, "GroupBox1", 8, 8, 150, 90);
  auto* master = Add<TRadioButton>(group, "rbMaster", 8, 21, 100, 20);
  auto* slave = Add<TRadioButton>(group, "rbSlave", 8, 48, 100, 20);
  int masterClicks = 0, slaveClicks = 0;
  master->OnClick = [&](TObject*) { ++masterClicks; };
  slave->OnClick = [&](TObject*) { ++slaveClicks; };
  master->SetChecked(true);
  ASSERT_EQ(masterClicks, 1);

  auto* sw = WidgetOf<QRadioButton>(slave);
  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(6, sw->height() / 2));
  EXPECT_EQ(slaveClicks, 1);
  EXPECT_TRUE(slave->Checked());
  EXPECT_FALSE(master->Checked());
  EXPECT_FALSE(WidgetOf<QRadioButton>(master)->isChecked());

  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(6, sw->height() / 2));
  EXPECT_EQ(slaveClicks, 1);
  EXPECT_TRUE(sw->isChecked());  // the widget's own toggle-off is undone
}

TEST_F(UserInput, DisabledButtonTakesNoClick) {
  auto* button = Add<TButton>(form, "btn", 8, 8, 80, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  button->SetEnabled(false);
  QTest::mouseClick(WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  button->SetEnabled(true);
  QTest::mouseClick(WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UserInput, TypingReachesTheModelCutToMaxLength) {
  auto* edit = Add<TEdit>(form, "edPort", 8, 8, 80, 20);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetMaxLength(3);
  auto* w = WidgetOf<QLineEdit>(edit);
  QTest::keyClicks(w, "12");
  // A key with a non-ASCII text, as a Latin keyboard sends it.
  QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
  QCoreApplication::sendEvent(w, &eacute);
  QTest::keyClicks(w, "45");
  EXPECT_EQ(edit->Text(), "12\xE9");
  EXPECT_EQ(w->text(), QString("12") + QChar(0xE9));
  EXPECT_EQ(changes, 3);
}

// A character beyond Latin-1 has no byte in the model's text: refused, not
// taken as "?", in an edit and in an editable combo box alike.
TEST_F(UserInput, TypedCharacterWithoutAByteIsRefused) {
  auto* edit = Add<TEdit>(form, "edLocalDN", 8, 8, 120, 20);
  auto* combo = Add<TComboBox>(form, "cbUR", 8, 40, 120, 20);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  combo->OnChange = [&](TObject*) { ++changes; };
  for (QLineEdit* w : {WidgetOf<QLineEdit>(edit), WidgetOf<QComboBox>(combo)->lineEdit()}) {
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w, "Caf");
    for (const QChar c : {QChar(0x3A9), QChar(0x20AC), QChar(0xE9)}) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(w, &key);
    }
    w->insert(QString("x") + QChar(0x4E2D));  // a paste holding one: refused whole
    EXPECT_EQ(w->text(), QString("Caf") + QChar(0xE9));
    // Refused visibly: a tip at the edit names the character, as the tool does.
    EXPECT_EQ(ShownBalloonTip(), "The adapter's 8-bit text has no byte for the character U+4E2D (" +
                                     QString(QChar(0x4E2D)) + "): it was not taken.")
        << ShownBalloonTip().toStdString();
    // Still there after the refused key is let go.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)));
    QCoreApplication::sendEvent(w, &release);
    EXPECT_FALSE(ShownBalloonTip().isEmpty());
    HideBalloonTip();
  }
  EXPECT_EQ(edit->Text(), "Caf\xE9");
  EXPECT_EQ(combo->Text(), "Caf\xE9");
  EXPECT_EQ(changes, 8) << "one change per character taken";
}

TEST_F(UserInput, DropDownListRefusesTypedText) {
  auto* combo = Add<TComboBox>(form, "cbParity", 8, 8, 121, 20);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  combo->Items().Assign({"None", "Even", "Odd"});
  combo->SetItemIndex(0);
  auto* w = WidgetOf<QComboBox>(combo);
  EXPECT_FALSE(w->isEditable());
  EXPECT_EQ(w->lineEdit(), nullptr);
  QTest::keyClicks(w, "xyz");
  EXPECT_EQ(combo->Text(), "None");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(w->currentText(), QString("None"));
}

TEST_F(UserInput, EditableComboTakesTypingAndPicks) {
  auto* combo = Add<TComboBox>(form, "Com_Baud", 8, 8, 161, 20);
  combo->Items().Assign({"1200", "9600", "19200"});
  combo->SetItemIndex(2);
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  auto* w = WidgetOf<QComboBox>(combo);
  ASSERT_TRUE(w->isEditable());
  w->lineEdit()->selectAll();
  QTest::keyClicks(w->lineEdit(), "9600");
  EXPECT_EQ(combo->Text(), "9600");
  EXPECT_EQ(combo->ItemIndex(), 1);  // the typed text equals an item
  EXPECT_GT(changes, 0);
  // No completion, no insertion: Enter leaves the items alone.
  w->lineEdit()->selectAll();
  QTest::keyClicks(w->lineEdit(), "300");
  QTest::keyClick(w->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(combo->Text(), "300");
  EXPECT_EQ(w->count(), 3);
  emit w->activated(0);  // what a pick from the list sends
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "1200");
}

TEST_F(UserInput, ListClickSelectsAndClicks) {
  auto* list = Add<TListBox>(form, "ListBox2", 8, 8, 183, 124);
  list->Items().Assign({"Role", "Security", "Uart Configure"});
  std::vector<int> seen;
  list->OnClick = [&](TObject*) { seen.push_back(list->ItemIndex()); };
  auto* w = WidgetOf<QListWidget>(list);
  const QRect second = w->visualItemRect(w->item(1));
  QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(seen, std::vector<int>{1});
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(list->ItemIndex(), 2);
}

// Focus arriving (Tab, or a focused button being disabled) selects nothing
// and runs no click; the first Down then picks the first entry.
TEST_F(UserInput, ListThatGetsTheFocusSelectsNothing) {
  auto* list = Add<TListBox>(form, "ListBox2", 8, 8, 183, 124);
  list->Items().Assign({"Role", "Security"});
  std::vector<int> seen;
  list->OnClick = [&](TObject*) { seen.push_back(list->ItemIndex()); };
  auto* w = WidgetOf<QListWidget>(list);
  w->setFocus(Qt::TabFocusReason);
  Pump();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(w->currentRow(), -1);
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(seen, std::vector<int>{0});
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  int defaultClicks, cancelClicks;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class EnterAndEsc : public UserInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnterAndEsc, PressTheFormsDefaultOrCancelButton) {
  auto* edit = Add<TEdit>(form, "edLocalDN", 8, 8, 120, 20);
  auto* set = Add<TBitBtn>(form, "btnSet", 8, 40, 73, 33);
  auto* close = Add<TBitBtn>(form, "btnClose", 90, 40, 73, 33);
  set->SetKind(TBitBtnKind::bkOK);
  close->SetKind(TBitBtnKind::bkNo);
  int setClicks = 0, closeClicks = 0;
  set->OnClick = [&](TObject*) { ++setClicks; };
  close->OnClick = [&](TObject*) { ++closeClicks; };
  WidgetOf(edit)->setFocus();
  QTest::keyClick(WidgetOf(edit), GetParam().key);
  EXPECT_EQ(setClicks, GetParam().defaultClicks);
  EXPECT_EQ(closeClicks, GetParam().cancelClicks);
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterAndEsc,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, 1, 0},
                                           KeyCase{"Enter", Qt::Key_Enter, 1, 0},
                                           KeyCase{"Escape", Qt::Key_Escape, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserInput, EnterOnAFocusedButtonPressesThatButton) {
  auto* set = Add<TBitBtn>(form, "btnSet", 8, 40, 73, 33);
  auto* other = Add<TButton>(form, "btnAdvance", 90, 40, 73, 33);
  set->SetKind(TBitBtnKind::bkOK);
  int setClicks = 0, otherClicks = 0;
  set->OnClick = [&](TObject*) { ++setClicks; };
  other->OnClick = [&](TObject*) { ++otherClicks; };
  WidgetOf(form)->activateWindow();
  WidgetOf(other)->setFocus();
  Pump();
  QTest::keyClick(WidgetOf(other), Qt::Key_Return);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(setClicks, 0);
}

TEST_F(UserInput, TheCloseButtonAsksTheModel) {
  TForm* dialog = NewForm("Form3", 280, 204);
  int closes = 0;
  TCloseAction answer = TCloseAction::caNone;
  dialog->OnClose = [&](TObject*, TCloseAction& a) {
    ++closes;
    a = answer;
  };
  dialog->Show();
  Pump();
  WidgetOf(dialog)->close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(WidgetOf(dialog)->isVisible());  // caNone: the window stays
  answer = TCloseAction::caHide;
  WidgetOf(dialog)->close();
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(WidgetOf(dialog)->isVisible());
}

TEST_F(UserInput, AUserResizeGoesThroughOnCanResize) {
  // The handler sees outer sizes; the window is the client area inside them
  // (a sizeable frame takes 8 x 31).
  form->OnCanResize = [](TObject*, int& w, int& h, bool&) {
    w = std::max(w, 540);
    h = std::max(h, 400);
  };
  form->SetBounds(form->Left(), form->Top(), 540, 400);
  Pump();
  QWidget* w = WidgetOf(form);
  ASSERT_EQ(w->size(), QSize(532, 369));
  w->resize(300, 200);  // as a drag of the frame arrives
  Pump();
  EXPECT_EQ(form->Width(), 540);
  EXPECT_EQ(form->Height(), 400);
  EXPECT_EQ(w->size(), QSize(532, 369));
  w->resize(700, 450);
  Pump();
  EXPECT_EQ(form->Width(), 708);
  EXPECT_EQ(form->Height(), 481);
}

TEST_F(UserInput, ActivatingAWindowActivatesItsForm) {
  TForm* other = NewForm("Other", 200, 100);
  int activations = 0;
  other->OnActivate = [&](TObject*) { ++activations; };
  other->Show();  // the model activates a form it shows
  Pump();
  EXPECT_EQ(activations, 1);
  form->Activate();
  ASSERT_FALSE(other->Active());
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(WidgetOf(other), &activate);
  EXPECT_TRUE(other->Active());
  EXPECT_EQ(activations, 2);
}

}  // namespace
}  // namespace vcl::qt::testing

namespace vcl::qt::testing {
namespace {

TEST_F(UserInput, OpeningAListRefillsItFirstKeepingTheTypedTextWithItemTooltips) {
  auto* combo = Add<TComboBox>(form, "rdCOM", 8, 8, 161, 20);
  combo->Items().Assign({"COM1"});
  combo->SetItemHints({"stale"});
  combo->SetHint("COM ports <all>");
  int refills = 0;
  combo->OnDropDown = [&](TObject*) {
    ++refills;
    const String typed = combo->Text();
    combo->Items().Assign({"COM1", "COM3"});
    EXPECT_TRUE(combo->ItemHints().empty());  // new items drop the old tooltips
    combo->SetItemHints({"COM1: /dev/ttyS0", "COM3: /dev/ttyUSB0\nFTDI <FT232R>"});
    combo->SetText(typed);
  };
  auto* w = WidgetOf<QComboBox>(combo);
  w->lineEdit()->selectAll();
  QTest::keyClicks(w->lineEdit(), "COM9");
  w->showPopup();
  Pump();
  EXPECT_EQ(refills, 1);
  ASSERT_EQ(w->count(), 2);
  EXPECT_EQ(w->lineEdit()->text(), "COM9");
  EXPECT_EQ(combo->Text(), "COM9");
  // Plain text however it looks: no markup of the device's own strings.
  const QString tip = w->itemData(1, Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains("COM3: /dev/ttyUSB0<br>FTDI &lt;FT232R&gt;")) << tip.toStdString();
  EXPECT_TRUE(w->toolTip().contains("COM ports &lt;all&gt;")) << w->toolTip().toStdString();
  w->hidePopup();

  combo->SetEnabled(false);
  combo->UserDropDown();
  EXPECT_EQ(refills, 1);
}

}  // namespace
}  // namespace vcl::qt::testing

namespace vcl::qt::testing {
namespace {

// The library's list box selects nothing when it takes the focus; Qt makes
// the first row current then, which must not read as a click on it.
TEST_F(UserInput, FocusComingToAListWithoutSelectionClicksNothing) {
  auto* edit = Add<TEdit>(form, "rdCOM", 8, 8, 120, 20);
  auto* list = Add<TListBox>(form, "ListBox2", 8, 40, 183, 124);
  list->Items().Assign({"Role", "Security", "Uart Configure"});
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  WidgetOf<QLineEdit>(edit)->setFocus(Qt::OtherFocusReason);
  Pump();
  edit->SetEnabled(false);  // Qt hands the focus on, here to the list
  WidgetOf<QListWidget>(list)->setFocus(Qt::TabFocusReason);
  Pump();
  ASSERT_TRUE(WidgetOf<QListWidget>(list)->hasFocus());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(WidgetOf<QListWidget>(list)->currentRow(), -1) << "the screen shows what the model has";
  // The keys still walk the list from its top, each move a click.
  QTest::keyClick(WidgetOf<QListWidget>(list), Qt::Key_Down);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list->ItemIndex(), 0);
}

}  // namespace
}  // namespace vcl::qt::testing
