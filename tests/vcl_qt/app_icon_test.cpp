// The program's icon comes from the installed hicolor icons, found without the
// icon theme, which the widget set keeps to its own glyphs.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "AppIcon.h"
#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

void WriteIcon(const QString& dataDir, int size, QColor colour, const QString& name = "x") {
  const QString dir = dataDir + QString("/icons/hicolor/%1x%1/apps").arg(size);
  ASSERT_TRUE(QDir().mkpath(dir));
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(dir + "/" + name + ".png"));
}

QColor CentreOf(const QIcon& icon, int size) {
  return icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2);
}

TEST(AppIcon, TakesEverySizeAndTheFirstFolderWinsASize) {
  QTemporaryDir prefix, system;
  WriteIcon(prefix.path(), 16, Qt::red);
  WriteIcon(prefix.path(), 48, Qt::red);
  WriteIcon(system.path(), 48, Qt::blue);
  WriteIcon(system.path(), 128, Qt::blue);
  WriteIcon(system.path(), 64, Qt::blue, "other");

  // Size 48 lies in both folders and must come from the first, so red; 128 is only in the second,
  // so blue. The 64 belongs to another name and must not appear.
  const QIcon icon = InstalledAppIcon("x", {prefix.path(), system.path()});
  QList<QSize> sizes = icon.availableSizes();
  // Sorted by width so that the comparison does not depend on the order in which the icon lists
  // its sizes.
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {48, 48}, {128, 128}}));
  EXPECT_EQ(CentreOf(icon, 48), QColor(Qt::red));
  EXPECT_EQ(CentreOf(icon, 128), QColor(Qt::blue));
}

TEST(AppIcon, NothingInstalledOrANameThatIsAPathGivesNone) {
  QTemporaryDir dir;
  WriteIcon(dir.path(), 48, Qt::red);
  EXPECT_TRUE(InstalledAppIcon("missing", {dir.path()}).isNull());
  EXPECT_TRUE(InstalledAppIcon("", {dir.path()}).isNull());
  EXPECT_TRUE(InstalledAppIcon("../48x48/apps/x", {dir.path() + "/icons/hicolor/16x16"}).isNull());
}

using ApplicationIcon = PeerTest;

TEST_F(ApplicationIcon, NamesTheDesktopEntryAndGivesTheWindowsTheIcon) {
  QTemporaryDir home, system;
  WriteIcon(system.path(), 32, Qt::green, "io.example.Tool");
  // The variables are set only around SetIconName, so the lookup has to happen within that call.
  // The empty home folder keeps icons installed for the real user out of the result.
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
  app->SetIconName("io.example.Tool");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_DATA_DIRS");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "io.example.Tool");
  EXPECT_EQ(QApplication::windowIcon().availableSizes(), (QList<QSize>{{32, 32}}));
  TForm* form = NewForm("Form1");
  form->Show();
  EXPECT_EQ(WidgetOf(form)->windowIcon().availableSizes(), (QList<QSize>{{32, 32}}));
}

}  // namespace
}  // namespace vcl::qt::testing
