// The main window's construction, start-up sizing, close and shared helpers.
#include "Atrelle/Unit1.h"

#include <algorithm>
#include <cstdio>

#include "Atrelle/Unit3.h"
#include "protocol/AtLanguage.h"

namespace atrelle_forms {
extern const char Unit1[];
}

using namespace vcl;

TserialForm* serialForm = nullptr;

TserialForm::TserialForm(TComponent* owner) : TForm(owner) {
  LoadStoredForm(
      *this, atrelle_forms::Unit1, {TSERIALFORM_CONTROLS(VCL_CONTROL_FIELD)},
      {VCL_METHOD(TserialForm, FormCreate), VCL_METHOD(TserialForm, FormClose),
       VCL_METHOD(TserialForm, btnConnectClick), VCL_METHOD(TserialForm, btnDisconnectClick),
       VCL_METHOD(TserialForm, mTimerTimer), VCL_METHOD(TserialForm, dotTimerTimer),
       VCL_METHOD(TserialForm, Timer1Timer), VCL_METHOD(TserialForm, btnSetClick),
       VCL_METHOD(TserialForm, Timer2Timer), VCL_METHOD(TserialForm, btnCloseClick),
       VCL_METHOD(TserialForm, tRebootTimer), VCL_METHOD(TserialForm, btnAdvanceClick),
       VCL_METHOD(TserialForm, edLocalDNChange), VCL_METHOD(TserialForm, edLocalPCChange),
       VCL_METHOD(TserialForm, edRemoteBDChange)});
  // No label names these; a reader hears the lamp's colour with its name.
  shStatus->SetAccessibleName("Status lamp");
}

TserialForm::~TserialForm() {
  // The controls' handlers reach into this object: free them while it is whole.
  DestroyComponents();
}

// Each limit takes effect as it is set, so their order decides which sizes
// the window passes through on the way; heights go before widths and maxima
// before minima, as the program has always changed them.
void TserialForm::FixSizeToPanel(const TControl& panel) {
  const int h = panel.Top() + panel.Height() + 40;
  const int w = panel.Left() + panel.Width() + 15;
  TSizeConstraints c = Constraints();
  c.MaxHeight = h;
  SetConstraints(c);
  c.MaxWidth = w;
  SetConstraints(c);
  c.MinHeight = h;
  SetConstraints(c);
  c.MinWidth = w;
  SetConstraints(c);
}

void TserialForm::FormCreate(TObject*) {
  FixSizeToPanel(*gbPC);
  gbDevice->SetTop(gbPC->Top());
  gbDevice->SetLeft(gbPC->Left());
  // The port tooltip looks at every device: not needed for the first
  // window, so it comes once that is up.
  RunSoon(this, [this] { DescribePorts(); });
  edPort->OnChange = [this](TObject*) { DescribePorts(); };
}

void TserialForm::FormClose(TObject*, TCloseAction&) { ClosePort(); }

void TserialForm::SetDeviceControls(bool on) {
  btnConnect->SetEnabled(!on);
  for (TControl* c :
       std::initializer_list<TControl*>{edLocalDN, edLocalPC, rbMaster, rbSlave, rbDisD, rbDisE,
                                        rbACD, rbACE, edRemoteBD, btnSet, btnAdvance})
    c->SetEnabled(on);
}

void TserialForm::btnAdvanceClick(TObject*) { Form3->ShowModal(); }

void TserialForm::DropCommandEnd(TEdit* edit) {
  // The adapter's own answers are shown as they come; only what the user
  // puts in is filtered, typed, pasted or dropped alike ("4321\n" from a
  // spreadsheet cell is 4321), and the edit says what it left out.
  if (applyingReplies_) return;
  String text = edit->Text();
  const auto refused = std::find_if_not(text.begin(), text.end(), protocol::ValueCharacter);
  if (refused == text.end()) return;
  const auto code = static_cast<unsigned char>(*refused);
  const bool printable = code >= 0x20 && code != 0x7F;
  std::erase_if(text, [](char c) { return !protocol::ValueCharacter(c); });
  edit->SetText(text);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", code);
  edit->ShowBalloonTip(String("The adapter takes no ") +
                       (printable ? "\"" + String(1, static_cast<char>(code)) + "\""
                                  : String("control character ") + hex) +
                       " in a value: it was left out.");
}

void TserialForm::edLocalDNChange(TObject*) { DropCommandEnd(edLocalDN); }
void TserialForm::edLocalPCChange(TObject*) { DropCommandEnd(edLocalPC); }
void TserialForm::edRemoteBDChange(TObject*) { DropCommandEnd(edRemoteBD); }
