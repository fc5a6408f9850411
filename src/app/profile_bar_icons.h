#pragma once
#include <QIcon>
#include <QString>

namespace talonyx {

// The pictures of the profile menu's buttons, drawn in the colour of the skin's line icons so they need
// no image files. Null for a name without one.
QIcon ProfileMenuIcon(const QString& buttonName);

} // namespace talonyx
