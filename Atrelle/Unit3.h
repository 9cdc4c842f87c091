#pragma once
// The dialog for the adapter's own UART: baud rate, stop bits, parity. It
// edits the main window's hidden fields; the next SET sends them.
#include "vcl/vcl.h"

// Entry indexes the dialog selected when it was last activated.
struct TUartIndex {
  int baud = 0, stopBits = 0, parity = 0;
};

class TForm3 : public vcl::TForm {
 public:
  explicit TForm3(vcl::TComponent* owner);
  ~TForm3() override;
  const char* ClassName() const override { return "TForm3"; }

  vcl::TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  vcl::TComboBox *cbUR = nullptr, *cbUS = nullptr, *cbUP = nullptr;
  vcl::TBitBtn *btnOK = nullptr, *btnClose = nullptr;

  void FormActivate(vcl::TObject* Sender);
  void btnOKClick(vcl::TObject* Sender);
  void btnCloseClick(vcl::TObject* Sender);

  void LoadUartChoices();
  TUartIndex shownUartIndex;
};

extern TForm3* Form3;
