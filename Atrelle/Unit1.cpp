// The main window's construction, start-up sizing, close and shared helpers.
#include "Unit1.h"

#include "Unit3.h"

namespace atrelle_forms {
extern const char Unit1[];
}

using namespace vcl;

TserialForm* serialForm = nullptr;

TserialForm::TserialForm(TComponent* owner) : TForm(owner) {
  LoadStoredForm(
      *this, atrelle_forms::Unit1,
      {VCL_FIELD(gbPC),
       VCL_FIELD(Label1),
       VCL_FIELD(Label2),
       VCL_FIELD(Label3),
       VCL_FIELD(Label11),
       VCL_FIELD(Label12),
       VCL_FIELD(edPort),
       VCL_FIELD(cbBaudRate),
       VCL_FIELD(cbStopBits),
       VCL_FIELD(cbParity),
       VCL_FIELD(shStatus),
       VCL_FIELD(countdownLabel),
       VCL_FIELD(connectingLabel),
       VCL_FIELD(dotLabel),
       VCL_FIELD(btnConnect),
       VCL_FIELD(btnDisconnect),
       VCL_FIELD(gbDevice),
       VCL_FIELD(GroupBox1),
       VCL_FIELD(GroupBox2),
       VCL_FIELD(GroupBox3),
       VCL_FIELD(rbMaster),
       VCL_FIELD(rbSlave),
       VCL_FIELD(rbDisE),
       VCL_FIELD(rbDisD),
       VCL_FIELD(rbACE),
       VCL_FIELD(rbACD),
       VCL_FIELD(Label5),
       VCL_FIELD(Label6),
       VCL_FIELD(Label7),
       VCL_FIELD(Label8),
       VCL_FIELD(edLocalBD),
       VCL_FIELD(edLocalPC),
       VCL_FIELD(edLocalDN),
       VCL_FIELD(edRemoteBD),
       VCL_FIELD(btnAdvance),
       VCL_FIELD(btnSet),
       VCL_FIELD(btnClose),
       VCL_FIELD(hUR),
       VCL_FIELD(hUS),
       VCL_FIELD(hUP),
       VCL_FIELD(mTimer),
       VCL_FIELD(Timer1),
       VCL_FIELD(dotTimer),
       VCL_FIELD(Timer2),
       VCL_FIELD(tReboot)},
      {VCL_METHOD(TserialForm, FormCreate), VCL_METHOD(TserialForm, FormClose),
       VCL_METHOD(TserialForm, btnConnectClick), VCL_METHOD(TserialForm, btnDisconnectClick),
       VCL_METHOD(TserialForm, mTimerTimer), VCL_METHOD(TserialForm, dotTimerTimer),
       VCL_METHOD(TserialForm, Timer1Timer), VCL_METHOD(TserialForm, btnSetClick),
       VCL_METHOD(TserialForm, Timer2Timer), VCL_METHOD(TserialForm, btnCloseClick),
       VCL_METHOD(TserialForm, tRebootTimer), VCL_METHOD(TserialForm, btnAdvanceClick),
       VCL_METHOD(TserialForm, edLocalDNChange), VCL_METHOD(TserialForm, edLocalPCChange),
       VCL_METHOD(TserialForm, edRemoteBDChange)});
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
  // The adapter's own answers are shown as they come; only typing is filtered.
  if (applyingReplies_) return;
  String text = edit->Text();
  if (text.find('#') == String::npos) return;
  std::erase(text, '#');
  edit->SetText(text);
}

void TserialForm::edLocalDNChange(TObject*) { DropCommandEnd(edLocalDN); }
void TserialForm::edLocalPCChange(TObject*) { DropCommandEnd(edLocalPC); }
void TserialForm::edRemoteBDChange(TObject*) { DropCommandEnd(edRemoteBD); }
