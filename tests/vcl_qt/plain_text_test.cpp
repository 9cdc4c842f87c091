// Texts from outside reach every widget as plain text: markup shows as it
// was typed, an entity stays an entity, and an <img> in it is never loaded
// (/dev/zero as an image would take all memory and never show the box).
#include <sys/resource.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "QtText.h"
#include "comm/device_info.h"
#include "peer_fixture.h"
#include "support/config_folder.h"
#include "vcl/Registry.h"

namespace vcl::qt::testing {
namespace {

namespace fs = std::filesystem;

const char* const kHostile[] = {
    "<b>bold</b>",
    "<img src=\"/dev/zero\">",
    "&amp;",
    "a <i>b</i> &lt; [*]\n<img src=\"/dev/zero\"> &amp; <p>",
};

// What a text looks like on screen, by Qt's own rule: rendered as rich text
// when its format says so, or says nothing and the text looks like markup.
QString AsShown(const QString& text, Qt::TextFormat format) {
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
    return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class PlainText : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    form = NewForm("Form1", 400, 300);
    rssBefore_ = MaxRssKb();
  }
  void TearDown() override {
    // Nothing was loaded as an image: the process grew by no more than a
    // few windows' worth.
    EXPECT_LT(MaxRssKb() - rssBefore_, 100 * 1024) << "kB more at the peak";
    PeerTest::TearDown();
  }

  // The box the model opens for `text`, as shown: its text, its second line
  // and its title, each as the screen has it.
  struct ShownBox {
    QString text, detail, title;
  };
  ShownBox BoxFor(const MessageBoxRequest& request) {
    ShownBox shown;
    QTimer::singleShot(0, [&] {
      const auto open = Ws().OpenBoxes();
      ASSERT_EQ(open.size(), 1u);
      QMessageBox* box = open[0];
      Pump();  // laid out and painted, as a user would see it
      const QLabel* text = TextLabel(box);
      const QLabel* detail = DetailLabel(box);
      if (text) shown.text = AsShown(text->text(), text->textFormat());
      if (detail) shown.detail = AsShown(detail->text(), detail->textFormat());
      shown.title = ShownTitle(box);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    app->ShowMessageBox(request);
    return shown;
  }

  // A tooltip as it pops up over `w`: Qt's tip label, as it renders.
  static QString TipShown(QWidget* w, const QString& tip) {
    QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), tip, w);
    QString shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* label = qobject_cast<QLabel*>(top);
          label && label->objectName() == "qtooltip_label" && label->isVisible())
        shown = AsShown(label->text(), label->textFormat());
    }
    QToolTip::hideText();
    return shown;
  }

  TForm* form = nullptr;

 private:
  long rssBefore_ = 0;
};

// Every text the model hands to a widget: the model's text in, the screen's out.
struct Path;

class EveryPath : public PlainText, public ::testing::WithParamInterface<Path> {
 public:
  using PlainText::Add;
  using PlainText::BoxFor;
  using PlainText::form;
  using PlainText::Pump;
  using PlainText::TipShown;
  using PlainText::WidgetOf;
};

struct Path {
  const char* name;
  std::function<QString(EveryPath& t, const String& text)> show;
};

const Path kPaths[] = {
    {"box_text",
     [](EveryPath& t, const String& text) {
       return t.BoxFor({text, "Caption", MB_OK | MB_ICONERROR}).text;
     }},
    {"box_detail",
     [](EveryPath& t, const String& text) {
       return t.BoxFor({"Comm Error", "Comm Error", MB_OK, true, text}).detail;
     }},
    {"box_title",
     [](EveryPath& t, const String& text) {
       return t.BoxFor({"text", text, MB_OK}).title;
     }},
    {"window_title",
     [](EveryPath& t, const String& text) {
       t.form->SetCaption(text);
       return ShownTitle(t.WidgetOf(t.form));
     }},
    {"label",
     [](EveryPath& t, const String& text) {
       auto* label = t.Add<TLabel>(t.form, "Label1", 8, 8, 300, 40);
       label->SetCaption(text);
       auto* w = t.WidgetOf<QLabel>(label);
       return AsShown(w->text(), w->textFormat());
     }},
    {"edit",
     [](EveryPath& t, const String& text) {
       auto* edit = t.Add<TEdit>(t.form, "Edit1", 8, 8, 300, 20);
       edit->SetText(text);
       return t.WidgetOf<QLineEdit>(edit)->text();
     }},
    {"combo_text_and_items",
     [](EveryPath& t, const String& text) {
       auto* combo = t.Add<TComboBox>(t.form, "Combo1", 8, 8, 300, 20);
       combo->Items().Assign({text, "9600"});
       combo->SetText(text);
       auto* w = t.WidgetOf<QComboBox>(combo);
       // Items are drawn by the list's delegate, which draws plain text.
       return w->itemText(0) == w->currentText() ? w->currentText() : QString("(differ)");
     }},
    {"list_item",
     [](EveryPath& t, const String& text) {
       auto* list = t.Add<TListBox>(t.form, "List1", 8, 8, 300, 100);
       list->Items().Assign({text});
       return t.WidgetOf<QListWidget>(list)->item(0)->text();
     }},
    {"status_panel",
     [](EveryPath& t, const String& text) {
       auto* bar = t.Add<TStatusBar>(t.form, "StatusBar1", 0, 280, 400, 20);
       bar->AddPanel()->SetText(text);
       t.form->Show();
       t.Pump();
       return QAccessible::queryAccessibleInterface(t.WidgetOf(bar))->text(QAccessible::Name);
     }},
    {"control_tooltip",
     [](EveryPath& t, const String& text) {
       auto* edit = t.Add<TEdit>(t.form, "Edit1", 8, 8, 300, 20);
       edit->SetHint(text);
       t.form->Show();
       t.Pump();
       QWidget* w = t.WidgetOf(edit);
       return t.TipShown(w, w->toolTip());
     }},
    {"combo_item_tooltip",
     [](EveryPath& t, const String& text) {
       auto* combo = t.Add<TComboBox>(t.form, "Combo1", 8, 8, 300, 20);
       combo->Items().Assign({"COM1"});
       combo->SetItemHints({text});
       t.form->Show();
       t.Pump();
       auto* w = t.WidgetOf<QComboBox>(combo);
       return t.TipShown(w, w->itemData(0, Qt::ToolTipRole).toString());
     }},
    {"accessible_name",
     [](EveryPath& t, const String& text) {
       auto* label = t.Add<TLabel>(t.form, "Label1", 8, 8, 100, 12);
       label->SetCaption(text);
       auto* edit = t.Add<TEdit>(t.form, "Edit1", 120, 6, 100, 20);
       t.form->Show();
       t.Pump();
       return t.WidgetOf(edit)->accessibleName();
     }},
};

