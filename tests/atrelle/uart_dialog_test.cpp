// ADVANCE: the UART dialog shows the hidden fields, writes the choice back
// on OK, and after a change leaves the program only through SET then CLOSE.
#include <functional>

#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

// Starts each test on the device panel after a complete read-out, where ADVANCE is enabled and the
// hidden fields hold the adapter's values.
class UartDialog : public AtrelleWindow {
 public:
  void SetUp() override {
    AtrelleWindow::SetUp();
    Plug();
    ConnectAndReadOut();
    iconsBefore = form->BorderIcons();
  }

  // Presses ADVANCE; `inDialog` runs inside the dialog's modal loop, as the
  // user's input would.
  void Advance_(std::function<void()> inDialog) {
    // Posted before the click because the click returns only once the dialog has closed; the modal
    // loop then runs the message. `inDialog` therefore has to close the dialog, itself or through
    // a further message, or the test never gets past the click.
    app().Post([&, inDialog] {
      // Taken before `inDialog` can change a selection: rate, stop bits, parity, in that order.
      shownOnOpen = {Form3->cbUR->Text(), Form3->cbUS->Text(), Form3->cbUP->Text()};
      inDialog();
    });
    form->btnAdvance->Click();
    EXPECT_FALSE(Form3->Visible()) << "the dialog has closed";
  }
  void Ok() { Form3->btnOK->Click(); }

  std::vector<std::string> shownOnOpen;
  TBorderIcons iconsBefore = 0;
};

TEST_F(UartDialog, OkWithoutChangesRewritesTheSameValuesAndKeepsClose) {
  Advance_([&] { Ok(); });
  // The dialog shows texts while the hidden fields hold entry numbers: code 0 is "1" stop bit and
  // parity "None".
  EXPECT_EQ(shownOnOpen, (std::vector<std::string>{"115200", "1", "None"}));
  EXPECT_EQ(form->hUR->Text(), "115200");
  EXPECT_EQ(form->hUS->Text(), "0");
  EXPECT_EQ(form->hUP->Text(), "0");
  EXPECT_TRUE(form->btnClose->Enabled());
  EXPECT_EQ(form->BorderIcons(), iconsBefore);
}

// A new rate must reach the adapter before the program may end, so the button, Esc and the title
// bar are all locked. SET gives back only the button.
TEST_F(UartDialog, ChangedRateLocksCloseAndTheTitleBarUntilSet) {
  Advance_([&] {
    Form3->cbUR->UserSelect(3);
    Ok();
  });
  EXPECT_EQ(form->hUR->Text(), "9600");
  EXPECT_FALSE(form->btnClose->Enabled());
  EXPECT_EQ(form->BorderIcons() & biSystemMenu, 0u);
  EXPECT_FALSE(form->KeyEscape()) << "Esc finds no cancel button";

  const size_t before = WriteCount();
  form->btnSet->Click();
  EXPECT_EQ(Writes(before), std::vector<std::string>{"ATSUR9600#"});
  EXPECT_EQ(adapter().settings().UR, "9600");
  EXPECT_TRUE(form->btnClose->Enabled());
  EXPECT_EQ(form->BorderIcons() & biSystemMenu, 0u) << "the title bar stays without close";
}

// OK compares the final entries with those recorded on opening, not whether the user touched a
// list.
TEST_F(UartDialog, ChangingAndChangingBackCountsAsNoChange) {
  Advance_([&] {
    Form3->cbUP->UserSelect(1);
    Form3->cbUP->UserSelect(0);
    Ok();
  });
  EXPECT_TRUE(form->btnClose->Enabled());
  EXPECT_EQ(form->BorderIcons(), iconsBefore);
}

