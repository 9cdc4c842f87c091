#pragma once
// The forms were drawn for the classic system colours, and the model paints
// some of them itself (clBtnFace panels, a lamp invisible against its panel),
// so every colour role comes from that one scheme, never half from the
// desktop: text then contrasts with what it stands on under any theme.
#include <QPalette>

namespace vcl::qt {

QPalette ClassicPalette();

// Makes it the application's palette: every role set, so a desktop theme
// (a dark one too) changes nothing of it, now or when it changes later.
void InstallClassicPalette();

}  // namespace vcl::qt
