// A model change reaches its widget; a peer made later replays the state.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

#include "QtText.h"
#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

using ModelToWidget = PeerTest;

TEST_F(ModelToWidget, CaptionsEnablingAndVisibility) {
  TForm* form = NewForm("Form1");
  auto* button = Add<TButton>(form, "btn", 8, 8, 80, 25);
  form->SetCaption("Atrelle Config Tool (V1.0) ");
  button->SetCaption("CONNECT");
  button->SetEnabled(false);
  EXPECT_EQ(WidgetOf(form)->windowTitle(), QString("Atrelle Config Tool (V1.0) "));
  EXPECT_EQ(WidgetOf<QPushButton>(button)->text(), QString("CONNECT"));
  EXPECT_FALSE(WidgetOf(button)->isEnabled());
  button->SetEnabled(true);
  EXPECT_TRUE(WidgetOf(button)->isEnabled());
  button->Hide();
  EXPECT_TRUE(WidgetOf(button)->isHidden());
  EXPECT_EQ(WidgetOf(button)->geometry(), QRect(8, 8, 80, 25));
}

// A hint set once the widgets exist (a port's trouble, learnt on CONNECT)
// reaches the tooltip as its plain text, and screen readers as the same text.
TEST_F(ModelToWidget, AHintSetAfterThePeerExistsReachesTheToolTip) {
  TForm* form = NewForm("Form1");
  auto* group = Add<TGroupBox>(form, "gbPC", 0, 0, 200, 150);
  const std::vector<TControl*> controls = {
      Add<TEdit>(group, "edPort", 8, 16, 80, 20), Add<TShape>(group, "shStatus", 8, 40, 40, 20),
      Add<TComboBox>(group, "cbBaudRate", 8, 70, 80, 20), group};
  form->Show();
  Pump();
  const String hint = "COM7: <no such port>\nPorts on this system: none";
  for (TControl* c : controls) {
    QWidget* w = WidgetOf(c);
    ASSERT_NE(w, nullptr) << c->Name();
    EXPECT_TRUE(w->toolTip().isEmpty()) << c->Name();
    c->SetHint(hint);
    QTextDocument shown;
    shown.setHtml(w->toolTip());
    EXPECT_EQ(shown.toPlainText().toStdString(), hint) << c->Name();
    EXPECT_EQ(w->accessibleDescription().toStdString(), hint) << c->Name();
    c->SetHint("");
    EXPECT_TRUE(w->toolTip().isEmpty()) << c->Name();
  }
}

TEST_F(ModelToWidget, CheckedStateFollowsCode) {
  TForm* form = NewForm("Form1");
  auto* box = Add<TCheckBox>(form, "cb", 8, 8, 80, 20);
  auto* r1 = Add<TRadioButton>(form, "r1", 8, 30, 80, 20);
  auto* r2 = Add<TRadioButton>(form, "r2", 8, 50, 80, 20);
  box->SetChecked(true);
  r1->SetChecked(true);
  EXPECT_TRUE(WidgetOf<QCheckBox>(box)->isChecked());
  EXPECT_TRUE(WidgetOf<QAbstractButton>(r1)->isChecked());
  r2->SetChecked(true);  // the model unchecks the sibling; its widget follows
  EXPECT_FALSE(WidgetOf<QAbstractButton>(r1)->isChecked());
  EXPECT_TRUE(WidgetOf<QAbstractButton>(r2)->isChecked());
}

TEST_F(ModelToWidget, ComboItemsSelectionAndText) {
  TForm* form = NewForm("Form1");
  auto* combo = Add<TComboBox>(form, "cbBaudRate", 8, 8, 121, 20);
  combo->SetStyle(TComboBoxStyle::csDropDown);
  combo->Items().Assign({"1200", "9600", "115200"});
  combo->SetItemIndex(2);
  auto* w = WidgetOf<QComboBox>(combo);
  ASSERT_EQ(w->count(), 3);
  EXPECT_EQ(w->currentIndex(), 2);
  EXPECT_EQ(w->currentText(), QString("115200"));
  combo->SetText("300");  // not an item: shown as typed, no selection
  EXPECT_EQ(w->currentIndex(), -1);
  EXPECT_EQ(w->lineEdit()->text(), QString("300"));
  combo->Items().Delete(0);
  EXPECT_EQ(w->count(), 2);
  EXPECT_EQ(w->itemText(0), QString("9600"));
}

