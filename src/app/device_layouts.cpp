/*
 * Turns a device table's layout name into a Qt Designer file path: under the skin, or by file name
 * alone in a given folder.
 */
#include "app/device_layouts.h"

#include <QDir>
#include <QFileInfo>

namespace talonyx {

QString UiLayoutFile(std::string_view tableName) {
    QString name = QString::fromUtf8(tableName.data(), static_cast<qsizetype>(tableName.size()));
    name.replace(u'\\', u'/');
    // Example: "XML\Dev\a.XML" becomes "XML/Dev/a.ui".
    if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) name.chop(4);
    return name + QLatin1String(".ui");
}

QString PageLayoutFile(std::string_view tableName, const QString& folder) {
    const QString file = UiLayoutFile(tableName);
    if (folder.isEmpty()) return file;
    return QDir(folder).filePath(QFileInfo(file).fileName());
}

} // namespace talonyx
