#pragma once
#include "app/device_hook.h"
#include "app/macro_page_actions.h"
#include "app/main_window.h"

namespace talonyx {

class CDevicePageUI;

// What the page event router asks of the main window. The page features that are not built yet are
// logged and go no further.
class CMainWnd::Routing : public RoutingHost {
public:
    explicit Routing(CMainWnd& window);

    CTirevaleUSBDevice* CurrentDevice() override { return window_.CurrentDevice(); }
    QWidget* FindControl(const QString& name) override { return window_.FindControl(name); }
    int ShowMessage(const QString& text, bool resourceText, int buttons) override;
    QSize ScreenSize() const override;
    void StartProfileApplyTimer(std::function<void()> apply) override;
    void WindowAction(RouteAction action, int index, const TNotifyUI& msg) override;
    void Forward(PageFeature feature, CTirevaleUSBDevice& device, const TNotifyUI& msg, int index,
                 int argument) override;
    QString SelectedProfileName(CTirevaleUSBDevice& device) override;
    void ShowProfileFunctionTab(CTirevaleUSBDevice& device, int type) override;
    bool SendAudioCaptureCommand(int command, int value) override;
    void KeyPicked(CTirevaleUSBDevice& device, int key) override;
    void DefaultsRestored(CTirevaleUSBDevice& device) override;
    bool SettleCurrentKeyChanges() override;

    // Asks about key changes of `device` that were not written yet; false when the user stays.
    bool SettleKeyChanges(CTirevaleUSBDevice& device);
    CDevicePageUI* PageOf(const CTirevaleUSBDevice& device) const;

    // The key page's key text edit took (true) or lost the focus (message 1054).
    void InputHook(bool on);
    // Ends a macro recording that runs.
    void StopRecording() { StopMacroRecording(macros_); }
    MacroPageContext& Macros() { return macros_; }

private:
    CMainWnd& window_;
    CDeviceHook hook_;
    MacroPageContext macros_;
};

} // namespace talonyx
