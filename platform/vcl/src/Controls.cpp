/*
 * Holds the state shared by controls and keeps the tree of parents consistent. Setters store a
 * value and announce it through Changed, which reaches the widget set if there is one; without it
 * the model works alone. Font and colour flow down to children that follow their parent, while a
 * change of size, visibility or alignment makes the parent lay out its aligned children again.
 * Parent links are separate from ownership: a parent does not delete its children.
 */
#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/WidgetSet.h"

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // The derived parts of the control are already destroyed here, so DestroyPeer can treat it only
  // as a plain TControl.
  if (peer_ && Application && Application->widgetSet()) Application->widgetSet()->DestroyPeer(this);
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TControl::Changed(Prop what) {
  if (Application && Application->widgetSet()) Application->widgetSet()->Changed(this, what);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw Exception("A control cannot be its own parent");
  TWinControl* old = parent_;
  if (old) {
    auto& list = old->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_) {
    // A windowed control joins the end of its new parent's tab order, as the
    // library appends it; a stored TabOrder then puts it in its place.
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
      // Counted before this control is added: with three windowed siblings it gets order 3.
      int count = 0;
      for (TControl* c : parent_->controls_)
        if (dynamic_cast<TWinControl*>(c)) ++count;
      self->tabOrder_ = count;
    }
    parent_->controls_.push_back(this);
  }
  // Announced before the inherited font and colour and before alignment, so those notices come
  // when the widget set has already been told of the new parent.
  Changed(Prop::Parent);
  if (parent_) {
    if (parentFont_) ParentFontChanged();
    if (parentColor_) ParentColorChanged();
  }
  if (align_ != TAlign::alNone) {
    // The old parent closes the gap this control leaves; the new one makes room.
    if (old) old->AlignControls();
    if (parent_) parent_->RealignFor(this);
  }
}

TCustomForm* TControl::ParentForm() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (auto* form = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(form);
  return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(Prop::Bounds);
  // Only a new size calls for a new layout; moving an aligned control does not. Calls made from
  // within AlignControls end in RealignFor, which returns while aligning_ is set.
  if (resized && parent_ && align_ != TAlign::alNone) parent_->RealignFor(this);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(Prop::Visible);
  if (parent_ && align_ != TAlign::alNone) parent_->RealignFor(this);
}

bool TControl::Showing() const {
  if (!visible_) return false;
  if (parent_) return parent_->Showing();
  // The top of the chain must be a form: a visible control without a parent is not showing.
  return dynamic_cast<const TCustomForm*>(this) != nullptr;
}

// Clips the control's rectangle by each ancestor's client area in turn and fails once nothing is
// left; a partly covered control still counts as inside.
bool TControl::InsideParents() const {
  TRect r = BoundsRect();  // in the parent's client coordinates
  for (const TWinControl* p = parent_; p; p = p->parent_) {
    const TRect client = p->ClientRect();
    r = {std::max(r.Left, client.Left), std::max(r.Top, client.Top),
         std::min(r.Right, client.Right), std::min(r.Bottom, client.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return false;
    // Moves the clipped part into the next parent's coordinates: 10 to 60 in a panel 40 wide is
    // cut to 10 to 40, and with the panel at Left 100 becomes 110 to 140.
    r = {r.Left + p->Left(), r.Top + p->Top(), r.Right + p->Left(), r.Bottom + p->Top()};
  }
  return true;
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(Prop::Enabled);
}

void TControl::SetCaption(const String& s) {
  if (s == caption_) return;
  caption_ = s;
  Changed(Prop::Caption);
  TextChanged();
}

void TControl::SetHint(const String& s) {
  if (s == hint_) return;
  hint_ = s;
  Changed(Prop::Hint);
}

void TControl::SetAccessibleName(const String& s) {
  if (s == accessibleName_) return;
  accessibleName_ = s;
  Changed(Prop::AccessibleName);
}

void TControl::ShowBalloonTip(const String& text) {
  // No test for equal text, so the same tip can be shown again.
  balloonTip_ = text;
  Changed(Prop::BalloonTip);
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->RealignFor(this);
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;  // as the library: the same colour keeps ParentColor
  color_ = c;
  parentColor_ = false;
  Changed(Prop::Color);
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (TControl* child : w->controls_) child->ParentColorChanged();
}

void TControl::SetFont(const TFont& f) {
  // Cleared even when the font is equal, unlike SetColor, so setting the same font still detaches
  // the control from its parent's.
  parentFont_ = false;
  if (!(f == font_)) {
    font_ = f;
    Changed(Prop::Font);
  }
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (TControl* child : w->controls_) child->ParentFontChanged();
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) ParentFontChanged();
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v) ParentColorChanged();
}

void TControl::ParentFontChanged() {
  // An equal font stops here, which spares the widget set a needless notice.
  if (!parentFont_ || !parent_ || parent_->font_ == font_) return;
  font_ = parent_->font_;
  Changed(Prop::Font);
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_ || parent_->color_ == color_) return;
  color_ = parent_->color_;
  Changed(Prop::Color);
}

