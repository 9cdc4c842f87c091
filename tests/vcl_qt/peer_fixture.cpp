/*
 * Shares one widget set among all tests of the binary: main creates it before the run and deletes
 * it after. Around each test, SetUp puts a new TApplication on that set and TearDown deletes it,
 * so forms from NewForm last for one test only.
 */
#include "peer_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace vcl::qt::testing {

namespace {
QtWidgetSet* widgetSet = nullptr;
QString geometryPath;
}  // namespace

const QString& GeometryPath() { return geometryPath; }

QtWidgetSet& PeerTest::Ws() { return *widgetSet; }

void PeerTest::SetUp() {
  app = new TApplication;
  app->SetWidgetSet(widgetSet);
  watchdog_.setSingleShot(true);
  QObject::connect(&watchdog_, &QTimer::timeout, [] {
    std::fprintf(stderr, "test still waiting after 10 s: aborting\n");
    std::abort();
  });
  watchdog_.start(10000);
}

void PeerTest::TearDown() {
  watchdog_.stop();
  delete app;  // frees the forms, and with them their peers
  app = nullptr;
  // Runs the deletions Qt has deferred, so that none reaches the next test.
  Pump();
}

TForm* PeerTest::NewForm(const char* name, int width, int height) {
  TForm* form = nullptr;
  app->CreateForm(form);
  form->SetName(name);
  form->SetBounds(10, 10, width, height);
  return form;
}

// processEvents alone leaves deferred deletes pending, so they are sent by type. Handling one
// event may post another, hence three rounds; longer chains stay queued.
void PeerTest::Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace vcl::qt::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display
  // The 0 keeps a platform already set by the caller.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  using vcl::qt::testing::geometryPath;
  // The process id keeps test binaries running in parallel off each other's file.
  geometryPath = QDir::temp().filePath(QStringLiteral("vcl_qt_geometry_%1").arg(getpid()));
  setenv("VCL_GEOMETRY_FILE", geometryPath.toLocal8Bit().constData(), 1);
  vcl::qt::testing::widgetSet =
      static_cast<vcl::qt::QtWidgetSet*>(vcl::CreateWidgetSet("qt", argc, argv));
  const int rc = RUN_ALL_TESTS();
  delete vcl::qt::testing::widgetSet;
  QFile::remove(geometryPath);
  return rc;
}
