// Edits, combo boxes, list boxes and buttons: what code and user input do.
#include <gtest/gtest.h>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

// These tests compare what code may do to edits, combo boxes, list boxes and buttons with what a
// user may do; the User... methods play the user's part. InputsTest supplies a visible form, and
// KeysTest adds two group boxes of buttons for the Enter and Escape keys. Where a test walks a
// table of steps, a step starts from what the one before it left, and change counts and logs are
// running totals, so steps can't be reordered or dropped alone.
class InputsTest : public VclTest {
 protected:
  InputsTest() {
    app().CreateForm(form);
    form->Show();
  }
  TForm* form;
};

TEST_F(InputsTest, EditLimitsOnlyTheUser) {
  TEdit edit(form);
  edit.SetParent(form);
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  edit.SetMaxLength(12);
  // An edit reports changes made by code as well as by the user, provided the text really differs.
  // The count rises for the first SetText, for the user's 16 characters cut to 12, and for "y";
  // repeated or refused input leaves it alone.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* text;
    int changes;
  } steps[] = {
      {"code ignores MaxLength", [&] { edit.SetText("0123456789ABCDEF"); }, "0123456789ABCDEF", 1},
      {"user is cut to MaxLength", [&] { edit.UserSetText("ABCDEFGHIJKLMNOP"); }, "ABCDEFGHIJKL",
       2},
      {"same text: no change", [&] { edit.UserSetText("ABCDEFGHIJKL"); }, "ABCDEFGHIJKL", 2},
      {"read-only refuses the user",
       [&] {
         // Read-only stays on into the next step, which shows that code can still write.
         edit.SetReadOnly(true);
         edit.UserSetText("x");
       },
       "ABCDEFGHIJKL", 2},
      {"read-only takes code", [&] { edit.SetText("y"); }, "y", 3},
      {"disabled refuses the user",
       [&] {
         // Read-only is lifted first, so that only the disabled state can be what refuses "z".
         edit.SetReadOnly(false);
         edit.SetEnabled(false);
         edit.UserSetText("z");
       },
       "y", 3},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(edit.Text(), s.text) << s.what;
    EXPECT_EQ(changes, s.changes) << s.what;
  }
}

TEST_F(InputsTest, DropDownListFollowsItsSelection) {
  TComboBox box(form);
  box.SetParent(form);
  box.SetStyle(TComboBoxStyle::csDropDownList);
  box.Items().Assign({"", "9600", "19200"});
  int changes = 0;
  box.OnChange = [&](TObject*) { ++changes; };
  // In this style the text follows the selected item: text that matches an item selects it, and
  // text that matches none clears the selection instead of being kept.
  struct Step {
    const char* what;
    std::function<void()> act;
    int index;
    const char* text;
  } steps[] = {
      {"select by code", [&] { box.SetItemIndex(2); }, 2, "19200"},
      {"typed text is refused", [&] { box.UserType("4800"); }, 2, "19200"},
      {"text of an item selects it", [&] { box.SetText("9600"); }, 1, "9600"},
      {"unknown text: no selection, empty", [&] { box.SetText("300"); }, -1, ""},
      {"user pick", [&] { box.UserSelect(2); }, 2, "19200"},
      {"out of range: none", [&] { box.SetItemIndex(7); }, -1, ""},
      {"items replaced: no selection",
       [&] {
         // The step before left nothing selected, so an item is selected first; otherwise -1 would
         // not show that replacing the list drops the selection.
         box.SetItemIndex(1);
         box.Items().Assign({"one", "two"});
       },
       -1, ""},
      {"adding keeps the selection",
       [&] {
         // Selects "two"; the new item goes in behind it, so index 1 must still mean the same
         // text.
         box.SetItemIndex(1);
         box.Items().Add("three");
       },
       1, "two"},
      {"renaming the selected item", [&] { box.Items().SetStrings(1, "TWO"); }, 1, "TWO"},
      {"deleting the selected last item",
       [&] {
         // Index 2 is "three", added two steps earlier. Its deletion must not move the selection
         // to a neighbour.
         box.SetItemIndex(2);
         box.Items().Delete(2);
       },
       -1, ""},
      {"clear",
       [&] {
         box.SetItemIndex(0);
         box.Items().Clear();
       },
       -1, ""},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(box.ItemIndex(), s.index) << s.what;
    EXPECT_EQ(box.Text(), s.text) << s.what;
  }
  EXPECT_EQ(changes, 1);  // only the user's pick
}

