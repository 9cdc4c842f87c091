#include "StdCtrlsPeers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>

#include "QtText.h"
#include "textcodec/textcodec.h"

namespace vcl::qt {

namespace {

// The user may type up to the model's limit; code is not limited, and a
// widget would cut a longer text it is given, so the limit stretches to it.
int LengthLimit(int maxLength, const String& text) {
  if (maxLength <= 0) return 32767;
  return std::max(maxLength, static_cast<int>(text.size()));
}

// Texts are bytes, shown as Latin-1: a typed character beyond it has no byte
// and would reach the model as "?", so the edit refuses it, typed or pasted,
// and says why at the edit, as the command-line tool says it.
class LatinOneValidator : public QValidator {
 public:
  explicit LatinOneValidator(QWidget* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    std::string bytes, why;
    if (textcodec::Utf8ToLatin1(input.toStdString(), bytes, why)) return Acceptable;
    QString text = QString::fromStdString(why);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    // The character itself too, as the user sees it.
    for (const char32_t code : input.toUcs4()) {
      if (code > 0xFF) {
        text += " (" + QString::fromUcs4(&code, 1) + ")";
        break;
      }
    }
    ShowBalloonTip(edit_, text + QStringLiteral(": it was not taken."));
    return Invalid;
  }

 private:
  QWidget* edit_;
};

}  // namespace

// --- label -------------------------------------------------------------------

LabelPeer::LabelPeer(TLabel* label, QWidget* parent) : QLabel(parent), ControlPeer(label, this) {
  setTextFormat(Qt::PlainText);
}

void LabelPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
      setText(ToQString(label()->Caption()));
      if (label()->AutoSize()) PushBounds();
      break;
    case Prop::Alignment: {
      Qt::Alignment a = Qt::AlignTop;
      switch (label()->Alignment()) {
        case TAlignment::taLeftJustify:
          a |= Qt::AlignLeft;
          break;
        case TAlignment::taRightJustify:
          a |= Qt::AlignRight;
          break;
        case TAlignment::taCenter:
          a |= Qt::AlignHCenter;
          break;
      }
      setAlignment(a);
      break;
    }
    case Prop::Repaint:  // transparency and auto size come as repaints
      PushColor();
      PushBounds();
      update();
      break;
    case Prop::Font:
      ControlPeer::PushProp(what);
      if (label()->AutoSize()) PushBounds();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void LabelPeer::PushBounds() {
  const TLabel* l = label();
  if (!l->AutoSize()) {
    ControlPeer::PushBounds();
    return;
  }
  // An auto-sized label is as large as its text; a right-justified one keeps its right edge.
  const QSize hint = sizeHint();
  int left = l->Left();
  if (l->Alignment() == TAlignment::taRightJustify) left = l->Left() + l->Width() - hint.width();
  setGeometry(left, l->Top(), hint.width(), hint.height());
}

void LabelPeer::PushColor() {
  if (label()->Transparent()) {
    setAutoFillBackground(false);
  } else {
    SetBackground(this, label()->Color());
  }
}

// --- edit --------------------------------------------------------------------

EditPeer::EditPeer(TEdit* edit, QWidget* parent) : QLineEdit(parent), ControlPeer(edit, this) {
  setValidator(new LatinOneValidator(this));
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { UserEdited(t); });
}

void EditPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
    case Prop::Text:
      PushText();
      break;
    case Prop::MaxLength:
      setMaxLength(LengthLimit(edit()->MaxLength(), edit()->Text()));
      break;
    case Prop::ReadOnly:
      setReadOnly(edit()->ReadOnly());
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void EditPeer::PushText() {
  const QString want = ToQString(edit()->Text());
  if (text() == want) return;
  const int cursor = cursorPosition();
  setMaxLength(LengthLimit(edit()->MaxLength(), edit()->Text()));
  setText(want);
  setCursorPosition(std::min(cursor, static_cast<int>(want.size())));
}

