#pragma once
#include <QLoggingCategory>

namespace talonyx {

// The program shell: start-up, the main window, its workers. Info lines (interfaces coming and going,
// where the window went) are on by default; traces are debug.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace talonyx
