/*
 * Loads a Qt Designer layout through QUiLoader. Each widget is created by the window's hook first,
 * then the shared control factory, then Qt's own classes. Build records the reason for its latest
 * failure for LastError.
 */
#include "ui/layout_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/resources.h"

namespace talonyx {

CLayoutBuilder::CLayoutBuilder(CreationHook hook, const CControlFactory& factory)
    : hook_(std::move(hook)), factory_(factory) {}

QWidget* CLayoutBuilder::Build(const QString& file, QWidget* parent) {
    const QString path = ResolveResource(file);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("cannot open layout %1: %2").arg(path, in.errorString());
        qCWarning(lcUi).noquote() << lastError_;
        return nullptr;
    }
    // Images named in the layout are relative to the layout's own folder.
    setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget* root = load(&in, parent);
    if (!root) {
        lastError_ = QStringLiteral("cannot build layout %1: %2").arg(path, errorString());
        qCWarning(lcUi).noquote() << lastError_;
        return nullptr;
    }
    // Cleared on success, so LastError only ever reports the latest Build.
    lastError_.clear();
    return root;
}

QWidget* CLayoutBuilder::createWidget(const QString& className, QWidget* parent, const QString& name) {
    QWidget* widget = hook_ ? hook_(className, parent) : nullptr;
    if (!widget) widget = factory_.Create(className, parent);
    if (!widget) return QUiLoader::createWidget(className, parent, name);
    // A creator may have put the widget under another parent, but the loader expects it under the
    // parent it passed.
    if (widget->parentWidget() != parent) widget->setParent(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace talonyx