void EditPeer::PushColor() { SetBackground(this, edit()->Color(), QPalette::Base); }

void EditPeer::UserEdited(const QString& t) {
  TEdit* e = edit();
  if (!e) return;
  const String bytes = FromQString(t);
  QPointer<EditPeer> self(this);
  Deliver([e, &bytes] { e->UserSetText(bytes); });
  // The model may cut or refuse the edit.
  if (self && self->control()) self->Push(Prop::Text);
}

// --- combo box ---------------------------------------------------------------

ComboBoxPeer::ComboBoxPeer(TComboBox* combo, QWidget* parent)
    : QComboBox(parent), ControlPeer(combo, this) {
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  connect(this, &QComboBox::activated, this, [this](int i) { UserPicked(i); });
}

void ComboBoxPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Style:
      PushStyle();
      break;
    case Prop::Items:
      PushItems();
      break;
    case Prop::ItemIndex:
    case Prop::Caption:
    case Prop::Text:
      PushSelection();
      break;
    case Prop::MaxLength:
      PushMaxLength();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void ComboBoxPeer::PushStyle() {
  // A drop-down list takes no typed text: it has no edit field at all.
  const bool editable = combo()->Style() != TComboBoxStyle::csDropDownList;
  if (editable != isEditable()) {
    if (editable) {
      // What setEditable(true) does, except that it would build the popup
      // now; showPopup finishes that when the list is first opened.
      auto* edit = new QLineEdit(this);
      edit->setPalette(palette());
      setLineEdit(edit);
    } else {
      setEditable(false);
    }
    if (editable) {
      setCompleter(nullptr);  // the library completes nothing while typing
      lineEdit()->setValidator(new LatinOneValidator(lineEdit()));
      connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { UserTyped(t); });
    }
  }
  PushMaxLength();
  PushSelection();
}

void ComboBoxPeer::PushItems() {
  clear();
  for (const String& s : combo()->Items().Items()) addItem(ToQString(s));
  PushSelection();
  PushHint();
}

void ComboBoxPeer::PushHint() {
  ControlPeer::PushHint();
  const std::vector<String>& hints = combo()->ItemHints();
  for (int i = 0; i < count(); ++i) {
    const size_t at = static_cast<size_t>(i);
    setItemData(i, at < hints.size() ? PlainRichText(hints[at]) : QVariant(), Qt::ToolTipRole);
    setItemData(i, at < hints.size() ? ToQString(hints[at]) : QVariant(),
                Qt::AccessibleDescriptionRole);
  }
}

void ComboBoxPeer::showPopup() {
  // The model may refill the list first; the pushes that follow keep the
  // edit's text as the model has it.
  if (TComboBox* c = combo()) {
    QPointer<ComboBoxPeer> self(this);
    Deliver([c] { c->UserDropDown(); });
    if (!self || !self->control()) return;
  }
  if (!popupOpened_ && isEditable()) view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  popupOpened_ = true;
  if (popupFontDue_) {
    popupFontDue_ = false;
    QEvent fontChange(QEvent::FontChange);
    QComboBox::changeEvent(&fontChange);
  }
  QComboBox::showPopup();
}

void ComboBoxPeer::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && !popupOpened_) {
    popupFontDue_ = true;
    QWidget::changeEvent(e);
    updateGeometry();
    return;
  }
  QComboBox::changeEvent(e);
}

void ComboBoxPeer::PushSelection() {
  const QSignalBlocker blockEdit(lineEdit());
  // Selecting rewrites the edit field; keep the typing position across it.
  const int cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
  const int index = combo()->ItemIndex() < count() ? combo()->ItemIndex() : -1;
  if (currentIndex() != index) setCurrentIndex(index);
  if (isEditable()) {
    const QString want = ToQString(combo()->Text());
    if (lineEdit()->text() != want) {
      PushMaxLength();
      lineEdit()->setText(want);
    }
    lineEdit()->setCursorPosition(std::min(cursor, static_cast<int>(want.size())));
  }
}

