/*
 * Registers the real control classes with the control factory under their layout names, then gives
 * every remaining name in kControlClassNames a placeholder widget, so each name in that list
 * resolves to something when a layout is built.
 */
#include "app/control_classes.h"

#include "app/device_profile_ui.h"
#include "app/key_set_control.h"
#include "app/light_control.h"
#include "app/shoot_control.h"
#include "app/macro_control.h"
#include "app/update_list_item.h"
#include "ui/control_factory.h"

namespace talonyx {

CPlaceholderControl::CPlaceholderControl(const QString& className, QWidget* parent)
    : QWidget(parent), className_(className) {}

void RegisterControlClasses() {
    CControlFactory& factory = CControlFactory::Instance();
    RegisterControl<CDeviceProfileUI>(QStringLiteral("CDeviceProfileUI"));
    RegisterControl<CKeySetControlUI>(QStringLiteral("CKeySetControlUI"));
    RegisterControl<CUpdateInfoListItemUI>(QStringLiteral("CUpdateInfoListItemUI"));
    RegisterControl<CLightControlUI>(QStringLiteral("CLightControlUI"));
    RegisterControl<CShootControlUI>(QStringLiteral("CShootControlUI"));
    RegisterControl<CMacroControlUI>(QStringLiteral("CMacroControlUI"));
    // This runs after the real registrations, so IsRegistered skips their names, and each
    // placeholder lambda captures its own class name.
    for (const char* name : kControlClassNames) {
        const QString className = QString::fromLatin1(name);
        if (factory.IsRegistered(className)) continue;
        factory.Register(className,
                         [className](QWidget* parent) { return new CPlaceholderControl(className, parent); });
    }
}

} // namespace talonyx
