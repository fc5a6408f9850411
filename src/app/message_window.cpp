#include "app/message_window.h"

// Placeholder until the message window lands.
namespace talonyx {

int ShowMessage(QWidget*, const QString&, const QString&, int, bool, int) {
    return 0;
}

} // namespace talonyx
