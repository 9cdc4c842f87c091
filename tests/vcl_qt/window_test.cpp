// Forms as windows: frame flags, fixed sizes, modality, message boxes,
// the wake-up from other threads and the geometry file.
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <thread>

#include "FormPeer.h"
#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

using Window = PeerTest;

TEST_F(Window, BorderIconsGiveTheTitleBarButtons) {
  TForm* form = NewForm("serialForm", 344, 289);
  form->SetBorderStyle(TBorderStyle::bsDialog);
  Qt::WindowFlags flags = WidgetOf(form)->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));  // a dialog frame has none
  form->Show();
  form->SetBorderIcons(0);  // no system menu: no close button, even on a shown window
  flags = WidgetOf(form)->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(WidgetOf(form)->isVisible());

  const Qt::WindowFlags sizeable =
      FormPeer::FlagsFor(TBorderStyle::bsSizeable, biSystemMenu | biMinimize);
  EXPECT_TRUE(sizeable.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(sizeable.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(Window, AMaximiseOrFullScreenRequestNeedsTheMaximiseButton) {
  // Binvane: sizeable, system menu and minimise only.
  TForm* form = NewForm("Form1", 540, 400);
  form->SetBorderIcons(biSystemMenu | biMinimize);
  TForm* other = NewForm("Other", 300, 200);
  other->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  form->Show();
  other->Show();
  Pump();
  // What a window manager's title-bar double-click or a pager asks for.
  for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    WidgetOf(form)->setWindowState(state);
    WidgetOf(other)->setWindowState(state);
    Pump();
    EXPECT_EQ(WidgetOf(form)->windowState(), Qt::WindowNoState) << state;
    EXPECT_EQ(WidgetOf(other)->windowState(), state);
    WidgetOf(other)->setWindowState(Qt::WindowNoState);
  }
  EXPECT_EQ(WidgetOf(form)->size(), QSize(532, 369));  // the client area of a sizeable 540 x 400
  EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(540, 400));
}

// Width and Height are the outer size on the platform of origin; the window
// Qt shows is the client area that frame and caption leave, and a window
// manager frames that. One row per border style the programs use.
struct SizeCase {
  const char* name;
  TBorderStyle style;
  int outerW, outerH;    // what the code sets
  int clientW, clientH;  // what the window shows
  bool fixed;            // the user cannot resize it
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SizeRule : public PeerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeRule, WidthAndHeightAreTheOuterSizeTheWindowIsTheClientArea) {
  const SizeCase& c = GetParam();
  TForm* form = NewForm("Form1");
  form->SetBorderStyle(c.style);
  form->SetBounds(form->Left(), form->Top(), c.outerW, c.outerH);
  auto* panel = Add<TPanel>(form, "Panel1", 0, 0, 10, 10);
  panel->SetAlign(TAlign::alClient);
  form->Show();
  Pump();
  QWidget* w = WidgetOf(form);
  EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), QSize(c.clientW, c.clientH));
  EXPECT_EQ(w->size(), QSize(c.clientW, c.clientH));
  EXPECT_EQ(WidgetOf(panel)->geometry(), QRect(0, 0, c.clientW, c.clientH)) << "no empty band";
  if (c.fixed) {
    EXPECT_EQ(w->minimumSize(), w->size());
    EXPECT_EQ(w->maximumSize(), w->size());
  } else {
    EXPECT_EQ(w->maximumWidth(), QWIDGETSIZE_MAX);
  }

  // Setting the client area sets the outer size around it.
  const int frameW = c.outerW - c.clientW, frameH = c.outerH - c.clientH;
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(300 + frameW, 200 + frameH));
  EXPECT_EQ(w->size(), QSize(300, 200));
  EXPECT_EQ(WidgetOf(panel)->size(), QSize(300, 200));

  // The smallest outer size the model allows is the smallest client area
  // the window manager is told of, less the frame.
  form->SetConstraints({c.outerW, c.outerH, 0, 0});
  if (!c.fixed) {
    EXPECT_EQ(w->minimumSize(), QSize(c.clientW, c.clientH));
    w->resize(c.clientW + 60, c.clientH + 40);  // as a drag of the window manager's frame arrives
    Pump();
    EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(c.outerW + 60, c.outerH + 40));
    EXPECT_EQ(w->size(), QSize(c.clientW + 60, c.clientH + 40));
  }
}

