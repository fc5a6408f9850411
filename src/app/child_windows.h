#pragma once
#include <array>
#include <functional>

#include <QPointer>

#include "ui/ui_types.h"
#include "ui/window_base.h"

namespace talonyx {

// The windows the main window opens on top of itself, each at most once at a time.
enum class ChildWindow { Settings, About, ColourPicker, AudioStyle };

class ChildWindows {
public:
    // Makes a new, created window of that kind owned by `owner`, or null.
    using Factory = std::function<CWindowBase*(QWidget* owner)>;

    void SetFactory(ChildWindow kind, Factory factory);
    bool Available(ChildWindow kind) const;

    // Shows a window of that kind modally and returns when it is closed; one that is open already
    // comes to the front instead. False when this build has no such window or it cannot be made.
    bool Open(ChildWindow kind, QWidget* owner, bool centred);
    CWindowBase* Find(ChildWindow kind) const;
    // Closes every open one (each ends its modal loop).
    void CloseAll();

private:
    static constexpr size_t kKinds = 4;
    std::array<Factory, kKinds> factories_;
    std::array<QPointer<CWindowBase>, kKinds> open_;
};

} // namespace talonyx
