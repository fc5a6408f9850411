/*
 * Keeps one process-wide map from class names to creation functions; Create looks a name up and
 * calls its function with the given parent, returning null for an unknown name.
 */
#include "ui/control_factory.h"

#include "ui/color_palette.h"

namespace talonyx {

CControlFactory& CControlFactory::Instance() {
    // The toolkit's own controls are always there; the program adds its page controls at start-up.
    static CControlFactory factory = [] {
        CControlFactory f;
        f.Register(QStringLiteral("CColorPaletteUI"),
                   [](QWidget* parent) { return new CColorPaletteUI(parent); });
        return f;
    }();
    return factory;
}

void CControlFactory::Register(const QString& className, CreateFunction create) {
    creators_[className] = std::move(create);
}

bool CControlFactory::IsRegistered(const QString& className) const {
    return creators_.contains(className);
}

QWidget* CControlFactory::Create(const QString& className, QWidget* parent) const {
    auto it = creators_.find(className);
    // A name registered with an empty function counts as registered but still creates nothing.
    if (it == creators_.end() || !it->second) return nullptr;
    return it->second(parent);
}

} // namespace talonyx