void ComboBoxPeer::PushMaxLength() {
  if (lineEdit()) lineEdit()->setMaxLength(LengthLimit(combo()->MaxLength(), combo()->Text()));
}

void ComboBoxPeer::PushColor() { SetBackground(this, combo()->Color(), QPalette::Base); }

void ComboBoxPeer::UserPicked(int index) {
  TComboBox* c = combo();
  if (!c) return;
  QPointer<ComboBoxPeer> self(this);
  Deliver([c, index] { c->UserSelect(index); });
  if (self && self->control()) self->Push(Prop::ItemIndex);
}

void ComboBoxPeer::UserTyped(const QString& t) {
  TComboBox* c = combo();
  if (!c) return;
  const String bytes = FromQString(t);
  QPointer<ComboBoxPeer> self(this);
  Deliver([c, &bytes] { c->UserType(bytes); });
  if (self && self->control()) self->Push(Prop::Text);
}

// --- list box ----------------------------------------------------------------

ListBoxPeer::ListBoxPeer(TListBox* list, QWidget* parent)
    : QListWidget(parent), ControlPeer(list, this) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  // A press selects; the click comes with the release, as Qt's clicked signal.
  connect(this, &QListWidget::clicked, this,
          [this](const QModelIndex& i) { UserClicked(i.row()); });
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { SelectedFromElsewhere(); });
}

void ListBoxPeer::SelectedFromElsewhere() {
  if (inInput_ || pushing() || !control()) return;
  const QList<QListWidgetItem*> chosen = selectedItems();
  const int r = chosen.size() == 1 ? row(chosen[0]) : -1;
  if (r >= 0 && r != list()->ItemIndex()) UserClicked(r);
}

void ListBoxPeer::mousePressEvent(QMouseEvent* e) {
  inInput_ = true;
  QListWidget::mousePressEvent(e);
  inInput_ = false;
}

void ListBoxPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Items:
      PushItems();
      break;
    case Prop::ItemIndex:
      PushIndex();
      break;
    case Prop::Repaint:
      PushItems();
      break;  // the item height
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void ListBoxPeer::PushItems() {
  clear();
  const int h = list()->ItemHeight();
  for (const String& s : list()->Items().Items()) {
    auto* item = new QListWidgetItem(ToQString(s), this);
    if (h > 0) item->setSizeHint(QSize(-1, h));
  }
  PushIndex();
}

void ListBoxPeer::PushIndex() {
  const int index = list()->ItemIndex();
  if (index >= 0 && index < count()) {
    setCurrentRow(index);
  } else {
    setCurrentRow(-1);
    clearSelection();
  }
}

void ListBoxPeer::PushColor() { SetBackground(this, list()->Color(), QPalette::Base); }

void ListBoxPeer::mouseReleaseEvent(QMouseEvent* e) {
  inInput_ = true;
  QListWidget::mouseReleaseEvent(e);
  inInput_ = false;
  // Pressed on one row and released on another: Qt sends no clicked, but the
  // row under the release is selected.
  if (control() && currentRow() >= 0 && currentRow() != list()->ItemIndex())
    UserClicked(currentRow());
}

void ListBoxPeer::keyPressEvent(QKeyEvent* e) {
  const int before = currentRow();
  inInput_ = true;
  QListWidget::keyPressEvent(e);
  inInput_ = false;
  // Arrow keys, Home, End, paging and type-ahead select, and click as the library does.
  if (control() && currentRow() >= 0 && currentRow() != before) UserClicked(currentRow());
}

void ListBoxPeer::focusInEvent(QFocusEvent* e) {
  inInput_ = true;
  QListWidget::focusInEvent(e);
  inInput_ = false;
  // Qt has just made the first row current; the model's index stays what it was.
  if (control() && currentRow() != list()->ItemIndex()) Push(Prop::ItemIndex);
}

