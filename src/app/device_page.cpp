/*
 * Builds a device's settings page from its layout file and gives the device object a narrow view
 * of it. FromLayout puts the built control tree in a margin-free vertical layout, finds the
 * selection panel by name or else by class, and records the panel's key buttons in child order.
 * MakeBinding hands out an adapter that holds guarded pointers to the page and to the live buttons
 * of that moment, so the device's button numbers follow that order. The adapter looks up the
 * page's lighting, shooting, profile, macro and key controls on each call and does nothing once
 * the page or the control is gone.
 */
#include "app/device_page.h"

#include <QVBoxLayout>

#include "app/app_log.h"
#include "app/device_profile_ui.h"
#include "app/key_set_control.h"
#include "app/light_control.h"
#include "app/macro_control.h"
#include "app/mouse_page.h"
#include "app/shoot_control.h"
#include "platform/folders.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/select_panel.h"

namespace talonyx {

namespace {

// The device may hold its binding longer than the main window keeps the page: every call checks that
// the page is still there.
class DevicePageAdapter : public DevicePageBinding {
public:
    // The buttons are copied once, when the binding is made: buttons recorded later are not seen,
    // and a button deleted afterwards keeps its slot as a null pointer, so the numbers stay the
    // same.
    explicit DevicePageAdapter(CDevicePageUI* page) : page_(page) {
        if (page) {
            for (CDeviceKeyButtonUI* button : page->Buttons())
                buttons_.emplace_back(button);
        }
    }

    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> out;
        out.reserve(buttons_.size());
        for (const auto& button : buttons_) {
            // A deleted button still gives an empty entry in its slot, so entry n keeps matching
            // button n of ShowButtonColour and EnableButton.
            if (!button) {
                out.push_back({});
                continue;
            }
            // Each entry pairs the button's object name with its user data, both as standard
            // strings.
            out.push_back({button->objectName().toStdString(), UserData(button).toStdString()});
        }
        return out;
    }

    bool ButtonVisible(size_t button) const override {
        const CDeviceKeyButtonUI* b = At(button);
        // Pages that are not the current tab still show their LEDs when they come up.
        return b && page_ && b->isVisibleTo(page_);
    }

    void ShowButtonColour(size_t button, uint32_t packedColour, uint8_t level) override {
        if (CDeviceKeyButtonUI* b = At(button)) b->SetLight(packedColour, level, true);
    }

    void EnableButton(size_t button, bool enabled) override {
        if (CDeviceKeyButtonUI* b = At(button)) b->setEnabled(enabled);
    }

    bool SelectTabPage(std::string_view layout, int page) override {
        if (!page_) return false;
        // Picks page `page` of the tab control named `layout` inside this page; the lookup's
        // result is handed on as it is, also when nothing carries that name.
        return talonyx::SelectTabPage(FindSubControl(page_, QString::fromUtf8(layout)), page);
    }

    void Refresh() override {
        if (page_) page_->update();
    }

    void ShowLighting(int kind, const std::vector<EffectEntry>& effects, const LightInfo& light) override {
        auto* control = page_ ? page_->LightControl() : nullptr;
        if (!control) return;
        // The effects of the kind are bound before the state is shown, so the state is shown
        // against this kind's effect list.
        control->Bind(kind, effects);
        control->ShowState(light);
    }

    void SetUpShooting(const std::filesystem::path& userFolder,
                       const std::filesystem::path& defaultFolder) override {
        CShootControlUI* control = page_ ? page_->ShootControl() : nullptr;
        if (!control) return;
        control->SetUserFolder(userFolder);
        control->SetDefaultFolder(defaultFolder);
        // Only after both folders are set is the shooting page bound; then the first gun and the
        // first bullet (index 0 each) are selected.
        control->BindShootPage();
        control->SelectGun(0);
        control->SelectBullet(0);
    }

    void ShowMouseSettings(const MouseSettingsView& view) override {
        // A page helper is made for each call, with the view's scale, and shows the whole view.
        if (page_) MousePerformancePage(*page_, view.scale).Show(view);
    }

    // The keyboard changed its profiles by itself: the bar shows the list as the files hold it now.
    void ReloadProfileList() override {
        if (CDeviceProfileUI* control = page_ ? page_->ProfileControl() : nullptr) control->LoadList();
    }

    std::string SetUpProfiles(int kind, const std::filesystem::path& userFolder,
                              const std::filesystem::path& defaultDocument) override {
        CDeviceProfileUI* control = page_ ? page_->ProfileControl() : nullptr;
        // An empty string when the page has no profile selector; otherwise the selector's selected
        // profile id after its set-up.
        return control ? control->SetUp(kind, userFolder, defaultDocument) : std::string();
    }

