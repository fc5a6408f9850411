#include "ui/radio_macro_button.h"

#include <QIcon>

#include "ui/resources.h"

namespace talonyx {

CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent) : QPushButton(parent) {}

void CRedioMacroButtonUI::SetRedioImage(const QString& image) {
    redioImage_ = image;
    // QIcon reads vector pictures at whatever size the style asks for.
    setIcon(image.isEmpty()
                ? QIcon()
                : QIcon(image.startsWith(QLatin1String("skin:")) ? image : ResolveResource(image)));
}

} // namespace talonyx
