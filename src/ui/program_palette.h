#pragma once

class QApplication;
class QPalette;

namespace talonyx {

// The colours of the program's dark look as a palette, so every window Qt draws for it (file dialogs,
// their questions, drop-down lists) is dark with light text like the program's own windows, whatever
// the desktop's style. The style sheet refines the program's own controls on top of it.
QPalette ProgramPalette();
// Fusion (which honours a palette everywhere) with ProgramPalette().
void ApplyProgramPalette(QApplication& app);

} // namespace talonyx
