#include "Atrelle/Unit3.h"

#include "Atrelle/Unit1.h"
#include "protocol/AtLanguage.h"

namespace atrelle_forms {
extern const char Unit3[];
}

using namespace vcl;

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* owner) : TForm(owner) {
  LoadStoredForm(*this, atrelle_forms::Unit3, {TFORM3_CONTROLS(VCL_CONTROL_FIELD)},
                 {VCL_METHOD(TForm3, FormActivate), VCL_METHOD(TForm3, btnOKClick),
                  VCL_METHOD(TForm3, btnCloseClick)});
}

TForm3::~TForm3() { DestroyComponents(); }

void TForm3::FormActivate(TObject*) { LoadUartChoices(); }

void TForm3::LoadUartChoices() {
  const std::int32_t rate = protocol::Number(serialForm->hUR->Text());
  for (int i = 0; i < cbUR->Items().Count(); ++i) {
    if (protocol::Number(cbUR->Items()[i]) == rate) {
      cbUR->SetItemIndex(i);
      shownUartIndex.baud = i;
      break;
    }
  }
  cbUS->SetItemIndex(protocol::Number(serialForm->hUS->Text()));
  shownUartIndex.stopBits = cbUS->ItemIndex();
  cbUP->SetItemIndex(protocol::Number(serialForm->hUP->Text()));
  shownUartIndex.parity = cbUP->ItemIndex();
}

void TForm3::btnOKClick(TObject*) {
  // No selection fails here with the list's index error, before anything changes.
  serialForm->hUR->SetText(cbUR->Items()[cbUR->ItemIndex()]);
  serialForm->hUS->SetText(IntToStr(cbUS->ItemIndex()));
  serialForm->hUP->SetText(IntToStr(cbUP->ItemIndex()));
  const bool unchanged = cbUR->ItemIndex() == shownUartIndex.baud &&
                         cbUS->ItemIndex() == shownUartIndex.stopBits &&
                         cbUP->ItemIndex() == shownUartIndex.parity;
  if (!unchanged) {
    // From now on the program is left only through SET and then CLOSE, so
    // the new UART values reach the adapter and it restarts with them.
    serialForm->btnClose->SetEnabled(false);
    serialForm->SetBorderIcons(BorderIcons() & ~biSystemMenu);
  }
  Close();
}

void TForm3::btnCloseClick(TObject*) { Close(); }