void TControl::Click() {
  DeliverOrRun([this] {
    if (OnClick) OnClick(this);
  });
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children are freed by their owner; they only forget this parent.
  for (TControl* c : controls_) c->parent_ = nullptr;
  // The base destructor, which runs next, takes this control out of its own parent's list.
  controls_.clear();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) AlignControls();
}

void TWinControl::RealignFor(TControl* child) {
  if (aligning_) return;
  // Breaks ties in the layout: of two alTop controls with the same Top, the one that just changed
  // goes nearer the edge.
  alignFirst_ = child;
  AlignControls();
  alignFirst_ = nullptr;
}

void TWinControl::AlignControls() {
  // While a form loads, the stored bounds stay as they are.
  if (aligning_ || Loading()) return;
  aligning_ = true;
  // Clears the flag on every way out, an exception included; otherwise this parent would never
  // align again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{aligning_};

  // The space still free, which the passes share and shrink. In 200 by 100, an alTop child 20 high
  // takes the top strip, an alLeft child 50 wide gets 50 by 80 below it, and alClient gets the
  // remaining 150 by 80.
  TRect r = AlignRect();
  auto pass = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Visible() && c->Align() == align) list.push_back(c);
    // Sort key: smaller goes first (nearer the edge it docks to).
    auto key = [align](const TControl* c) {
      switch (align) {
        case TAlign::alTop:
          return c->Top();
        case TAlign::alBottom:
          // Negated so that the lowest bottom edge comes first: edges at 100 and 80 give -100 and
          // -80.
          return -(c->Top() + c->Height());
        case TAlign::alLeft:
          return c->Left();
        case TAlign::alRight:
          return -(c->Left() + c->Width());
        default:
          return 0;
      }
    };
    TControl* first = alignFirst_;
    std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
      int ka = key(a), kb = key(b);
      if (ka != kb) return ka < kb;
      return a == first && b != first;
    });
    for (TControl* c : list) {
      // Children that overfill the parent leave a negative rest, which must not become a size.
      int w = std::max(0, r.Width()), h = std::max(0, r.Height());
      switch (align) {
        case TAlign::alTop:
          c->SetBounds(r.Left, r.Top, w, c->Height());
          // Reads the height after SetBounds, so the space taken matches what the child really
          // has.
          r.Top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
          r.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), h);
          r.Left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
          r.Right -= c->Width();
          break;
        case TAlign::alClient:
          // The free space is not reduced, so several alClient children get the same rectangle.
          c->SetBounds(r.Left, r.Top, w, h);
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  for (TAlign a :
       {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient})
    pass(a);
}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  Changed(Prop::TabStop);
}

void TWinControl::SetTabOrder(int v) {
  if (v == tabOrder_) return;
  TWinControl* parent = Parent();
  if (!parent || Loading()) {
    tabOrder_ = v;  // a stored form gives every place; the order is sorted by them
    Changed(Prop::TabOrder);
    return;
  }
  // As the library: the control takes place v among its siblings, which close up around it.
  std::vector<TWinControl*> order = parent->TabChildren();
  order.erase(std::remove(order.begin(), order.end(), this), order.end());
  // A place beyond either end becomes the first or last. Moving C of A, B, C to 0 gives C, A, B,
  // renumbered 0, 1, 2; place 9 would put it last.
  const auto at = static_cast<std::ptrdiff_t>(std::clamp<size_t>(std::max(v, 0), 0, order.size()));
  order.insert(order.begin() + at, this);
  for (size_t i = 0; i < order.size(); ++i) order[i]->tabOrder_ = static_cast<int>(i);
  Changed(Prop::TabOrder);
}

// Siblings with equal orders keep the sequence in which they joined the parent, because the sort
// is stable.
std::vector<TWinControl*> TWinControl::TabChildren() const {
  std::vector<TWinControl*> children;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
  std::stable_sort(
      children.begin(), children.end(),
      [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return children;
}

// Depth first: each control is followed by everything inside it before its next sibling comes.
std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TWinControl* w : TabChildren()) {
    list.push_back(w);
    std::vector<TWinControl*> inner = w->TabList();
    list.insert(list.end(), inner.begin(), inner.end());
  }
  return list;
}

bool TWinControl::CanFocus() const {
  if (!Showing()) return false;
  // One disabled ancestor is enough to refuse the focus, though the control itself is enabled.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  // Does nothing for a control outside a form or for the form itself.
  if (TCustomForm* form = ParentForm(); form && form != this) form->SetActiveControl(this);
}

void TWinControl::ParentFontChanged() {
  TControl::ParentFontChanged();
  // Goes on even if this control keeps its own font; each child compares with its direct parent
  // and decides for itself.
  for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::ParentColorChanged() {
  TControl::ParentColorChanged();
  for (TControl* c : controls_) c->ParentColorChanged();
}

}  // namespace vcl
