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

// Radio buttons are radio buttons, a painted panel caption and a lamp's
// colour reach the reader, names the program gives win, and two inputs one
// label text names are told apart by the radio button above each.
TEST_F(Accessibility, RolesNamesAndValuesAReaderNeeds) {
  auto* master = Add<TRadioButton>(form, "Role_Master_Rd", 10, 10, 100, 17);
  master->SetCaption("Master");
  Label(form, "Remote BD Address:", 39, 30);
  auto* masterAddress = Add<TEdit>(form, "Role_Master_RmtBd_Ed", 41, 49, 226, 24);
  auto* slave = Add<TRadioButton>(form, "Role_Slave_Rd", 10, 100, 100, 17);
  slave->SetCaption("Slave");
  Label(form, "Remote BD Address:", 59, 148);
  auto* slaveAddress = Add<TEdit>(form, "Role_Slave_RmtBd_Ed", 59, 167, 226, 24);
  auto* panel = Add<TPanel>(form, "Panel1", 300, 0, 100, 100);
  panel->SetCaption("Please Select Function to Set");
  auto* lamp = Add<TShape>(form, "shStatus", 300, 120, 40, 20);
  lamp->SetAccessibleName("Status lamp");
  lamp->SetBrushColor(clGreen);
  auto* bar = Add<TProgressBar>(form, "pbSet", 300, 150, 90, 20);
  bar->SetAccessibleName("Writing the settings");
  slave->SetChecked(true);
  form->Show();
  Pump();

  EXPECT_EQ(Reader(master)->role(), QAccessible::RadioButton);
  EXPECT_EQ(Name(master), QString("Master"));
  EXPECT_TRUE(Reader(slave)->state().checked);
  EXPECT_FALSE(Reader(master)->state().checked);
  EXPECT_EQ(Name(masterAddress), QString("Master Remote BD Address:"));
  EXPECT_EQ(Name(slaveAddress), QString("Slave Remote BD Address:"));
  EXPECT_EQ(Name(panel), QString("Please Select Function to Set"));
  EXPECT_EQ(Name(lamp), QString("Status lamp"));
  EXPECT_EQ(Reader(lamp)->text(QAccessible::Value), QString("green"));
  lamp->SetBrushColor(clRed);
  EXPECT_EQ(Reader(lamp)->text(QAccessible::Value), QString("red"));
  EXPECT_EQ(Name(bar), QString("Writing the settings"));
  EXPECT_EQ(Reader(form)->role(), QAccessible::Window);

  // Pressing a radio button through the reader checks it, as a click does.
  Reader(master)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(master->Checked());
  EXPECT_FALSE(slave->Checked());
}

// A row a reader selects is chosen as a click chooses it: the handler runs.
TEST_F(Accessibility, ARowChosenByAReaderClicksTheList) {
  auto* list = Add<TListBox>(form, "ListBox2", 10, 10, 150, 100);
  list->Items().Assign({"Role", "Security", "Uart"});
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  Pump();
  QAccessibleInterface* reader = Reader(list);
  // What a reader's selection of a row comes to (AT-SPI's Selection).
  QAccessibleTableInterface* table = reader->tableInterface();
  ASSERT_NE(table, nullptr);
  table->selectRow(2);
  Pump();
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  list->SetItemIndex(0);  // code selects: no click
  Pump();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vcl::qt::testing
