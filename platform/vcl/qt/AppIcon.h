#pragma once
// The program's own icon, as installed beside it or for the desktop. The
// theme lookup cannot find it: the widget set points Qt's icon theme at its
// built-in glyphs only.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace vcl::qt {

// Where installed icons live, most specific first: the share folder of the
// prefix the program runs from, $XDG_DATA_HOME, then $XDG_DATA_DIRS.
QStringList AppIconDataDirs();

// Every hicolor size of `name` under `dataDirs` (icons/hicolor/NxN/apps/
// name.png), the first folder that has a size winning; null when none has.
QIcon InstalledAppIcon(const QString& name, const QStringList& dataDirs);

}  // namespace vcl::qt
