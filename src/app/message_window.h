#pragma once
#include <QString>

class QWidget;

namespace talonyx {

// The program's message box, built from skin/message.ui. Shows `text` (a language text id when
// `resourceText` is set, else shown as it is) with OK only (buttons 0) or OK and Cancel (buttons 1),
// modally, and returns 1 when the user confirmed, 0 otherwise.
int ShowMessage(QWidget* parent, const QString& title, const QString& text, int dpi, bool resourceText, int buttons);

} // namespace talonyx
