#pragma once
#include <functional>

class QWidget;

namespace talonyx {

// Calls `done` once, when the event loop turns after the first paint of any widget of the top-level
// `window` (so the pixels of that paint have gone out to the display). Nothing happens if the window
// goes away first.
void AfterFirstPaint(QWidget* window, std::function<void()> done);

} // namespace talonyx
