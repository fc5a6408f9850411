#pragma once
#include <QPoint>
#include <QRect>

namespace talonyx {

// The close button sends the window to the tray; on a desktop without one the window could never be
// brought back that way, so it is minimised instead.
enum class CloseAction { HideToTray, Minimise };
CloseAction CloseButtonAction(bool trayAvailable);

// A left click on the tray icon hides a window the user can see and brings back any other.
enum class TrayClickAction { Hide, Show };
TrayClickAction TrayLeftClickAction(bool visible, bool minimised);

// The corner of the tray menu that sits on the cursor, so the menu opens away from the screen edge
// the tray is on (a kMenuAlign* combination).
unsigned TrayMenuAlign(QPoint cursor, const QRect& screen);

} // namespace talonyx
