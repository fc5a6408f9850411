#include "ui/resources.h"

#include <QDir>

namespace talonyx {

Q_LOGGING_CATEGORY(lcUi, "talonyx.ui", QtWarningMsg)

namespace {
QString& Folder() {
    static QString folder;
    return folder;
}
} // namespace

void SetResourceFolder(const QString& folder) {
    Folder() = folder;
    // Style sheets name images as "skin:images/x.png" wherever the program was started from.
    QDir::setSearchPaths(QStringLiteral("skin"), {folder});
}

QString ResourceFolder() {
    return Folder();
}

QString ResolveResource(const QString& name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || Folder().isEmpty()) return name;
    return QDir(Folder()).filePath(name);
}

} // namespace talonyx