TEST_F(InputsTest, DropDownKeepsItsText) {
  TComboBox box(form);
  box.SetParent(form);
  box.Items().Assign({"COM1", "COM3"});
  int changes = 0;
  box.OnChange = [&](TObject*) { ++changes; };
  // Here text and selection are looser than in a drop-down list. "COM12" matches no item, so the
  // index is -1 but the text stays, and clearing the items also leaves "COM1" in place. Only an
  // explicit SetItemIndex(-1) empties the edit; index 0 in an empty list selects nothing and keeps
  // the text.
  struct Step {
    const char* what;
    std::function<void()> act;
    int index;
    const char* text;
  } steps[] = {
      {"text not in the list", [&] { box.SetText("COM12"); }, -1, "COM12"},
      {"text of an item", [&] { box.SetText("COM3"); }, 1, "COM3"},
      {"typed", [&] { box.UserType("COM7"); }, -1, "COM7"},
      {"select by code", [&] { box.SetItemIndex(0); }, 0, "COM1"},
      {"clear keeps the text", [&] { box.Items().Clear(); }, -1, "COM1"},
      {"select in an empty list", [&] { box.SetItemIndex(0); }, -1, "COM1"},
      {"no selection by code empties the edit", [&] { box.SetItemIndex(-1); }, -1, ""},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(box.ItemIndex(), s.index) << s.what;
    EXPECT_EQ(box.Text(), s.text) << s.what;
  }
  // The one change is the user typing "COM7"; SetText and SetItemIndex don't run OnChange on a
  // combo box.
  EXPECT_EQ(changes, 1);
  // Set after the table because "COM12" there is longer than 4. The list is empty by now, so
  // "COM1" can only be the typed text cut short.
  box.SetMaxLength(4);
  box.UserType("COM123");
  EXPECT_EQ(box.Text(), "COM1");
}

