#pragma once
// Visual controls: bounds, visibility, enabling, captions, fonts, alignment.
// The model owns every value; a setter stores it, then tells the peer.
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// What changed, so that a peer can mirror just that.
enum class Prop {
  Bounds,
  Visible,
  Enabled,
  Caption,
  Text,
  Color,
  Font,
  Checked,
  Items,
  ItemIndex,
  ReadOnly,
  MaxLength,
  Position,
  Range,
  Shape,
  Panels,
  BorderIcons,
  BorderStyle,
  Constraints,
  Default,
  Cancel,
  Kind,
  Style,
  Alignment,
  Parent,
  Repaint,
  TabStop,
  TabOrder,
  Hint,
  BalloonTip,
  AccessibleName
  // Shape: a shape's type, brush or pen. Kind: a bit button's kind or glyph.
  // Panels: any status panel, or SimplePanel. Repaint: anything else drawn.
  // Hint: the tooltip, or a combo box's item tooltips. BalloonTip: one
  // shown now; a peer made later does not show it again.
};

// Input events a peer delivers back into the model.
enum class TShiftState { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  TCustomForm* ParentForm() const;  // the form this control lies on, or null

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  virtual void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  virtual void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and every parent up to the form.
  bool Showing() const;
  // Some of it lies inside the client area of every parent up to the form:
  // a control placed beyond its parent's edge is never seen.
  bool InsideParents() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  const String& Caption() const { return caption_; }
  void SetCaption(const String& s);

  // The tooltip, plain text (lines split at '\n'); empty for none.
  const String& Hint() const { return hint_; }
  void SetHint(const String& s);
  // Pops up a tip at the control for a moment, as an edit's balloon tip
  // says why a keystroke was refused; the last one stays readable here.
  void ShowBalloonTip(const String& text);
  const String& BalloonTip() const { return balloonTip_; }

  // What a screen reader calls a control that no label names (a lamp, a
  // list of its own); empty: its label's text, or its own caption.
  const String& AccessibleName() const { return accessibleName_; }
  void SetAccessibleName(const String& s);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);

  TNotifyEvent OnClick;
  // Runs OnClick through the application's exception box, as a user click does.
  virtual void Click();

  // The peer's handle; null when headless.
  void* Peer() const { return peer_; }
  void SetPeer(void* peer) { peer_ = peer; }

 protected:
  void Changed(Prop what);  // pushes to the peer if there is one
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  virtual void TextChanged() {}  // Caption changed (edits run OnChange)

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentFont_ = true;
  bool parentColor_ = false;
  String caption_;
  String balloonTip_;
  String accessibleName_;
  String hint_;
  TAlign align_ = TAlign::alNone;
  TColor color_ = clBtnFace;
  TFont font_;
  void* peer_ = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(i); }
  void SetBounds(int left, int top, int width, int height) override;
  // Lays out visible aligned children: alTop, alBottom, alLeft, alRight, then
  // alClient in the space left. Within one alignment children go by their
  // current position (top first, bottom-most first, ...); on a tie the child
  // that just changed comes first, then child order, as the library does.
  // Not while loading.
  void AlignControls();
  // The area aligned children share; a group box keeps its caption and frame.
  virtual TRect AlignRect() const { return ClientRect(); }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Place among the parent's windowed children when Tab walks them. A control
  // set into a parent comes last; setting a place moves the siblings up or
  // down, as the library does (while loading, the stored places are kept and
  // sorted, ties in child order).
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int v);
  // The windowed children in tab order.
  std::vector<TWinControl*> TabChildren() const;
  // Tab's walk: the children in tab order, each followed by its own walk.
  std::vector<TWinControl*> TabList() const;
  bool CanFocus() const;  // showing and enabled up to the form
  void SetFocus();

 protected:
  void ParentFontChanged() override;
  void ParentColorChanged() override;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  bool tabStop_ = false;
  int tabOrder_ = 0;
  bool aligning_ = false;
  TControl* alignFirst_ = nullptr;  // the child whose change asked: wins ties
  void RealignFor(TControl* child);
};

struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // 0 = no limit
  bool operator==(const TSizeConstraints&) const = default;
};

}  // namespace vcl
