/*
 * Gives a bitmap button its ready-made roles. Choosing a kind sets the caption, the default and
 * cancel roles and the modal result from one table, and changes of kind or glyph are announced to
 * the widget set. A click on a bkClose button closes the parent form instead of taking the
 * ordinary button path.
 */
#include "vcl/Buttons.h"

#include "vcl/Forms.h"

namespace vcl {

namespace {
struct KindTraits {
  const char* caption;
  TModalResult result;
};

KindTraits Traits(TBitBtnKind k) {
  switch (k) {
    case TBitBtnKind::bkCustom:
      return {nullptr, mrNone};
    case TBitBtnKind::bkOK:
      return {"OK", mrOk};
    case TBitBtnKind::bkCancel:
      return {"Cancel", mrCancel};
    case TBitBtnKind::bkHelp:
      return {"&Help", mrNone};
    case TBitBtnKind::bkYes:
      return {"&Yes", mrYes};
    case TBitBtnKind::bkNo:
      return {"&No", mrNo};
    case TBitBtnKind::bkClose:
      return {"&Close", mrNone};
    case TBitBtnKind::bkAbort:
      return {"Abort", mrAbort};
    case TBitBtnKind::bkRetry:
      return {"&Retry", mrRetry};
    case TBitBtnKind::bkIgnore:
      return {"&Ignore", mrIgnore};
    case TBitBtnKind::bkAll:
      return {"&All", mrNone};
  }
  return {nullptr, mrNone};
}
}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetKind(TBitBtnKind k) {
  if (k == kind_) return;
  kind_ = k;
  Changed(Prop::Kind);
  // A custom button keeps the caption, roles and modal result the previous kind left.
  if (k == TBitBtnKind::bkCustom) return;
  SetDefault(k == TBitBtnKind::bkOK || k == TBitBtnKind::bkYes);
  SetCancel(k == TBitBtnKind::bkCancel || k == TBitBtnKind::bkNo);
  KindTraits t = Traits(k);
  // A stored caption wins over the kind's own.
  if (t.caption && (!Loading() || Caption().empty())) SetCaption(t.caption);
  // Also clears an older result: going from bkOK to bkHelp turns mrOk into mrNone.
  SetModalResult(t.result);
}

void TBitBtn::SetGlyph(const String& g) {
  if (g == glyph_) return;
  glyph_ = g;
  // Reported as Kind because the icon is chosen from kind and glyph together.
  Changed(Prop::Kind);
}

void TBitBtn::Click() {
  if (kind_ == TBitBtnKind::bkClose) {
    if (TCustomForm* form = ParentForm()) {
      DeliverOrRun([form] { form->Close(); });
      return;
    }
  }
  TButton::Click();
}

}  // namespace vcl
