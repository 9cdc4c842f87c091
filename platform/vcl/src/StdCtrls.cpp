/*
 * Holds the state and rules of labels, edits, combo boxes, list boxes and buttons. Setters store a
 * value and report it through Changed, while the User methods check Enabled and the limits before
 * passing through DeliverOrRun to setters and handlers. During loading a combo box stores index
 * and text unchecked, and Loaded reconciles them afterwards. LabelsFor works out from positions
 * alone which labels name a control.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <climits>

#include "vcl/Forms.h"

namespace vcl {

namespace {
// What a box with this MaxLength (0: none) keeps of typed text.
String CutToMaxLength(const String& s, int maxLength) {
  // A limit of 5 turns abcdefg into abcde.
  return maxLength > 0 && static_cast<int>(s.size()) > maxLength ? s.substr(0, maxLength) : s;
}
}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner) { SetParentColor(true); }

void TLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  Changed(Prop::Repaint);
}

void TLabel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Changed(Prop::Alignment);
}

void TLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed(Prop::Repaint);
}

// ---- TEdit ----

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
}

// Text already in the box is not cut; the limit applies in UserSetText.
void TEdit::SetMaxLength(int n) {
  if (n == maxLength_) return;
  maxLength_ = n;
  Changed(Prop::MaxLength);
}

void TEdit::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  Changed(Prop::ReadOnly);
}

void TEdit::UserSetText(const String& s) {
  if (readOnly_ || !Enabled()) return;
  String cut = CutToMaxLength(s, maxLength_);
  // The lambda captures cut by reference, so this relies on DeliverOrRun running it before
  // returning; the combo box does the same.
  DeliverOrRun([&] { SetText(cut); });
}

void TEdit::TextChanged() {
  if (OnChange && !Loading()) OnChange(this);
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  items_.OnChange = [this] { ItemsChanged(); };
}

void TComboBox::SetStyle(TComboBoxStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed(Prop::Style);
  // A csDropDownList box shows only a chosen item, so free text left from another style is
  // replaced or cleared.
  if (style_ == TComboBoxStyle::csDropDownList && !Loading())
    SetCaption(itemIndex_ >= 0 ? items_[itemIndex_] : String());
}

// In a csDropDown box with three items, 7 drops the selection but keeps the text, while -1 clears
// both.
void TComboBox::SetItemIndex(int i) {
  if (Loading()) {
    itemIndex_ = i;  // the items may come later; Loaded applies it
    return;
  }
  // As the system's combo box: -1 clears the selection and the edit; another
  // index outside the list clears the selection only (a list's text follows it).
  bool clearEdit = i == -1 || style_ == TComboBoxStyle::csDropDownList;
  // clearEdit has to be worked out before this line, which makes 7 and -1 look alike.
  if (i < 0 || i >= items_.Count()) i = -1;
  bool changed = i != itemIndex_;
  itemIndex_ = i;
  if (i >= 0)
    SetCaption(items_[i]);
  else if (clearEdit)
    SetCaption(String());
  if (changed) Changed(Prop::ItemIndex);
}

// A csDropDownList box takes only text found in its list; other text clears it. The other styles
// keep the text and let the selection follow a matching item, or none.
void TComboBox::SetText(const String& s) {
  if (Loading()) {
    SetCaption(s);
    return;
  }
  int i = items_.IndexOf(s);
  if (style_ == TComboBoxStyle::csDropDownList) {
    SetItemIndex(i);
    return;
  }
  SetCaption(s);
  if (i != itemIndex_) {
    itemIndex_ = i;
    Changed(Prop::ItemIndex);
  }
}

// OnChange runs even when the same item is picked again; SetItemIndex called from code does not
// run it.
void TComboBox::UserSelect(int i) {
  if (!Enabled() || i < 0 || i >= items_.Count()) return;
  DeliverOrRun([&] {
    SetItemIndex(i);
    if (OnChange) OnChange(this);
  });
}

void TComboBox::UserType(const String& s) {
  if (!Enabled() || style_ == TComboBoxStyle::csDropDownList) return;
  String cut = CutToMaxLength(s, maxLength_);
  DeliverOrRun([&] {
    SetText(cut);
    if (OnChange) OnChange(this);
  });
}

void TComboBox::Loaded() {
  TWinControl::Loaded();
  int stored = itemIndex_;
  // Reset so that SetItemIndex sees a change and reports it. A stored index wins over a stored
  // text.
  itemIndex_ = -1;
  if (stored >= 0)
    SetItemIndex(stored);
  else if (!Caption().empty())  // an empty text selects no empty item
    SetText(Caption());
}

void TComboBox::SetItemHints(std::vector<String> hints) {
  if (hints == itemHints_) return;
  itemHints_ = std::move(hints);
  Changed(Prop::Hint);
}

void TComboBox::UserDropDown() {
  if (!Enabled() || !OnDropDown) return;
  DeliverOrRun([&] { OnDropDown(this); });
}

void TComboBox::ItemsChanged() {
  // A changed list drops the hints, so set the items first and the hints after.
  if (!itemHints_.empty()) {
    itemHints_.clear();
    Changed(Prop::Hint);
  }
  Changed(Prop::Items);
  if (Loading()) return;
  // The index keeps its number, not its item: with index 2, cutting the list to two items gives
  // -1, but inserting above moves the selection to another item.
  if (itemIndex_ >= items_.Count()) {
    itemIndex_ = -1;
    Changed(Prop::ItemIndex);
  }
  if (style_ == TComboBoxStyle::csDropDownList)
    SetCaption(itemIndex_ >= 0 ? items_[itemIndex_] : String());
}

// ---- TListBox ----

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
  items_.OnChange = [this] {
    Changed(Prop::Items);
    if (itemIndex_ >= items_.Count()) {
      itemIndex_ = -1;
      Changed(Prop::ItemIndex);
    }
  };
}

// Checked at once, even while loading, so the items must be set before the index.
void TListBox::SetItemIndex(int i) {
  if (i < 0 || i >= items_.Count()) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  Changed(Prop::ItemIndex);
}

void TListBox::SetItemHeight(int h) {
  if (h == itemHeight_) return;
  itemHeight_ = h;
  Changed(Prop::Repaint);
}

void TListBox::UserClick(int i) {
  if (!Enabled() || i < 0 || i >= items_.Count()) return;
  DeliverOrRun([&] {
    SetItemIndex(i);
    if (OnClick) OnClick(this);
  });
}

// ---- buttons ----

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButtonControl::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Changed(Prop::Default);
}

void TButtonControl::SetCancel(bool v) {
  if (v == cancel_) return;
  cancel_ = v;
  Changed(Prop::Cancel);
}

void TButtonControl::Click() {
  // The modal result is set before OnClick, so the handler can still replace it.
  DeliverOrRun([this] {
    if (modalResult_ != 0)
      if (TCustomForm* form = ParentForm(); form && form->Modal())
        form->SetModalResult(modalResult_);
    if (OnClick) OnClick(this);
  });
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetParentColor(true); }

void TCheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed(Prop::Checked);
  // The base version is named because a plain Click would be this class's own, which toggles the
  // box again.
  TControl::Click();
}

void TCheckBox::Click() {
  DeliverOrRun([this] { SetChecked(!checked_); });
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetParentColor(true); }

// Unchecking only stores and reports. Checking also unchecks the radio buttons with the same
// direct parent, so separate groups need separate parents.
void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed(Prop::Checked);
  if (!v) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
      if (other && other != this && other->checked_) {
        other->checked_ = false;  // siblings are unchecked without their handlers
        other->Changed(Prop::Checked);
      }
    }
  }
  TControl::Click();
}

void TRadioButton::Click() {
  // Clicking a button already checked does nothing, as SetChecked returns early.
  DeliverOrRun([this] { SetChecked(true); });
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { SetParentColor(true); }

TRect TGroupBox::AlignRect() const {
  // The caption's line height (about 1.25 times the font's pixel height),
  // then the frame.
  int px = Font().Height < 0 ? -Font().Height : Font().Height;
  // Rounds up: 13 pixels give (65 + 3) / 4 = 17, so the area starts 19 below the client top.
  int captionLine = (px * 5 + 3) / 4;
  TRect r = ClientRect();
  return {r.Left + 2, r.Top + captionLine + 2, r.Right - 2, r.Bottom - 2};
}

// ---- labels that name a control ----

std::vector<TLabel*> LabelsFor(const TWinControl* control) {
  // Labels beside the control come back from left to right; one above it is used only when there
  // are none.
  const TWinControl* parent = control->Parent();
  if (!parent) return {};
  const TRect c = control->BoundsRect();
  // Edges that merely touch do not count: for a control from 20 to 40, a label starting at 40 is
  // not on its line.
  auto onLine = [&c](const TRect& r) { return r.Top < c.Bottom && r.Bottom > c.Top; };
  // A control between a label and this one takes that label for itself.
  int after = INT_MIN;
  // Finds the right edge of the nearest control on the left. If that is 120, a label starting at
  // 100 is refused and one at 130 is accepted.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    const TControl* w = parent->Controls(i);
    if (w == control || !w->Visible() || !dynamic_cast<const TWinControl*>(w)) continue;
    const TRect r = w->BoundsRect();
    if (onLine(r) && r.Right <= c.Left) after = std::max(after, r.Right);
  }
  std::vector<TLabel*> left;
  TLabel* above = nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* label = dynamic_cast<TLabel*>(parent->Controls(i));
    if (!label || !label->Visible() || label->Caption().empty()) continue;
    const TRect r = label->BoundsRect();
    if (onLine(r) && r.Left < c.Left && r.Left >= after) {
      left.push_back(label);
    } else if (r.Bottom <= c.Top && c.Top - r.Bottom <= std::max(8, control->Height()) &&
               r.Left < c.Right && r.Right > c.Left && (!above || r.Top > above->Top())) {
      // The gap may be up to the control's height, or 8 if that is more: with top 50 and height
      // 21, a label ending at 29 passes and one ending at 28 does not. Of several, the one with
      // the lowest top edge on screen wins.
      above = label;
    }
  }
  // Stable, so labels with equal left edges keep their order in the parent.
  std::stable_sort(left.begin(), left.end(),
                   [](const TLabel* a, const TLabel* b) { return a->Left() < b->Left(); });
  if (left.empty() && above) left.push_back(above);
  return left;
}

}  // namespace vcl
