#pragma once
#include <string_view>

#include <QString>

namespace talonyx {

// The device tables name their layouts as "XML/DeviceXml/mousedevice.xml"; our skin keeps the same
// relative paths with Qt Designer files, "XML/DeviceXml/mousedevice.ui". This is the one place that
// turns a table's name into a file of the skin.
QString UiLayoutFile(std::string_view tableName);

// A device page's layout: below the skin, or in `folder` by its file name alone when one is given (tests
// and layout work use a folder of their own).
QString PageLayoutFile(std::string_view tableName, const QString& folder);

} // namespace talonyx
