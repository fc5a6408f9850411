#pragma once
#include <functional>
#include <map>

#include <QString>
#include <QWidget>

namespace talonyx {

// Class name → creation function, for the program's own controls named in layout files.
class CControlFactory {
public:
    using CreateFunction = std::function<QWidget*(QWidget* parent)>;

    static CControlFactory& Instance();

    // A second registration of a name replaces the first.
    void Register(const QString& className, CreateFunction create);
    bool IsRegistered(const QString& className) const;
    // Null for a name nobody registered.
    QWidget* Create(const QString& className, QWidget* parent = nullptr) const;

private:
    std::map<QString, CreateFunction> creators_;
};

// Registration of a default-constructible control class: RegisterControl<CLightControlUI>("CLightControlUI").
template <class Control> void RegisterControl(const QString& className) {
    CControlFactory::Instance().Register(className, [](QWidget* parent) {
        auto* control = new Control();
        control->setParent(parent);
        return control;
    });
}

} // namespace talonyx
