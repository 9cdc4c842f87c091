// The three stored forms load, and the start-up window is as the user first
// sees it.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <utility>

#include "atrelle_fixture.h"

namespace atrelle::testing {
namespace {

using namespace vcl;

TEST_F(AtrelleWindow, StartUpWindowShowsThePcPanelAtItsFixedSize) {
  EXPECT_EQ(form->Caption(), "Atrelle Config Tool (V1.0) ");
  EXPECT_EQ(form->Width(), 344);
  EXPECT_EQ(form->Height(), 289);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::bsDialog);
  EXPECT_NE(form->BorderIcons() & biSystemMenu, 0u);
  EXPECT_EQ(app().MainForm(), form);

  EXPECT_TRUE(form->gbPC->Visible());
  EXPECT_FALSE(form->gbDevice->Visible());
  EXPECT_EQ(form->edPort->Text(), "1");
  EXPECT_EQ(form->cbBaudRate->Text(), "115200");
  EXPECT_EQ(form->cbBaudRate->ItemIndex(), 7);
  EXPECT_EQ(form->cbStopBits->Text(), "1");
  EXPECT_EQ(form->cbParity->Text(), "None");
  EXPECT_TRUE(form->btnConnect->Enabled());
  EXPECT_FALSE(form->btnDisconnect->Enabled());
  EXPECT_EQ(form->shStatus->Brush().Color, clBtnFace);
  EXPECT_EQ(form->shStatus->Pen().Color, clBtnFace);
  EXPECT_FALSE(form->countdownLabel->Visible());
  EXPECT_FALSE(form->connectingLabel->Visible());
  EXPECT_TRUE(form->dotLabel->Visible());
  EXPECT_EQ(form->dotLabel->Caption(), "");
}

TEST_F(AtrelleWindow, SizeLimitsReplaceTheStoredOnesAndTheDevicePanelSitsOnThePcPanel) {
  const TSizeConstraints c = form->Constraints();
  EXPECT_EQ(c.MinWidth, 344);
  EXPECT_EQ(c.MaxWidth, 344);
  EXPECT_EQ(c.MinHeight, 289);
  EXPECT_EQ(c.MaxHeight, 289);
  EXPECT_EQ(form->gbDevice->Left(), form->gbPC->Left());
  EXPECT_EQ(form->gbDevice->Top(), form->gbPC->Top());
}

TEST_F(AtrelleWindow, DevicePanelStartsLockedWithNothingSelected) {
  for (TRadioButton* rb :
       {form->rbMaster, form->rbSlave, form->rbDisE, form->rbDisD, form->rbACE, form->rbACD}) {
    EXPECT_FALSE(rb->Enabled()) << rb->Name();
    EXPECT_FALSE(rb->Checked()) << rb->Name();
  }
  for (TEdit* e : {form->edLocalBD, form->edLocalPC, form->edLocalDN, form->edRemoteBD, form->hUR,
                   form->hUS, form->hUP})
    EXPECT_EQ(e->Text(), "") << e->Name();
  EXPECT_FALSE(form->edLocalDN->Enabled());
  // Enter presses SET and Esc CLOSE once the panel shows.
  EXPECT_TRUE(form->btnSet->Default());
  EXPECT_TRUE(form->btnClose->Cancel());
  EXPECT_TRUE(form->btnDisconnect->Cancel());
  // The hidden fields lie below the window at every size it takes.
  for (TEdit* e : {form->hUR, form->hUS, form->hUP}) EXPECT_GT(e->Top(), 369) << e->Name();
}

TEST_F(AtrelleWindow, TimersStartDisabledWithTheirIntervals) {
  struct Row {
    TTimer* timer;
    int interval;
  } rows[] = {{form->mTimer, 100},
              {form->Timer1, 100},
              {form->dotTimer, 500},
              {form->Timer2, 300},
              {form->tReboot, 300}};
  for (const Row& r : rows) {
    EXPECT_FALSE(r.timer->Enabled()) << r.timer->Name();
    EXPECT_EQ(r.timer->Interval(), r.interval) << r.timer->Name();
  }
}

TEST_F(AtrelleWindow, ProgressWindowAndUartDialogHaveNoTitleBarButtons) {
  EXPECT_EQ(progressForm->Caption(), "Wait ....");
  EXPECT_EQ(progressForm->BorderIcons(), 0u);
  EXPECT_EQ(progressForm->ClientWidth(), 332);
  EXPECT_EQ(progressForm->ClientHeight(), 48);
  EXPECT_EQ(progressForm->pbSet->Max(), 100);
  EXPECT_FALSE(progressForm->Visible());

  EXPECT_EQ(Form3->Caption(), "Device UART Configure (V1.0)");
  EXPECT_EQ(Form3->BorderIcons(), 0u);
  // 280 x 204 outside, inside its limits; a sizeable frame (8 x 31) leaves
  // the controls 272 x 173, room enough for the buttons' row.
  EXPECT_EQ(Form3->Width(), 280);
  EXPECT_EQ(Form3->Height(), 204);
  EXPECT_EQ(Form3->ClientWidth(), 272);
  EXPECT_EQ(Form3->ClientHeight(), 173);
  EXPECT_LE(Form3->btnClose->Left() + Form3->btnClose->Width(), Form3->ClientWidth());
  EXPECT_LE(Form3->btnClose->Top() + Form3->btnClose->Height(), Form3->ClientHeight());
  EXPECT_EQ(Form3->cbUR->Text(), "115200");
  EXPECT_EQ(Form3->cbUS->ItemIndex(), 0);
  EXPECT_EQ(Form3->cbUP->ItemIndex(), 0);
  EXPECT_TRUE(Form3->btnClose->Cancel());
  EXPECT_FALSE(Form3->Visible());
}

// The controls each form has, as the loader made them from its stored form.
std::set<std::string> StoredControls(const TComponent& form) {
  std::set<std::string> names;
  for (int i = 0; i < form.ComponentCount(); ++i)
    names.insert(form.Components(i)->Name() + ": " + form.Components(i)->ClassName());
  return names;
}

// Each form's list names exactly its stored form's controls, with their
// classes: a control added to the stored form alone would load with no field.
TEST_F(AtrelleWindow, EachFormListsExactlyTheControlsOfItsStoredForm) {
#define AS_STORED(Class, name) #name ": " #Class,
  const std::pair<TCustomForm*, std::set<std::string>> forms[] = {
      {serialForm, {TSERIALFORM_CONTROLS(AS_STORED)}},
      {progressForm, {TPROGRESSFORM_CONTROLS(AS_STORED)}},
      {Form3, {TFORM3_CONTROLS(AS_STORED)}}};
#undef AS_STORED
  for (const auto& [f, listed] : forms)
    EXPECT_THAT(StoredControls(*f), ::testing::ContainerEq(listed)) << f->Name();
}

TEST_F(AtrelleWindow, ClosingBeforeAnyConnectEndsTheProgram) {
  form->Close();
  EXPECT_TRUE(app().Terminated());
  EXPECT_FALSE(form->PortOpen());
}

}  // namespace
}  // namespace atrelle::testing
