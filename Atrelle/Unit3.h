#pragma once
// The dialog for the adapter's own UART: baud rate, stop bits, parity. It
// edits the main window's hidden fields; the next SET sends them.
#include "vcl/vcl.h"

// Entry indexes the dialog selected when it was last activated.
struct TUartIndex {
  int baud = 0, stopBits = 0, parity = 0;
};

// The controls of the stored form (Unit3.dfm), each as X(class, name): the
// members below and the field list the loader binds are made from this list.
#define TFORM3_CONTROLS(X) \
  X(TLabel, Label1)        \
  X(TLabel, Label2)        \
  X(TLabel, Label3)        \
  X(TComboBox, cbUR)       \
  X(TComboBox, cbUS)       \
  X(TComboBox, cbUP)       \
  X(TBitBtn, btnOK)        \
  X(TBitBtn, btnClose)

class TForm3 : public vcl::TForm {
 public:
  explicit TForm3(vcl::TComponent* owner);
  ~TForm3() override;
  const char* ClassName() const override { return "TForm3"; }

  TFORM3_CONTROLS(VCL_CONTROL_MEMBER)

  void FormActivate(vcl::TObject* Sender);
  void btnOKClick(vcl::TObject* Sender);
  void btnCloseClick(vcl::TObject* Sender);

  void LoadUartChoices();
  TUartIndex shownUartIndex;
};

extern TForm3* Form3;