    void SetUpMacroEditor(const std::filesystem::path& folder) override {
        CMacroControlUI* control = page_ ? page_->MacroControl() : nullptr;
        if (!control) return;
        // The macro folder is set together with the user data root before the list is loaded from
        // it.
        control->SetMacroFolder(folder, UserDataRoot());
        control->LoadMacroList();
    }

    void SetUpKeyEditor(int kind, const std::vector<std::string>& macroNames) override {
        if (CKeySetControlUI* control = page_ ? page_->KeySetControl() : nullptr)
            control->SetUp(kind, macroNames);
    }

    void ShowKeyAssignment(const KeyAssignmentRecord& record,
                           const std::vector<std::string>& macroNames) override {
        if (CKeySetControlUI* control = page_ ? page_->KeySetControl() : nullptr)
            control->ShowRecord(record, macroNames);
    }

    void ShowKeyFunctions(const std::vector<KeyFunctionView>& keys,
                          const std::vector<std::string>& macroNames) override {
        if (page_) ShowKeyCaptions(*page_, keys, macroNames);
    }

private:
    CDeviceKeyButtonUI* At(size_t button) const {
        // An index past the end gives null, and so does a deleted button through its guarded
        // pointer, so one null check covers both.
        return button < buttons_.size() ? buttons_[button].data() : nullptr;
    }

    // Guarded pointers turn null when their widget is deleted; this is what lets the binding
    // outlive the page.
    QPointer<CDevicePageUI> page_;
    std::vector<QPointer<CDeviceKeyButtonUI>> buttons_;
};

} // namespace

CDevicePageUI::CDevicePageUI(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // Without margins or spacing the built content fills the whole page.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CDevicePageUI* CDevicePageUI::FromLayout(const QString& file, QWidget* parent, const CreationHook& hook) {
    CLayoutBuilder builder(hook);
    // The page is made first so the builder can put the content under it; when building fails the
    // page is deleted with whatever was built under it.
    auto* page = new CDevicePageUI(parent);
    QWidget* content = builder.Build(file, page);
    if (!content) {
        qCWarning(lcApp) << "device page" << file << "cannot be built:" << builder.LastError();
        delete page;
        return nullptr;
    }
    page->layoutFile_ = file;
    // For content named "keyboard" the page is named "keyboard_page".
    page->setObjectName(content->objectName() + QLatin1String("_page"));
    page->layout()->addWidget(content);
    // The layouts name the panel; a layout that only has the class still works.
    QWidget* panel = FindSubControl(content, QString::fromLatin1(kSelectPanelName));
    // Falls back to the first selection panel found by class anywhere under the content.
    if (!panel) panel = content->findChild<CSelectPanelUI*>();
    page->panel_ = panel;
    if (panel) {
        // Only buttons inside the panel are recorded, at any depth, in the order findChildren
        // gives.
        for (CDeviceKeyButtonUI* button : panel->findChildren<CDeviceKeyButtonUI*>())
            page->buttons_.emplace_back(button);
    }
    return page;
}

std::vector<CDeviceKeyButtonUI*> CDevicePageUI::Buttons() const {
    std::vector<CDeviceKeyButtonUI*> out;
    // Buttons deleted since are skipped, so a binding made later numbers the remaining buttons
    // from 0 again.
    for (const auto& button : buttons_)
        if (button) out.push_back(button);
    return out;
}

std::unique_ptr<DevicePageBinding> CDevicePageUI::MakeBinding() {
    return std::make_unique<DevicePageAdapter>(this);
}

CDeviceProfileUI* CDevicePageUI::ProfileControl() const {
    // A recursive search for the first child of the type; null when the page has none.
    return findChild<CDeviceProfileUI*>();
}

CKeySetControlUI* CDevicePageUI::KeySetControl() const {
    return findChild<CKeySetControlUI*>();
}

CMacroControlUI* CDevicePageUI::MacroControl() const {
    return findChild<CMacroControlUI*>();
}

void CDevicePageUI::ShowSameControl(bool on) {
    if (QWidget* same = FindSubControl(this, QString::fromLatin1(kSameControlName))) same->setVisible(on);
    // Both the named control and the lighting control's option follow `on`, each only when
    // present.
    if (CLightControlUI* control = LightControl()) control->SetSameAvailable(on);
}

CLightControlUI* CDevicePageUI::LightControl() const {
    return FindSubControl<CLightControlUI>(this, QString::fromLatin1(CLightControlUI::kItemName));
}

CShootControlUI* CDevicePageUI::ShootControl() const {
    return FindSubControl<CShootControlUI>(this, QString::fromLatin1(CShootControlUI::kItemName));
}

} // namespace talonyx
