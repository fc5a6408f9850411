#pragma once
#include <QString>

namespace talonyx {

// Control names are compared without case: the layouts and the routing tables do not always write
// them alike.
inline bool IsControl(const QString& name, const char* control) {
    return name.compare(QLatin1String(control), Qt::CaseInsensitive) == 0;
}
inline bool HasPrefix(const QString& name, const char* prefix) {
    return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace talonyx