INSTANTIATE_TEST_SUITE_P(Widgets, EveryPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EveryPath, ShowsMarkupAsItsText) {
  int round = 0;
  for (const char* hostile : kHostile) {
    // Each text on a form of its own, with nothing left of the one before.
    const std::string formName = "Form" + std::to_string(++round);
    form = NewForm(formName.c_str(), 400, 300);
    String text = hostile;
    // One line where the widget has one line: a title or an edit has no break.
    const std::string name = GetParam().name;
    const bool oneLine = name == "edit" || name == "window_title" || name == "box_title" ||
                         name == "combo_text_and_items" || name == "status_panel" ||
                         name == "accessible_name";
    if (oneLine) std::replace(text.begin(), text.end(), '\n', ' ');
    QString want = ToQString(text);
    if (name == "accessible_name") want = want.trimmed();
    SCOPED_TRACE(hostile);
    EXPECT_EQ(GetParam().show(*this, text).toStdString(), want.toStdString());
  }
}

// From outside, end to end inside one process: a typed value that the
// program quotes in its exception box, a value remembered in HKCU.reg, a
// USB product string from sysfs in a port's tooltip.
TEST_F(PlainText, TypedRememberedAndSysfsTextsShowAsTheyAre) {
  registry::testing::ConfigFolder config;
  const String hostile = "<b>9600</b><img src=\"/dev/zero\">&amp;";
  auto* baud = Add<TComboBox>(form, "Com_Baud", 8, 8, 300, 20);
  auto* port = Add<TComboBox>(form, "rdCOM", 8, 40, 300, 20);
  form->Show();
  Pump();

  // Typed: the user's keys go into the edit, the program quotes them in its box.
  auto* w = WidgetOf<QComboBox>(baud);
  w->lineEdit()->setFocus();
  QTest::keyClicks(w->lineEdit(), ToQString(hostile));
  ASSERT_EQ(baud->Text(), hostile);
  String message;
  try {
    StrToInt(baud->Text());
  } catch (const EConvertError& e) {
    message = e.Message();
  }
  EXPECT_EQ(BoxFor({message, "binvane", MB_OK | MB_ICONERROR}).text.toStdString(),
            "'" + hostile + "' is not a valid integer value");

  // Remembered: as the user's file holds it (quotes escaped, as the format has them).
  fs::create_directories(config.config());
  String quoted;
  for (char c : hostile) quoted += c == '"' ? String("\\\"") : String(1, c);
  std::ofstream(config.config() + "/HKCU.reg", std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
         "\"Baud\"=\""
      << quoted << "\"\r\n";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vantrel"));
  baud->SetText(reg.ReadString("Baud"));
  EXPECT_EQ(w->currentText().toStdString(), hostile);

  // Sysfs: an adapter that names itself in markup.
  const std::string usb = config.roots().sysfs + "/devices/pci0000:00/usb1/1-1";
  fs::create_directories(usb + "/1-1:1.0/ttyUSB0");
  for (const auto& [file, value] : {std::pair<std::string, std::string>{"idVendor", "0403"},
                                    {"idProduct", "6001"},
                                    {"manufacturer", "<b>FTDI</b>"},
                                    {"product", "<img src=\"/dev/zero\">&amp;"}})
    std::ofstream(usb + "/" + file) << value << "\n";
  const std::string tty = config.roots().sysfs + "/class/tty/ttyUSB0";
  fs::create_directories(tty);
  fs::create_symlink(usb + "/1-1:1.0/ttyUSB0", tty + "/device");
  const String described = comm::DescribePort({3, "/dev/ttyUSB0", "", ""}, config.roots());
  ASSERT_EQ(described, "COM3: /dev/ttyUSB0, <b>FTDI</b>, <img src=\"/dev/zero\">&amp;, 0403:6001");
  port->Items().Assign({"COM3"});
  port->SetItemHints({described});
  port->SetHint(described);
  auto* pw = WidgetOf<QComboBox>(port);
  EXPECT_EQ(TipShown(pw, pw->itemData(0, Qt::ToolTipRole).toString()).toStdString(), described);
  EXPECT_EQ(TipShown(pw, pw->toolTip()).toStdString(), described);
}

}  // namespace
}  // namespace vcl::qt::testing