TEST_F(UartDialog, CodesSelectTheirEntries) {
  form->hUS->SetText("1");
  form->hUP->SetText("2");
  Advance_([&] { Form3->btnCloseClick(Form3->btnClose); });
  EXPECT_EQ(shownOnOpen, (std::vector<std::string>{"115200", "2", "Odd"}));
  EXPECT_EQ(Form3->shownUartIndex.stopBits, 1);
  EXPECT_EQ(Form3->shownUartIndex.parity, 2);
}

TEST_F(UartDialog, CloseLeavesTheHiddenFieldsAlone) {
  Advance_([&] {
    Form3->cbUR->UserSelect(0);
    Form3->cbUS->UserSelect(1);
    Form3->btnClose->Click();
  });
  EXPECT_EQ(form->hUR->Text(), "115200");
  EXPECT_EQ(form->hUS->Text(), "0");
  EXPECT_TRUE(form->btnClose->Enabled());
}

TEST_F(UartDialog, EscapeClosesTheDialog) {
  Advance_([&] { EXPECT_TRUE(Form3->KeyEscape()); });
  EXPECT_TRUE(form->btnClose->Enabled());
}

// The list still shows 115200, its entry 7, while the recorded index is 0. OK sees 7 against 0 and
// locks CLOSE, though the user chose nothing.
TEST_F(UartDialog, RateNotInTheListKeepsTheSelectionAndCountsAsAChange) {
  form->hUR->SetText("921600");
  Advance_([&] { Ok(); });
  EXPECT_EQ(shownOnOpen[0], "115200");
  EXPECT_EQ(Form3->shownUartIndex.baud, 0) << "the recorded index keeps its start value";
  EXPECT_EQ(form->hUR->Text(), "115200");
  EXPECT_FALSE(form->btnClose->Enabled());
}

// Code 5 has no entry, so -1 is recorded on opening and found again on OK.
TEST_F(UartDialog, CodesOutOfRangeLeaveNoEntryAndAreStoredAsMinusOne) {
  form->hUS->SetText("5");
  Advance_([&] { Ok(); });
  EXPECT_EQ(Form3->shownUartIndex.stopBits, -1);
  EXPECT_EQ(form->hUS->Text(), "-1");
  EXPECT_TRUE(form->btnClose->Enabled()) << "-1 shown and -1 kept: no change";
}

// Typed text selects no entry. A rate that is not a listed entry stops OK at
// its first step with the list's error; stop bits and parity give -1.
TEST_F(UartDialog, TypedRateStopsOkBeforeAnythingChanges) {
  bool stillOpen = false;
  Advance_([&] {
    EXPECT_EQ(Form3->cbUR->Style(), TComboBoxStyle::csDropDown);
    Form3->cbUR->UserType("12345");
    Form3->cbUS->UserSelect(1);
    // The user's next click is a message of its own, after OK's error.
    app().Post([&] {
      stillOpen = Form3->Visible();
      Form3->btnClose->Click();
    });
    Ok();
  });
  EXPECT_TRUE(stillOpen) << "the dialog stays open after the error";
  ASSERT_EQ(app().MessageBoxesShown().size(), 1u);
  EXPECT_EQ(app().MessageBoxesShown()[0].text, "List index out of bounds (-1)");
  EXPECT_EQ(form->hUR->Text(), "115200");
  // The stop bits selected above were not stored either: the rate comes first, and its error ends
  // OK there.
  EXPECT_EQ(form->hUS->Text(), "0");
  EXPECT_TRUE(form->btnClose->Enabled());
}

// The rate is still a listed entry, so OK passes its first step and gets as far as storing the
// other two.
TEST_F(UartDialog, TypedStopBitsAndParityAreStoredAsMinusOne) {
  Advance_([&] {
    Form3->cbUS->UserType("3");
    Form3->cbUP->UserType("Mark");
    Ok();
  });
  EXPECT_EQ(form->hUS->Text(), "-1");
  EXPECT_EQ(form->hUP->Text(), "-1");
  EXPECT_FALSE(form->btnClose->Enabled()) << "-1 differs from the shown entries";
}

}  // namespace
}  // namespace atrelle::testing