INSTANTIATE_TEST_SUITE_P(BorderStyles, SizeRule,
                         ::testing::Values(
                             // Atrelle's main window: fixed dialog frame of 3 and a caption of 23.
                             SizeCase{"Dialog", TBorderStyle::bsDialog, 344, 289, 338, 260, true},
                             // The progress window: the same thin frame, not resizable either.
                             SizeCase{"Single", TBorderStyle::bsSingle, 344, 289, 338, 260, true},
                             // Binvane's window and the UART dialog: a sizing frame of 4.
                             SizeCase{"Sizeable", TBorderStyle::bsSizeable, 540, 400, 532, 369,
                                      false},
                             // No frame, no caption: all of it is client area.
                             SizeCase{"None", TBorderStyle::bsNone, 344, 289, 344, 289, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, ChangingTheBorderStyleKeepsTheOuterSize) {
  TForm* form = NewForm("Form1", 540, 400);
  auto* panel = Add<TPanel>(form, "Panel1", 0, 0, 10, 10);
  panel->SetAlign(TAlign::alClient);
  form->SetBorderStyle(TBorderStyle::bsDialog);
  EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(540, 400));
  EXPECT_EQ(WidgetOf(form)->size(), QSize(534, 371));
  EXPECT_EQ(WidgetOf(panel)->size(), QSize(534, 371));
}

// The window manager's close request (its button, Alt+F4) arrives as a
// close event on the window.
struct CloseCase {
  const char* name;
  TBorderStyle style;
  TBorderIcons icons;
  bool closes;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseRequest : public PeerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, IsRefusedWithoutASystemMenu) {
  TForm* main = NewForm("serialForm", 344, 289);
  TForm* form = NewForm("progressForm", 332, 48);
  form->SetBorderStyle(GetParam().style);
  form->SetBorderIcons(GetParam().icons);
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  main->Show();
  form->Show();
  Pump();
  WidgetOf(form)->close();
  Pump();
  EXPECT_EQ(closes, GetParam().closes ? 1 : 0);
  EXPECT_EQ(form->Visible(), !GetParam().closes);
  EXPECT_EQ(WidgetOf(form)->isVisible(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CloseRequest,
    ::testing::Values(CloseCase{"NoIcons", TBorderStyle::bsSingle, 0, false},
                      CloseCase{"MinimiseOnly", TBorderStyle::bsSizeable, biMinimize, false},
                      CloseCase{"NoFrame", TBorderStyle::bsNone, biSystemMenu, false},
                      CloseCase{"SystemMenu", TBorderStyle::bsSingle, biSystemMenu, true},
                      CloseCase{"Dialog", TBorderStyle::bsDialog, biSystemMenu | biMinimize, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the times a window is taken off the screen.
class HideCounter : public QObject {
 public:
  int hides = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
};

TEST_F(Window, BorderIconsChangedOnAShownWindowTakeEffectInPlace) {
  TForm* form = NewForm("serialForm", 344, 289);
  form->SetBorderStyle(TBorderStyle::bsDialog);
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction& a) {
    ++closes;
    a = TCloseAction::caNone;
  };
  form->Show();
  Pump();
  QWidget* w = WidgetOf(form);
  HideCounter counter;
  w->installEventFilter(&counter);

  form->SetBorderIcons(0);  // what the UART dialog's OK does to the main window
  Pump();
  EXPECT_FALSE(w->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(w->windowHandle()->flags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(counter.hides, 0);  // not unmapped and mapped again
  EXPECT_TRUE(w->isVisible());
  w->close();
  EXPECT_EQ(closes, 0);

  form->SetBorderIcons(biSystemMenu);
  EXPECT_TRUE(w->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
  w->close();
  EXPECT_EQ(closes, 1);
  w->removeEventFilter(&counter);
}

TEST_F(Window, TheWindowManagerIsToldTheSmallestSizeOnCanResizeAllows) {
  // Binvane: no stored limits, OnCanResize raises anything smaller.
  TForm* form = NewForm("Form1", 636, 462);
  form->SetBorderIcons(biSystemMenu | biMinimize);
  form->OnCanResize = [](TObject*, int& w, int& h, bool&) {
    w = std::max(w, 540);
    h = std::max(h, 400);
  };
  form->SetBounds(form->Left(), form->Top(), 540, 400);
  form->Show();
  Pump();
  QWidget* w = WidgetOf(form);
  // The limits are outer sizes; the window manager is told the client area
  // inside them (a sizeable frame takes 8 x 31).
  EXPECT_EQ(w->minimumSize(), QSize(532, 369));
  EXPECT_EQ(w->windowHandle()->minimumSize(), QSize(532, 369));  // what goes to WM_NORMAL_HINTS
  EXPECT_EQ(w->maximumWidth(), QWIDGETSIZE_MAX);

  // Stored limits and the handler together: the larger minimum wins.
  form->SetConstraints({600, 300, 0, 0});
  EXPECT_EQ(w->minimumSize(), QSize(592, 369));

  // A sizeable form with both limits gives both.
  TForm* form3 = NewForm("Form3", 288, 215);
  form3->SetBorderIcons(0);
  form3->SetConstraints({280, 200, 318, 215});
  EXPECT_EQ(WidgetOf(form3)->minimumSize(), QSize(272, 169));
  EXPECT_EQ(WidgetOf(form3)->maximumSize(), QSize(310, 184));
}

TEST_F(Window, AStoredPlacePartlyOffTheScreenIsMovedOntoIt) {
  TForm* probe = NewForm("probe", 10, 10);
  const QRect area = WidgetOf(probe)->screen()->availableGeometry();
  struct Case {
    QPoint stored;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {{area.right() - 100, area.bottom() - 50},
       {300, 200},
       {area.right() + 1 - 300, area.bottom() + 1 - 200}},                // off the bottom right
      {{area.left() - 40, area.top() - 30}, {300, 200}, area.topLeft()},  // off the top left
      {{area.left() + 20, area.top() + 30}, {300, 200}, {area.left() + 20, area.top() + 30}},
      {{area.left() + 50, area.top() + 50},
       {area.width() + 200, area.height() + 100},
       area.topLeft()},  // larger than the screen: its title bar stays in reach
  };
  for (const Case& c : cases) {
    TForm* form = NewForm("Form1", c.size.width(), c.size.height());
    form->SetBounds(c.stored.x(), c.stored.y(), c.size.width(), c.size.height());
    form->Show();
    Pump();
    // The stored place and size are the outer ones: here, without a frame,
    // the window lies at the outer corner.
    EXPECT_EQ(WidgetOf(form)->pos(), c.expected) << c.stored.x() << "," << c.stored.y();
    form->Hide();
  }
}

TEST_F(Window, DesktopCentreAndDesignedPosition) {
  TForm* centred = NewForm("serialForm", 344, 289);
  centred->SetBorderStyle(TBorderStyle::bsDialog);
  centred->SetPosition(TPosition::poDesktopCenter);
  centred->Show();
  Pump();
  // The outer rectangle is centred; its corner is where the frame begins.
  const QRect screen = WidgetOf(centred)->screen()->availableGeometry();
  const QRect outer(WidgetOf(centred)->pos(), QSize(344, 289));
  EXPECT_NEAR(outer.center().x(), screen.center().x(), 1);
  EXPECT_NEAR(outer.center().y(), screen.center().y(), 1);

  TForm* designed = NewForm("Form1", 200, 100);
  designed->SetBounds(37, 41, 200, 100);
  designed->Show();
  Pump();
  EXPECT_EQ(WidgetOf(designed)->pos(), QPoint(37, 41));
  designed->SetBounds(designed->Left(), designed->Top(), 260, 120);  // a resize keeps the place
  EXPECT_EQ(WidgetOf(designed)->pos(), QPoint(37, 41));
  designed->SetLeft(50);  // code moves a shown window
  EXPECT_EQ(WidgetOf(designed)->pos(), QPoint(50, 41));
}

TEST_F(Window, ModalFormBlocksItsOwner) {
  TForm* main = NewForm("serialForm", 300, 200);
  TForm* progress = NewForm("progressForm", 332, 48);
  main->Show();
  bool sawModal = false;
  bool sawOwner = false;
  QTimer::singleShot(0, [&] {
    QWidget* w = WidgetOf(progress);
    sawModal = w && w->isVisible() && w->windowModality() == Qt::ApplicationModal;
    // Kept above the main window by the window manager (WM_TRANSIENT_FOR).
    sawOwner = w && w->windowHandle() &&
               w->windowHandle()->transientParent() == WidgetOf(main)->windowHandle();
    progress->SetModalResult(mrOk);
  });
  EXPECT_EQ(progress->ShowModal(), mrOk);
  EXPECT_TRUE(sawModal);
  EXPECT_TRUE(sawOwner);
  EXPECT_FALSE(WidgetOf(progress)->isVisible());
  progress->Show();  // shown without ShowModal: a window of its own
  EXPECT_EQ(WidgetOf(progress)->windowHandle()->transientParent(), nullptr);
}

struct BoxCase {
  const char* name;
  unsigned flags;
  QMessageBox::StandardButton press;
  int id;
  QMessageBox::Icon icon;
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxes : public PeerTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, TheButtonPressedIsTheAnswer) {
  TForm* form = NewForm("Form1");
  form->Show();
  const BoxCase c = GetParam();
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QTimer::singleShot(0, [&] {
    const auto open = Ws().OpenBoxes();
    ASSERT_EQ(open.size(), 1u);
    QMessageBox* box = open[0];
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    QTest::mouseClick(box->button(c.press), Qt::LeftButton);
  });
  const int id = app->MessageBox("Are you sure SAVE this setting?", "Save", c.flags);
  EXPECT_EQ(id, c.id);
  EXPECT_EQ(text, QString("Are you sure SAVE this setting?"));
  EXPECT_EQ(title, QString("Save"));
  EXPECT_EQ(icon, c.icon);
  EXPECT_EQ(buttons, (c.flags & 0xF) == MB_OK ? 1 : 2);
  Pump();
  EXPECT_TRUE(Ws().OpenBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxes,
    ::testing::Values(
        BoxCase{"Ok", MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon},
        BoxCase{"OkError", MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        BoxCase{"Cancel", MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL,
                QMessageBox::Warning},
        BoxCase{"Yes", MB_YESNO | MB_ICONINFORMATION, QMessageBox::Yes, IDYES,
                QMessageBox::Information},
        BoxCase{"No", MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Question}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, AnExceptionInAClickIsShownAndTheProgramGoesOn) {
  TForm* form = NewForm("Form1");
  form->Show();
  auto* button = Add<TButton>(form, "btn", 8, 8, 80, 25);
  button->OnClick = [](TObject*) { StrToInt("abc"); };
  QString shown;
  QTimer::singleShot(0, [&] {
    const auto open = Ws().OpenBoxes();
    ASSERT_EQ(open.size(), 1u);
    shown = open[0]->text();
    QTest::mouseClick(open[0]->button(QMessageBox::Ok), Qt::LeftButton);
  });
  QTest::mouseClick(WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(shown, QString("'abc' is not a valid integer value."));
}

TEST_F(Window, PostFromAnotherThreadWakesTheWait) {
  bool ran = false, timerFired = false;
  // Without the wake-up the loop would sleep until this timer.
  auto id = app->scheduler().AddTimer([&] { timerFired = true; });
  app->scheduler().StartTimer(id, 20000);
  std::thread poster([this, &ran] { app->Post([&ran] { ran = true; }); });
  while (!ran && !timerFired) app->HandleMessage();
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(timerFired);
  app->scheduler().RemoveTimer(id);
}

TEST_F(Window, GeometryFileListsShowingControlsByName) {
  TForm* form = NewForm("serialForm", 344, 289);
  form->SetCaption("Atrelle Config Tool (V1.0) ");
  auto* group = Add<TGroupBox>(form, "gbPC", 8, 0, 321, 249);
  auto* button = Add<TBitBtn>(group, "btnConnect", 104, 176, 89, 33);
  button->SetCaption("CONNECT");
  Add<TEdit>(form, "hUR", 32, 560, 137, 28);  // below the window's edge
  auto* hidden = Add<TLabel>(group, "connectingLabel", 24, 216, 81, 20);
  hidden->Hide();
  form->Show();
  QFile::remove(GeometryPath());
  Ws().NoteScreenChanged();
  // The file comes from a timer of the loop; a bounded number of turns.
  for (int i = 0; i < 200 && !QFile::exists(GeometryPath()); ++i) {
    QTest::qWait(5);
  }
  QFile file(GeometryPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  const QPoint origin = WidgetOf(form)->geometry().topLeft();
  const QByteArray expected = "serialForm.btnConnect " + QByteArray::number(origin.x() + 8 + 104) +
                              ' ' + QByteArray::number(origin.y() + 176) + " 89 33 1 1\n";
  EXPECT_TRUE(text.contains(expected)) << text.constData();
  EXPECT_TRUE(text.contains("caption serialForm Atrelle Config Tool (V1.0) \n"));
  EXPECT_TRUE(text.contains("text serialForm.btnConnect CONNECT\n"));
  // Hidden controls and those outside the window are listed as not visible.
  const QPoint hur = WidgetOf(form)->mapToGlobal(QPoint(32, 560));
  EXPECT_TRUE(text.contains("serialForm.hUR " + QByteArray::number(hur.x()) + ' ' +
                            QByteArray::number(hur.y()) + " 137 28 1 0\n"));
  EXPECT_TRUE(text.contains(QByteArray("serialForm.connectingLabel ")));
  EXPECT_FALSE(text.contains(QByteArray(" 81 20 1 1\n")));
}

}  // namespace
}  // namespace vcl::qt::testing
