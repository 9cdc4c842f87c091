/*
 * Models a progress bar and a status bar with panels. The progress bar keeps its position inside
 * its range whenever either end moves. Panels report their changes to the bar that owns them,
 * which passes them on as one notice; when painting, the bar works out each panel's rectangle from
 * the widths before it and draws the text or calls OnDrawPanel.
 */
#include "vcl/ComCtrls.h"

#include <algorithm>

#include "vcl/Forms.h"

namespace vcl {

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {}

void TProgressBar::SetMin(int v) {
  if (v == min_) return;
  min_ = v;
  Changed(Prop::Range);
  // Pulls the position into the new range: at 50, a new maximum of 40 makes it 40.
  SetPosition(position_);
}

void TProgressBar::SetMax(int v) {
  if (v == max_) return;
  max_ = v;
  Changed(Prop::Range);
  SetPosition(position_);
}

void TProgressBar::SetPosition(int v) {
  // std::clamp needs its bounds in order. While the range is reversed, between setting one end and
  // the other, the value is taken as it is.
  if (max_ >= min_) v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed(Prop::Position);
}

void TStatusPanel::SetText(const String& s) {
  if (s == text_) return;
  text_ = s;
  bar_->PanelChanged();
}

void TStatusPanel::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  bar_->PanelChanged();
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
  if (s == style_) return;
  style_ = s;
  bar_->PanelChanged();
}

int TStatusPanel::Index() const {
  for (int i = 0; i < bar_->PanelCount(); ++i)
    if (bar_->Panels(i) == this) return i;
  return -1;
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 0, 19);
  SetAlign(TAlign::alBottom);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel* TStatusBar::AddPanel() {
  // The bar owns the panel; held by pointer, it keeps its address when the vector grows.
  panels_.push_back(std::make_unique<TStatusPanel>(this));
  PanelChanged();
  return panels_.back().get();
}

void TStatusBar::SetSimplePanel(bool v) {
  if (v == simplePanel_) return;
  simplePanel_ = v;
  PanelChanged();
}

TRect TStatusBar::PanelRect(int i) const {
  if (i < 0 || i >= PanelCount()) throw EListError(Format("List index out of bounds (%d)", i));
  TRect client = ClientRect();
  int left = 0;
  for (int k = 0; k < i; ++k) left += panels_[static_cast<std::size_t>(k)]->Width();
  // The last panel takes all the remaining width: with widths 50 and 80 in a client 200 wide,
  // panel 1 spans 50 to 200. A bar too narrow for its panels gives an empty rectangle, not a
  // negative one.
  int right =
      i == PanelCount() - 1 ? client.Right : left + panels_[static_cast<std::size_t>(i)]->Width();
  return {left, client.Top, std::max(left, right), client.Bottom};
}

namespace {
constexpr int kPanelGap = 2, kBarTopBorder = 2, kPanelEdge = 1;
}  // namespace

TRect TStatusBar::PanelEdgeRect(int i) const {
  TRect r = PanelRect(i);
  // Panel 1 of that example starts at 52, after the gap; panel 0 has no gap before it.
  if (i > 0) r.Left = std::min(r.Left + kPanelGap, r.Right);
  r.Top = std::min(r.Top + kBarTopBorder, r.Bottom);
  return r;
}

TRect TStatusBar::PanelDrawRect(int i) const {
  TRect r = PanelEdgeRect(i);
  // Taking an edge off both sides would turn a smaller rectangle inside out.
  if (r.Width() < 2 * kPanelEdge || r.Height() < 2 * kPanelEdge)
    return {r.Left, r.Top, r.Left, r.Top};
  return {r.Left + kPanelEdge, r.Top + kPanelEdge, r.Right - kPanelEdge, r.Bottom - kPanelEdge};
}

void TStatusBar::Paint() {
  // OnDrawPanel may change panel styles; look at each panel as it comes.
  for (int i = 0; i < PanelCount(); ++i) {
    TStatusPanel* panel = Panels(i);
    TRect r = PanelDrawRect(i);
    // Set again for each panel, since an OnDrawPanel handler may have changed the canvas.
    canvas_.Font = Font();
    canvas_.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
    if (panel->Style() == TStatusPanelStyle::psOwnerDraw) {
      if (OnDrawPanel) OnDrawPanel(this, panel, r);
    } else {
      canvas_.FillRect(r);
      TRect text = r;
      text.Left += 2;  // the bar's own text margin
      canvas_.DrawText(panel->Text(), text, DT_SINGLELINE | DT_VCENTER);
    }
  }
}

void TStatusBar::PanelChanged() { Changed(Prop::Panels); }

}  // namespace vcl
