/*
 * Pure decisions for the close button, tray icon clicks and tray menu placement, taken only from
 * the flags and geometry passed in.
 */
#include "app/tray_behaviour.h"

#include "ui/popup_menu.h"

namespace talonyx {

CloseAction CloseButtonAction(bool trayAvailable) {
    return trayAvailable ? CloseAction::HideToTray : CloseAction::Minimise;
}

TrayClickAction TrayLeftClickAction(bool visible, bool minimised) {
    return (visible && !minimised) ? TrayClickAction::Hide : TrayClickAction::Show;
}

unsigned TrayMenuAlign(QPoint cursor, const QRect& screen) {
    if (!screen.isValid()) return kMenuAlignLeft | kMenuAlignTop;
    // The screen is split at its centre, and a cursor exactly on the centre counts as top or left.
    const unsigned vertical = cursor.y() > screen.center().y() ? kMenuAlignBottom : kMenuAlignTop;
    const unsigned horizontal = cursor.x() > screen.center().x() ? kMenuAlignRight : kMenuAlignLeft;
    return vertical | horizontal;
}

} // namespace talonyx
