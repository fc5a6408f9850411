#pragma once
#include <QLoggingCategory>
#include <QString>

namespace talonyx {

Q_DECLARE_LOGGING_CATEGORY(lcUi)

// The skin folder: layout, menu and image files named by windows are looked up below it; style
// sheets reach its files with the "skin:" prefix.
void SetResourceFolder(const QString& folder);
QString ResourceFolder();
// An absolute path stays as it is; a relative one is taken below the resource folder.
QString ResolveResource(const QString& name);

} // namespace talonyx