void ListBoxPeer::UserClicked(int row) {
  TListBox* l = list();
  if (!l) return;
  QPointer<ListBoxPeer> self(this);
  Deliver([l, row] { l->UserClick(row); });
  if (self && self->control()) self->Push(Prop::ItemIndex);
}

// --- buttons -----------------------------------------------------------------

ButtonPeer::ButtonPeer(TButtonControl* button, QWidget* parent)
    : QPushButton(parent), ControlPeer(button, this) {
  setAutoDefault(false);  // Enter goes to the form, which asks the model which button it presses
  connect(this, &QPushButton::clicked, this, [this] {
    if (TControl* c = control()) Deliver([c] { c->Click(); });
  });
}

void ButtonPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
      setText(ToQString(control()->Caption()));
      break;
    case Prop::Default:
      setDefault(static_cast<TButtonControl*>(control())->Default());
      break;
    case Prop::Kind:
      PushGlyph();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void ButtonPeer::PushGlyph() {
  if (auto* bit = dynamic_cast<TBitBtn*>(control())) {
    setIcon(GlyphFor(bit->Kind(), bit->Glyph()));
    setDefault(bit->Default());
  }
}

template <class Button, class Model>
CheckablePeer<Button, Model>::CheckablePeer(Model* model, QWidget* parent)
    : Button(parent), ControlPeer(model, this) {
  // Buttons fill with Button, not the parent's colour; the model unchecks a
  // radio button's siblings.
  this->setBackgroundRole(QPalette::Window);
  this->setAutoExclusive(false);
  QObject::connect(this, &Button::clicked, this, [this] {
    Model* m = this->model();
    if (!m) return;
    QPointer<CheckablePeer> self(this);
    Deliver([m] { m->Click(); });
    // The widget toggled itself; the model's state is the one to show.
    if (self && self->control()) self->Push(Prop::Checked);
  });
}

template <class Button, class Model>
void CheckablePeer<Button, Model>::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
      this->setText(ToQString(model()->Caption()));
      break;
    case Prop::Checked:
      this->setChecked(model()->Checked());
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

template <class Button, class Model>
void CheckablePeer<Button, Model>::PushColor() {
  SetBackground(this, model()->Color());
}

template class CheckablePeer<QCheckBox, TCheckBox>;
template class CheckablePeer<QRadioButton, TRadioButton>;

// --- group box ---------------------------------------------------------------

GroupBoxPeer::GroupBoxPeer(TGroupBox* box, QWidget* parent)
    : QGroupBox(parent), ControlPeer(box, this) {}

void GroupBoxPeer::PushProp(Prop what) {
  if (what == Prop::Caption) {
    setTitle(ToQString(control()->Caption()));
  } else {
    ControlPeer::PushProp(what);
  }
}

void GroupBoxPeer::PushColor() { SetBackground(this, control()->Color()); }

void GroupBoxPeer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics metrics(font());
  const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
  // The etched edge: a shadow line with a highlight line inside it.
  const QColor shadow = ToQColor(clBtnShadow), light = ToQColor(clBtnHighlight);
  p.setPen(shadow);
  p.drawRect(frame.adjusted(0, 0, -2, -2));
  p.setPen(light);
  p.drawLine(frame.left() + 1, frame.top() + 1, frame.right() - 2, frame.top() + 1);
  p.drawLine(frame.left() + 1, frame.top() + 1, frame.left() + 1, frame.bottom() - 2);
  p.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
  p.drawLine(frame.right(), frame.top(), frame.right(), frame.bottom());
  const QString caption = title();
  if (caption.isEmpty()) return;
  constexpr int kCaptionLeft = 8, kCaptionGap = 2;  // as the native group box places it
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
  const QRect text = metrics.boundingRect(
      QRect(kCaptionLeft, 0, width() - 2 * kCaptionLeft, metrics.height()), flags, caption);
  p.fillRect(text.adjusted(-kCaptionGap, 0, kCaptionGap, 0), palette().color(QPalette::Window));
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(text, flags, caption);
}

}  // namespace vcl::qt