TEST_F(ModelToWidget, AComboBoxsListIsBuiltWhenFirstOpenedAndTakesItsFont) {
  // Building the list of every box at start costs a window of widgets each;
  // it comes when the user first opens it, in the box's font.
  TForm* form = NewForm("Form1");
  auto* combo = Add<TComboBox>(form, "rdCOM", 8, 8, 121, 20);
  combo->SetStyle(TComboBoxStyle::csDropDown);
  combo->Items().Assign({"COM1", "COM2"});
  TFont font = combo->Font();
  font.Name = "Times New Roman";
  font.Height = -17;
  combo->SetFont(font);
  form->Show();
  Pump();
  auto* w = WidgetOf<QComboBox>(combo);
  ASSERT_TRUE(w->isEditable());
  EXPECT_EQ(w->findChild<QAbstractItemView*>(), nullptr) << "the list is there before it is opened";
  w->showPopup();
  Pump();
  ASSERT_NE(w->view(), nullptr);
  EXPECT_EQ(w->view()->font().pixelSize(), 17);
  EXPECT_EQ(w->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  w->hidePopup();
  font.Height = -13;  // once built, the list follows the box's font at once
  combo->SetFont(font);
  EXPECT_EQ(w->view()->font().pixelSize(), 13);
}

TEST_F(ModelToWidget, ListItemsAndIndexProgressAndEditLimits) {
  TForm* form = NewForm("Form1");
  auto* list = Add<TListBox>(form, "ListBox2", 8, 8, 183, 124);
  list->Items().Assign({"Role", "Security", "Uart Configure"});
  list->SetItemIndex(1);
  auto* lw = WidgetOf<QListWidget>(list);
  ASSERT_EQ(lw->count(), 3);
  EXPECT_EQ(lw->currentRow(), 1);

  auto* bar = Add<TProgressBar>(form, "pbSet", 8, 140, 200, 20);
  bar->SetMax(200);
  bar->SetPosition(50);
  EXPECT_EQ(WidgetOf<QProgressBar>(bar)->maximum(), 200);
  EXPECT_EQ(WidgetOf<QProgressBar>(bar)->value(), 50);

  auto* edit = Add<TEdit>(form, "ch_name", 8, 170, 100, 20);
  edit->SetMaxLength(4);
  edit->SetReadOnly(true);
  EXPECT_EQ(WidgetOf<QLineEdit>(edit)->maxLength(), 4);
  EXPECT_TRUE(WidgetOf<QLineEdit>(edit)->isReadOnly());
  edit->SetText("longer than four");  // code is not limited; the widget shows it whole
  EXPECT_EQ(WidgetOf<QLineEdit>(edit)->text(), QString("longer than four"));
  edit->SetMaxLength(3);  // nor does a new limit cut what is there
  EXPECT_EQ(WidgetOf<QLineEdit>(edit)->text(), QString("longer than four"));
}

TEST_F(ModelToWidget, EveryByteRoundTripsThroughAnEdit) {
  TForm* form = NewForm("Form1");
  auto* edit = Add<TEdit>(form, "ed", 8, 8, 300, 20);
  String all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  edit->SetText(all);
  const QString shown = WidgetOf<QLineEdit>(edit)->text();
  EXPECT_EQ(shown[0xE9 - 1], QChar(0xE9));
  EXPECT_EQ(FromQString(shown), all);
}

TEST_F(ModelToWidget, AutoSizedLabelsFitTheirTextFixedOnesKeepTheirBounds) {
  TForm* form = NewForm("serialForm");
  auto* grows = Add<TLabel>(form, "Label1", 26, 31, 10, 10);
  grows->SetCaption("Connect Port :");
  const QRect first = WidgetOf(grows)->geometry();
  EXPECT_EQ(first.topLeft(), QPoint(26, 31));
  EXPECT_GT(first.width(), 40);
  grows->SetCaption("Connect Port : and more");
  EXPECT_GT(WidgetOf(grows)->width(), first.width());

  auto* fixed = Add<TLabel>(form, "connectingLabel", 24, 216, 81, 20);
  fixed->SetAutoSize(false);
  fixed->SetCaption("Connecting and a long tail");
  EXPECT_EQ(WidgetOf(fixed)->geometry(), QRect(24, 216, 81, 20));
}

TEST_F(ModelToWidget, LabelsAndShapesLieBeneathWindowedSiblings) {
  TForm* form = NewForm("serialForm");
  auto* edit = Add<TEdit>(form, "hUR", 0, 0, 100, 20);
  auto* lamp = Add<TShape>(form, "shStatus", 13, 176, 49, 25);
  auto* countdown = Add<TLabel>(form, "countdownLabel", 24, 181, 21, 21);
  const QObjectList& order = WidgetOf(form)->children();  // bottom first
  const auto at = [&](const TControl* c) { return order.indexOf(WidgetOf(c)); };
  EXPECT_LT(at(lamp), at(countdown));  // among themselves: child order
  EXPECT_LT(at(countdown), at(edit));
}

struct FontCase {
  const char* name;
  int height;
  int pixelSize;
};

// A face the machine has is asked for by its name; a missing one by the
// stand-in fontconfig gives for it, upright as asked, narrowed.
TEST_F(ModelToWidget, FontsTakeTheirPixelHeightAndFamily) {
  const FontCase cases[] = {
      {"MS Sans Serif", -16, 16},
      {"@\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", -12, 12},
      {"Times New Roman", -21, 21},
      {"DejaVu Sans", -13, 13},
  };
  for (const FontCase& c : cases) {
    TFont font;
    font.Name = c.name;
    font.Height = c.height;
    const QFont q = ToQFont(font);
    EXPECT_EQ(q.pixelSize(), c.pixelSize) << c.name;
    EXPECT_EQ(q.style(), QFont::StyleNormal) << c.name;
    if (QFontDatabase::hasFamily(QString::fromUtf8(c.name))) {
      EXPECT_EQ(q.family(), QString::fromUtf8(c.name));
      EXPECT_EQ(q.stretch(), QFont::AnyStretch) << "an installed face is not narrowed";
    } else {
      EXPECT_EQ(QFontInfo(q).family(), q.family()) << c.name << ": asked for by its stand-in";
      EXPECT_LT(q.stretch(), 100) << c.name;
    }
  }
  TFont vertical, horizontal;
  vertical.Name = "@\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94";  // the vertical twin
  horizontal.Name = vertical.Name.substr(1);
  EXPECT_EQ(ToQFont(vertical).family(), ToQFont(horizontal).family());
}

TEST_F(ModelToWidget, PeersMadeLaterReplayTheWholeState) {
  // A form built headless-style: controls and properties first, peers last.
  auto* form = new TForm(app);
  form->SetName("Late");
  form->SetCaption("caf\xE9");
  form->SetBounds(0, 0, 200, 150);
  auto* group = new TGroupBox(form);
  group->SetName("gb");
  group->SetParent(form);
  group->SetBounds(4, 4, 150, 100);
  group->SetCaption("Device Mode");
  auto* radio = new TRadioButton(form);
  radio->SetParent(group);
  radio->SetBounds(8, 21, 80, 20);
  radio->SetChecked(true);
  radio->SetEnabled(false);
  auto* label = new TLabel(form);
  label->SetParent(group);
  label->SetCaption("hidden");
  label->Hide();
  ASSERT_EQ(form->Peer(), nullptr);

  form->DoCreate();
  EXPECT_EQ(form->Peer(), nullptr);  // a form's window is made at its first Show
  form->Show();
  ASSERT_NE(form->Peer(), nullptr);
  EXPECT_EQ(WidgetOf(form)->windowTitle(), QString::fromUtf8("caf\u00e9"));
  EXPECT_EQ(WidgetOf<QGroupBox>(group)->title(), QString("Device Mode"));
  auto* rw = WidgetOf<QAbstractButton>(radio);
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(rw->parentWidget(), WidgetOf(group));
  EXPECT_EQ(rw->geometry(), QRect(8, 21, 80, 20));
  EXPECT_TRUE(rw->isChecked());
  EXPECT_FALSE(rw->isEnabled());
  EXPECT_EQ(label->Peer(), nullptr);  // hidden: made when first shown
  label->Show();
  ASSERT_NE(WidgetOf<QLabel>(label), nullptr);
  EXPECT_EQ(WidgetOf<QLabel>(label)->text(), QString("hidden"));
  delete form;
}

TEST_F(ModelToWidget, HiddenControlsGetTheirWidgetsWhenFirstShownInTheirPlace) {
  // Two panels in one place, as Atrelle's PC and device panels: the hidden
  // one and all inside it are made when it is shown, and it goes back to
  // its place in the stacking (child order), under a sibling that follows it.
  TForm* form = NewForm("Form1");
  auto* later = Add<TPanel>(form, "gbDevice", 0, 0, 100, 100);
  later->Hide();
  auto* edit = Add<TEdit>(later, "edLocalDN", 4, 4, 50, 20);
  edit->SetText("Atrelle-BT");
  auto* shown = Add<TPanel>(form, "gbPC", 50, 50, 100, 100);
  form->Show();
  Pump();
  EXPECT_EQ(later->Peer(), nullptr);
  EXPECT_EQ(edit->Peer(), nullptr);
  ASSERT_NE(WidgetOf(shown), nullptr);

  later->Show();
  Pump();
  ASSERT_NE(WidgetOf(later), nullptr);
  auto* editWidget = WidgetOf<QLineEdit>(edit);
  ASSERT_NE(editWidget, nullptr);
  EXPECT_EQ(editWidget->text(), QString("Atrelle-BT"));
  EXPECT_TRUE(editWidget->isVisible());
  const QObjectList order = WidgetOf(form)->children();
  EXPECT_LT(order.indexOf(WidgetOf(later)), order.indexOf(WidgetOf(shown)));
  later->Hide();  // hidden again: the widgets stay
  EXPECT_NE(edit->Peer(), nullptr);
}

TEST_F(ModelToWidget, FreeingControlsAndFormsLeavesNoDanglingPeer) {
  TForm* form = NewForm("Form1");
  auto* panel = Add<TPanel>(form, "P_Role", 0, 0, 100, 100);
  auto* inner = Add<TEdit>(panel, "ed", 4, 4, 50, 20);
  QPointer<QWidget> innerWidget = WidgetOf(inner);
  delete inner;
  Pump();
  EXPECT_TRUE(innerWidget.isNull());
  auto* other = Add<TLabel>(panel, "lbl", 4, 30, 50, 20);
  delete form;  // frees the panel and the label; none may touch a freed peer
  Pump();
  (void)other;
}

}  // namespace
}  // namespace vcl::qt::testing

namespace vcl::qt::testing {
namespace {

using WidgetSetTeardown = PeerTest;

// The program ends with forms alive: the widget set goes first, and its
// windows with it (a combo box's popup is a window of its own).
TEST_F(WidgetSetTeardown, LeavesLiveFormsHeadlessAndFreesTheirWindows) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        TForm* form = NewForm("Form1");
        auto* combo = Add<TComboBox>(form, "rdCOM", 8, 8, 120, 20);
        combo->Items().Assign({"COM1", "COM2"});
        form->Show();
        static_cast<QComboBox*>(WidgetOf(combo))->showPopup();
        Pump();
        app->SetWidgetSet(nullptr);
        delete &Ws();
        const bool headless = form->Peer() == nullptr && combo->Peer() == nullptr;
        combo->SetItemIndex(1);  // no peer to push to any more
        std::exit(headless ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vcl::qt::testing
