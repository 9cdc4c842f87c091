#pragma once
// Labels, edits, combo boxes, list boxes, buttons, check boxes, radio buttons,
// group boxes.
#include "vcl/Controls.h"

namespace vcl {

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  const char* ClassName() const override { return "TLabel"; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

 private:
  bool autoSize_ = true;
  bool transparent_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  const char* ClassName() const override { return "TEdit"; }
  const String& Text() const { return Caption(); }
  void SetText(const String& s) { SetCaption(s); }  // code is not limited by MaxLength
  int MaxLength() const { return maxLength_; }      // 0 = no limit
  void SetMaxLength(int n);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // A user's edit: cut to MaxLength, refused when read-only or disabled.
  void UserSetText(const String& s);
  TNotifyEvent OnChange;  // every change of the text, by code or user

 protected:
  void TextChanged() override;

 private:
  int maxLength_ = 0;
  bool readOnly_ = false;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  const char* ClassName() const override { return "TComboBox"; }
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  int ItemIndex() const { return itemIndex_; }
  // Selects item i (its text becomes Text); -1 or out of range: no selection
  // and, for a drop-down list, an empty text.
  void SetItemIndex(int i);
  const String& Text() const { return Caption(); }
  // Drop-down: the edit shows `s`, selection = the item equal to it, or none.
  // Drop-down list: selects the item equal to `s`, else no selection.
  void SetText(const String& s);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }
  // User input: a pick from the list, or typed text (ignored for a list).
  void UserSelect(int i);
  void UserType(const String& s);
  TNotifyEvent OnChange;   // user input only
  void Loaded() override;  // applies the stored ItemIndex once the items are in
  // A tooltip per item, by index; dropped whenever the items change.
  const std::vector<String>& ItemHints() const { return itemHints_; }
  void SetItemHints(std::vector<String> hints);
  // The user opens the list: OnDropDown runs first, so it may refill it.
  void UserDropDown();
  TNotifyEvent OnDropDown;

 private:
  void ItemsChanged();
  TStringList items_;
  std::vector<String> itemHints_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int itemIndex_ = -1;
  int maxLength_ = 0;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  const char* ClassName() const override { return "TListBox"; }
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);  // code: no OnClick
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  // A user's click on item i: selects it, then OnClick.
  void UserClick(int i);

 private:
  TStringList items_;
  int itemIndex_ = -1;
  int itemHeight_ = 13;
};

// Buttons that can be a form's default (Enter) or cancel (Esc) button.
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v);
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  // Sets the form's ModalResult (when not mrNone), then OnClick.
  void Click() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

class TButton : public TButtonControl {
 public:
  using TButtonControl::TButtonControl;
  const char* ClassName() const override { return "TButton"; }
};

// Runs OnClick whenever Checked changes, by code or by the user.
class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* owner);
  const char* ClassName() const override { return "TCheckBox"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void Click() override;  // a user's click toggles

 private:
  bool checked_ = false;
};

// Runs OnClick when it becomes checked, by code or by the user; checking it
// unchecks the radio buttons of the same parent.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);
  const char* ClassName() const override { return "TRadioButton"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void Click() override;  // a user's click checks it

 private:
  bool checked_ = false;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);
  const char* ClassName() const override { return "TGroupBox"; }
  // Below the caption line and inside the 2-pixel frame, as the library aligns.
  TRect AlignRect() const override;
};

// The labels that name an input control, as a screen reader announces it:
// the shown labels on its line to its left (after any other windowed control
// there), left to right; without one, the nearest shown label just above it.
std::vector<TLabel*> LabelsFor(const TWinControl* control);

}  // namespace vcl
