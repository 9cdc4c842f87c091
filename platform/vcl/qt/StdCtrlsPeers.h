#pragma once
// Peers of labels, edits, combo boxes, list boxes, buttons, check boxes,
// radio buttons and group boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "ControlPeer.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"

namespace vcl::qt {

class LabelPeer : public QLabel, public ControlPeer {
 public:
  LabelPeer(TLabel* label, QWidget* parent);
  QString ShownText() const override { return text(); }

 protected:
  void PushProp(Prop what) override;
  void PushBounds() override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Alignment, Prop::Caption}; }

 private:
  TLabel* label() const { return static_cast<TLabel*>(control()); }
};

class EditPeer : public QLineEdit, public ControlPeer {
 public:
  EditPeer(TEdit* edit, QWidget* parent);
  QString ShownText() const override { return text(); }

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override {
    return {Prop::MaxLength, Prop::ReadOnly, Prop::Caption};
  }

 private:
  TEdit* edit() const { return static_cast<TEdit*>(control()); }
  void PushText();
  void UserEdited(const QString& text);
};

class ComboBoxPeer : public QComboBox, public ControlPeer {
 public:
  ComboBoxPeer(TComboBox* combo, QWidget* parent);
  QString ShownText() const override { return currentText(); }
  int ShownState() const override { return currentIndex(); }

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Style, Prop::Items}; }
  void PushHint() override;  // the box's own and each item's
  void showPopup() override;
  // Qt builds the whole popup (list, frame, scrollers) to hand it a new
  // font, or to make the box editable; it is built when first opened instead.
  void changeEvent(QEvent* e) override;

 private:
  TComboBox* combo() const { return static_cast<TComboBox*>(control()); }
  void PushStyle();
  void PushItems();
  void PushSelection();  // item index, then the edit's text
  void PushMaxLength();  // to the edit field, when the box has one
  void UserPicked(int index);
  void UserTyped(const QString& text);
  bool popupFontDue_ = false;
  bool popupOpened_ = false;
};

class ListBoxPeer : public QListWidget, public ControlPeer {
 public:
  ListBoxPeer(TListBox* list, QWidget* parent);
  int ShownState() const override { return currentRow(); }

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Items}; }
  // Only the user's click and the user's keys select and click; the focus
  // arriving (Qt makes the first row current then) and code never do.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  TListBox* list() const { return static_cast<TListBox*>(control()); }
  // A row selected by none of those: a screen reader chose it, as a click would.
  void SelectedFromElsewhere();
  bool inInput_ = false;
  void PushItems();
  void PushIndex();
  void UserClicked(int row);
};

class ButtonPeer : public QPushButton, public ControlPeer {
 public:
  ButtonPeer(TButtonControl* button, QWidget* parent);
  QString ShownText() const override { return text(); }

 protected:
  void PushProp(Prop what) override;
  std::vector<Prop> OwnProps() const override { return {Prop::Caption, Prop::Default, Prop::Kind}; }

 private:
  void PushGlyph();
};

// Check box and radio button: a two-state button that shows its model's state.
template <class Button, class Model>
class CheckablePeer : public Button, public ControlPeer {
 public:
  CheckablePeer(Model* model, QWidget* parent);
  QString ShownText() const override { return this->text(); }
  int ShownState() const override { return this->isChecked() ? 1 : 0; }

 protected:
  // The whole control takes the click, as the library's does, not just the box and text.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
  void PushProp(Prop what) override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Caption, Prop::Checked}; }

 private:
  Model* model() const { return static_cast<Model*>(control()); }
};

using CheckBoxPeer = CheckablePeer<QCheckBox, TCheckBox>;
using RadioButtonPeer = CheckablePeer<QRadioButton, TRadioButton>;

class GroupBoxPeer : public QGroupBox, public ControlPeer {
 public:
  GroupBoxPeer(TGroupBox* box, QWidget* parent);
  QString ShownText() const override { return title(); }

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Caption}; }
  // Drawn as the library draws it: an etched frame whose top line runs
  // through the middle of the caption line, above the children, which the
  // model keeps below the caption line; the caption breaks the line.
  void paintEvent(QPaintEvent*) override;
};

// The stock icon a bitmap button of this kind shows; "save" for a custom glyph.
QIcon GlyphFor(TBitBtnKind kind, const String& glyph);

}  // namespace vcl::qt
