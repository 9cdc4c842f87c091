#include "Accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QRadioButton>

#include "ComCtrlsPeers.h"
#include "ExtCtrlsPeers.h"
#include "FormPeer.h"
#include "StdCtrlsPeers.h"

namespace vcl::qt {

namespace {

// Qt's own combo box interface gives its value as its name on Linux; the
// name here is the one the peer was given (its label), the value stays the value.
class ComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit ComboBoxAccessible(QComboBox* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return combo()->currentText();
    return QAccessibleWidget::text(t);
  }
  // The list of entries, and the edit field of an editable box, as Qt's own.
  int childCount() const override {
    return (combo()->view() ? 1 : 0) + (combo()->lineEdit() ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    if (index == 0 && combo()->view())
      return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->lineEdit())
      return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->lineEdit() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }
};

// The status bar paints its panels itself; their texts are its name.
class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(StatusBarPeer* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      QString texts = static_cast<StatusBarPeer*>(widget())->ShownText();
      return texts.split(QLatin1Char('|'), Qt::SkipEmptyParts).join(QStringLiteral("  "));
    }
    return QAccessibleWidget::text(t);
  }
};

// Forms are frames, and dialogs while shown modally, as Qt's own windows are.
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(FormPeer* w) : QAccessibleWidget(w, QAccessible::Window) {}
  QAccessible::Role role() const override {
    return static_cast<FormPeer*>(widget())->IsDialog() ? QAccessible::Dialog : QAccessible::Window;
  }
};

// The radio buttons are not Qt's auto-exclusive ones (the model unchecks the
// others), which Qt's own interface would announce as check boxes.
class RadioButtonAccessible : public QAccessibleWidget {
 public:
  explicit RadioButtonAccessible(QRadioButton* w)
      : QAccessibleWidget(w, QAccessible::RadioButton) {}
  QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return QString(button()->text()).remove(QLatin1Char('&'));
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} << QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == pressAction())
      button()->click();
    else
      QAccessibleWidget::doAction(name);
  }
};

// A panel draws its caption itself (Binvane's "Please Select Function to
// Set"): that is its name, and its text for a reader.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(PanelPeer* w) : QAccessibleWidget(w, QAccessible::Pane) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<PanelPeer*>(widget())->ShownText();
    return QAccessibleWidget::text(t);
  }
};

// A shape is a lamp whose colour is its news: the colour is its value.
class ShapeAccessible : public QAccessibleWidget {
 public:
  explicit ShapeAccessible(ShapePeer* w) : QAccessibleWidget(w, QAccessible::Indicator) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<ShapePeer*>(widget())->ColourName();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<FormPeer*>(object)) return new FormAccessible(form);
  if (auto* radio = dynamic_cast<RadioButtonPeer*>(object)) return new RadioButtonAccessible(radio);
  if (auto* panel = dynamic_cast<PanelPeer*>(object)) return new PanelAccessible(panel);
  if (auto* shape = dynamic_cast<ShapePeer*>(object)) return new ShapeAccessible(shape);
  if (auto* combo = dynamic_cast<ComboBoxPeer*>(object)) return new ComboBoxAccessible(combo);
  if (auto* bar = dynamic_cast<StatusBarPeer*>(object)) return new StatusBarAccessible(bar);
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() { QAccessible::installFactory(&AccessibleFor); }

void NoteAccessibleNameChanged(QWidget* w) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(w, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vcl::qt
