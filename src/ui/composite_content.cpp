/*
 * Gives a composite control a zero-margin, zero-spacing horizontal layout and puts in it the
 * single widget the layout builder makes from the file, returning that widget.
 */
#include "ui/composite_content.h"

#include <QHBoxLayout>

#include "ui/layout_builder.h"
#include "ui/resources.h"

namespace talonyx {

QWidget* BuildCompositeContent(QWidget& owner, const QString& file, const char* what) {
    auto* layout = new QHBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CLayoutBuilder builder;
    QWidget* content = builder.Build(file, &owner);
    if (!content) {
        qCWarning(lcUi) << what << "cannot be built:" << builder.LastError();
        return nullptr;
    }
    layout->addWidget(content);
    return content;
}

} // namespace talonyx