TEST_F(InputsTest, ListBoxClickSelectsThenRunsOnClick) {
  TListBox list(form);
  list.SetParent(form);
  list.Items().Assign({"Role", "Security", "Uart Configure"});
  std::vector<int> seen;
  // Records the index as the handler sees it, so {2, 2} shows that the selection is made before
  // OnClick runs, and that clicking the selected item again runs it again.
  list.OnClick = [&](TObject*) { seen.push_back(list.ItemIndex()); };
  list.SetItemIndex(1);  // code: no handler
  list.UserClick(2);
  list.UserClick(2);
  list.UserClick(9);  // below the last item: nothing
  EXPECT_EQ(seen, (std::vector<int>{2, 2}));
  // Removes the selected item and leaves two, so indexes 5 and 3 below are both out of range.
  list.Items().Delete(2);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_THROW(list.Items().Delete(5), EListError);
  try {
    // A try block instead of EXPECT_THROW, because the message is checked too and must name the
    // index asked for.
    list.Items().Strings(3);
    ADD_FAILURE() << "no error for index 3";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
}

// Both groups hold a cancel button, D of kind bkCancel in pc and C of kind bkNo in device, while
// the default button S is in device alone. Since device starts hidden, the key tests choose which
// buttons can be reached by showing and hiding the groups.
class KeysTest : public InputsTest {
 protected:
  KeysTest() {
    pc = new TGroupBox(form);
    pc->SetParent(form);
    device = new TGroupBox(form);
    device->SetParent(form);
    disconnect = Button(pc, TBitBtnKind::bkCancel, "D");
    set = Button(device, TBitBtnKind::bkOK, "S");
    close = Button(device, TBitBtnKind::bkNo, "C");
    device->Hide();
  }
  // The handler logs the button's letter, so the log tells which button a key pressed and in what
  // order.
  TBitBtn* Button(TWinControl* parent, TBitBtnKind kind, const char* name) {
    auto* b = new TBitBtn(form);
    b->SetParent(parent);
    b->SetKind(kind);
    b->OnClick = [this, name](TObject*) { log += name; };
    return b;
  }
  TGroupBox *pc, *device;
  TBitBtn *disconnect, *set, *close;
  std::string log;
};

TEST_F(KeysTest, KindsGiveDefaultCancelAndModalResult) {
  // bkNo is a cancel button just like bkCancel, which is why Escape can press C in the next test.
  // bkClose carries no flag and no modal result; what it does is tested at the end.
  struct Case {
    TBitBtnKind kind;
    bool isDefault, isCancel;
    TModalResult result;
    const char* caption;
  } cases[] = {
      {TBitBtnKind::bkOK, true, false, mrOk, "OK"},
      {TBitBtnKind::bkCancel, false, true, mrCancel, "Cancel"},
      {TBitBtnKind::bkNo, false, true, mrNo, "&No"},
      {TBitBtnKind::bkYes, true, false, mrYes, "&Yes"},
      {TBitBtnKind::bkRetry, false, false, mrRetry, "&Retry"},
      {TBitBtnKind::bkIgnore, false, false, mrIgnore, "&Ignore"},
      {TBitBtnKind::bkAbort, false, false, mrAbort, "Abort"},
      {TBitBtnKind::bkClose, false, false, mrNone, "&Close"},
  };
  for (const auto& c : cases) {
    // A new button for each kind, so that no flag or caption carries over from the last one.
    TBitBtn b(form);
    b.SetKind(c.kind);
    EXPECT_EQ(b.Default(), c.isDefault) << c.caption;
    EXPECT_EQ(b.Cancel(), c.isCancel) << c.caption;
    EXPECT_EQ(b.ModalResult(), c.result) << c.caption;
    EXPECT_EQ(b.Caption(), c.caption);
  }
}

TEST_F(KeysTest, EscapePressesTheVisibleEnabledCancelButton) {
  // KeyEscape returns whether a button took the key. In the second step C is enabled but its group
  // is hidden, so it doesn't step in for the disabled D. In the last step C itself is still
  // enabled, and disabling its parent is enough to stop it.
  struct Step {
    const char* what;
    std::function<void()> setup;
    bool handled;
    const char* log;
  } steps[] = {
      {"PC panel: Disconnect", [] {}, true, "D"},
      {"disabled: nothing", [&] { disconnect->SetEnabled(false); }, false, "D"},
      {"device panel: Close",
       [&] {
         pc->Hide();
         device->Show();
       },
       true, "DC"},
      {"parent disabled: nothing", [&] { device->SetEnabled(false); }, false, "DC"},
  };
  for (const auto& s : steps) {
    s.setup();
    EXPECT_EQ(form->KeyEscape(), s.handled) << s.what;
    EXPECT_EQ(log, s.log) << s.what;
  }
}

TEST_F(KeysTest, EnterPressesTheDefaultButtonUnlessAButtonHasTheFocus) {
  EXPECT_FALSE(form->KeyReturn());  // SET is on the hidden panel
  pc->Hide();
  device->Show();
  auto* edit = new TEdit(form);
  edit->SetParent(device);
  // An edit has the focus, so Enter goes to the default button, S.
  edit->SetFocus();
  EXPECT_TRUE(form->KeyReturn());
  EXPECT_EQ(log, "S");
  // With the focus on a button, Enter presses that one, although S is still the default and within
  // reach.
  close->SetFocus();
  EXPECT_TRUE(form->KeyReturn());
  EXPECT_EQ(log, "SC");
}

// Uses a second form, so that the one being closed is not the fixture's own.
TEST_F(KeysTest, CloseKindClosesTheFormInsteadOfOnClick) {
  TForm* other;
  app().CreateForm(other);
  other->Show();
  TBitBtn* b = new TBitBtn(other);
  b->SetParent(other);
  b->SetKind(TBitBtnKind::bkClose);
  bool clicked = false;
  b->OnClick = [&](TObject*) { clicked = true; };
  b->Click();
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(clicked);
}

}  // namespace
}  // namespace vcl::testing
