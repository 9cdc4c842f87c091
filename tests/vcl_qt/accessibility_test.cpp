// What a screen reader learns of the peers: inputs named by their labels,
// combo boxes not named by their value, unseen controls left out, the
// status bar's panel texts.
#include <QAccessible>
#include <QAccessibleInterface>

#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

class Accessibility : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    form = NewForm("serialForm", 400, 300);
  }
  static QAccessibleInterface* Reader(const TControl* c) {
    return QAccessible::queryAccessibleInterface(WidgetOf(c));
  }
  TLabel* Label(TWinControl* parent, const char* caption, int left, int top) {
    auto* l = Add<TLabel>(parent, "", left, top, 80, 12);
    l->SetCaption(caption);
    return l;
  }
  static QString Name(const TControl* c) { return Reader(c)->text(QAccessible::Name); }
  TForm* form = nullptr;
};

TEST_F(Accessibility, InputsAreNamedByTheLabelsBesideOrAboveThem) {
  // Atrelle's port line: two labels on the left, read together.
  Label(form, "Connect Port :", 26, 31);
  Label(form, "COM", 112, 32);
  auto* edPort = Add<TEdit>(form, "edPort", 152, 29, 81, 20);
  edPort->SetText("1");
  // A combo box is named by its label, its value stays its value.
  Label(form, "BaudRate :", 26, 69);
  auto* cbBaudRate = Add<TComboBox>(form, "cbBaudRate", 112, 66, 121, 20);
  cbBaudRate->SetStyle(TComboBoxStyle::csDropDownList);
  cbBaudRate->Items().Assign({"9600", "115200"});
  cbBaudRate->SetItemIndex(1);
  // Binvane's address edit: its label sits just above it.
  auto* panel = Add<TPanel>(form, "P_Role", 0, 100, 300, 200);
  Label(panel, "Remote BD Address:", 39, 30);
  auto* address = Add<TEdit>(panel, "Role_Master_RmtBd_Ed", 41, 49, 226, 24);
  // Two inputs on one line: each takes the label just before it.
  Label(panel, "Baud", 10, 100);
  auto* first = Add<TEdit>(panel, "first", 50, 100, 60, 20);
  Label(panel, "Stop", 120, 100);
  auto* second = Add<TEdit>(panel, "second", 160, 100, 60, 20);
  form->Show();
  Pump();

  EXPECT_EQ(Name(edPort), QString("Connect Port : COM"));
  EXPECT_EQ(Name(cbBaudRate), QString("BaudRate :"));
  EXPECT_EQ(Reader(cbBaudRate)->text(QAccessible::Value), QString("115200"));
  EXPECT_EQ(Reader(cbBaudRate)->role(), QAccessible::ComboBox);
  EXPECT_EQ(Name(address), QString("Remote BD Address:"));
  EXPECT_EQ(Name(first), QString("Baud"));
  EXPECT_EQ(Name(second), QString("Stop"));
}

TEST_F(Accessibility, ControlsOutsideTheWindowAreLeftOut) {
  auto* hUR = Add<TEdit>(form, "hUR", 32, 560, 137, 28);
  auto* edPort = Add<TEdit>(form, "edPort", 152, 29, 81, 20);
  form->Show();
  Pump();
  EXPECT_TRUE(Reader(hUR)->state().invisible);
  EXPECT_FALSE(Reader(edPort)->state().invisible);
}

TEST_F(Accessibility, TheStatusBarTellsItsPanelsTexts) {
  auto* bar = Add<TStatusBar>(form, "StatusBar1", 0, 280, 400, 20);
  for (int i = 0; i < 4; ++i) bar->AddPanel();
  bar->Panels(0)->SetText("Com Port Opened!");
  bar->Panels(1)->SetText("MAC: 001122334455");
  bar->Panels(3)->SetText("v2.0");
  form->Show();
  Pump();
  QAccessibleInterface* reader = Reader(bar);
  EXPECT_EQ(reader->role(), QAccessible::StatusBar);
  EXPECT_EQ(reader->text(QAccessible::Name), QString("Com Port Opened!  MAC: 001122334455  v2.0"));
  bar->Panels(0)->SetText("Com Port Closed!");
  EXPECT_TRUE(reader->text(QAccessible::Name).startsWith("Com Port Closed!"));
}

}  // namespace
}  // namespace vcl::qt::testing
