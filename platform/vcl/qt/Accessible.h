#pragma once
// What screen readers learn of the peers beyond Qt's own: combo boxes named
// by their label rather than their value, the status bar's panel texts.
#include <QWidget>

namespace vcl::qt {

// Once per application, after QApplication exists.
void InstallAccessibleFactory();

// The status bar's texts changed: readers that follow it announce them.
void NoteAccessibleNameChanged(QWidget* w);

}  // namespace vcl::qt
