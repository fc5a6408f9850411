#pragma once
#include <QString>

namespace talonyx {

// Writes a PNG of every window that is shown, and of the tray menu, into `folder` (created when
// missing), named after the window ("MainWnd.png", "menu.png"). Returns the number of files written;
// a file that cannot be written is reported and skipped.
int WriteScreenshots(const QString& folder);

} // namespace talonyx
