#pragma once
#include <functional>

#include <QString>
#include <QUiLoader>

#include "ui/control_factory.h"

namespace talonyx {

// A window's chance to create a control for a class name of its layout before anyone else; null
// passes the name on.
using CreationHook = std::function<QWidget*(const QString& className, QWidget* parent)>;

// Builds a control tree from a Qt Designer layout file. Class names are resolved by the creation
// hook, then the control factory, then Qt's own classes.
class CLayoutBuilder : public QUiLoader {
public:
    explicit CLayoutBuilder(CreationHook hook = {},
                            const CControlFactory& factory = CControlFactory::Instance());

    // The root of the new tree, or null (with a warning naming the file and the reason) when the
    // file is missing or is not a layout. A relative name is looked up in the resource folder.
    QWidget* Build(const QString& file, QWidget* parent = nullptr);
    const QString& LastError() const { return lastError_; }

protected:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;

private:
    CreationHook hook_;
    const CControlFactory& factory_;
    QString lastError_;
};

} // namespace talonyx
