#include "AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vcl::qt {

QStringList AppIconDataDirs() {
  QStringList dirs;
  dirs << QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share");
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  dirs << (home.isEmpty() ? QDir::homePath() + "/.local/share" : home);
  QString system = qEnvironmentVariable("XDG_DATA_DIRS");
  if (system.isEmpty()) system = "/usr/local/share:/usr/share";
  dirs << system.split(':', Qt::SkipEmptyParts);
  return dirs;
}

QIcon InstalledAppIcon(const QString& name, const QStringList& dataDirs) {
  // A plain file name only: the name comes from the program, but a path in
  // it must not reach outside the icon folders.
  if (name.isEmpty() || name.contains('/') || name.startsWith('.')) return {};
  QIcon icon;
  QSet<QString> sizes;
  for (const QString& dir : dataDirs) {
    const QDir hicolor(dir + "/icons/hicolor");
    for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString file = hicolor.filePath(size + "/apps/" + name + ".png");
      if (sizes.contains(size) || !QFileInfo(file).isFile()) continue;
      icon.addFile(file);
      sizes.insert(size);
    }
  }
  return icon;
}

}  // namespace vcl::qt
