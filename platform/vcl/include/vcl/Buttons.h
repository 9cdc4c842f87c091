#pragma once
// Bitmap buttons with their standard kinds.
#include "vcl/StdCtrls.h"

namespace vcl {

enum class TBitBtnKind {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};

// The kind gives the glyph and, as the library does, the modal result; OK
// makes the default button, Cancel and No cancel buttons.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner);
  const char* ClassName() const override { return "TBitBtn"; }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind k);
  // A stock glyph name for custom buttons ("save"); empty for the kind's own.
  const String& Glyph() const { return glyph_; }
  void SetGlyph(const String& g);
  // bkClose closes the parent form instead of running OnClick, as the library does.
  void Click() override;

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  String glyph_;
};

}  // namespace vcl
