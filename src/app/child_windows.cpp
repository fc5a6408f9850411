/*
 * Keeps one factory and one guarded window pointer per child window kind, indexed by the enum's
 * value. Open brings an open window to the front. Otherwise it makes one with the factory, runs it
 * modally, then schedules its deletion and clears the slot. CloseAll closes any that are still
 * open, which ends their modal loops.
 */
#include "app/child_windows.h"

#include "app/app_log.h"

namespace talonyx {

namespace {
size_t Index(ChildWindow kind) {
    return static_cast<size_t>(kind);
}

const char* KindName(ChildWindow kind) {
    switch (kind) {
    case ChildWindow::Settings:
        return "settings";
    case ChildWindow::About:
        return "about";
    case ChildWindow::ColourPicker:
        return "colour picker";
    case ChildWindow::AudioStyle:
        return "audio style";
    }
    return "child";
}
} // namespace

void ChildWindows::SetFactory(ChildWindow kind, Factory factory) {
    factories_[Index(kind)] = std::move(factory);
}

bool ChildWindows::Available(ChildWindow kind) const {
    return static_cast<bool>(factories_[Index(kind)]);
}

bool ChildWindows::Open(ChildWindow kind, QWidget* owner, bool centred) {
    QPointer<CWindowBase>& slot = open_[Index(kind)];
    // ShowModal blocks, so a second Open for the same kind can only come from inside that window's
    // loop; it just raises the window.
    if (slot) {
        slot->raise();
        slot->activateWindow();
        return true;
    }
    if (!Available(kind)) {
        qCInfo(lcApp) << "this build has no" << KindName(kind) << "window";
        return false;
    }
    CWindowBase* window = factories_[Index(kind)](owner);
    if (!window) {
        qCWarning(lcApp) << "the" << KindName(kind) << "window could not be made";
        return false;
    }
    slot = window;
    if (centred) window->CenterWindow();
    window->ShowModal();
    // The window may have freed itself already; the guard then reads null.
    if (slot) slot->deleteLater();
    // Clearing the slot lets the next Open make a fresh window even if deleteLater has not run
    // yet.
    slot.clear();
    return true;
}

CWindowBase* ChildWindows::Find(ChildWindow kind) const {
    return open_[Index(kind)].data();
}

void ChildWindows::CloseAll() {
    for (auto& window : open_)
        if (window) window->Close(0);
}

} // namespace talonyx
