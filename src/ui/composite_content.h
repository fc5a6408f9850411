#pragma once
#include <QString>

class QWidget;

namespace talonyx {

// Builds the layout file `file` as the only child of a composite control `owner`, filling it without
// margins, as the pages built from their own layout (lighting, key editor, shooting area) are. Null,
// with a warning naming `what`, when the file cannot be built.
QWidget* BuildCompositeContent(QWidget& owner, const QString& file, const char* what);

} // namespace talonyx
