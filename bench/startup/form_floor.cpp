// The floor of the start-up benchmark for one of our programs: a plain Qt
// Widgets window holding the same widgets as the program's stored forms
// (kinds, places, texts, list items), built straight from Qt with nothing
// of the component layer. The first form is shown; the others are made and
// stay hidden, as the program's own secondary forms do.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <cstring>
#include <vector>

namespace {

struct FloorWidget {
  const char* kind;
  int parent;  // row of the parent, -1 for a form
  int x, y, w, h;
  bool visible;
  const char* text;
  const char* items;  // joined by newlines
};

#include FLOOR_TABLE

QStringList Items(const FloorWidget& row) {
  return *row.items ? QString::fromUtf8(row.items).split('\n') : QStringList();
}

QWidget* Make(const FloorWidget& row, QWidget* parent) {
  const QString text = QString::fromUtf8(row.text);
  const std::string_view kind = row.kind;
  if (kind == "label") return new QLabel(text, parent);
  if (kind == "edit") return new QLineEdit(text, parent);
  if (kind == "button") return new QPushButton(text, parent);
  if (kind == "radio") return new QRadioButton(text, parent);
  if (kind == "check") return new QCheckBox(text, parent);
  if (kind == "group") return new QGroupBox(text, parent);
  if (kind == "progress") return new QProgressBar(parent);
  if (kind == "memo") return new QPlainTextEdit(text, parent);
  if (kind == "combo") {
    auto* combo = new QComboBox(parent);
    combo->addItems(Items(row));
    combo->setEditable(true);
    combo->setEditText(text);
    return combo;
  }
  if (kind == "list") {
    auto* list = new QListWidget(parent);
    list->addItems(Items(row));
    return list;
  }
  if (kind == "status") {
    auto* bar = new QStatusBar(parent);
    for (int i = 0; i < static_cast<int>(Items(row).size()); ++i) bar->addWidget(new QLabel(bar));
    return bar;
  }
  auto* panel = new QFrame(parent);  // panels and shapes
  panel->setFrameShape(QFrame::Panel);
  return panel;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<QWidget*> made;
  for (const FloorWidget& row : kFloorWidgets) {
    QWidget* w = row.parent < 0 ? new QWidget : Make(row, made[static_cast<size_t>(row.parent)]);
    if (row.parent < 0) {
      w->setWindowTitle(QString::fromUtf8(row.text));
      w->resize(row.w, row.h);
    } else {
      w->setGeometry(row.x, row.y, row.w, row.h);
      if (!row.visible) w->hide();
    }
    made.push_back(w);
  }
  made.front()->show();
  return app.exec();
}
