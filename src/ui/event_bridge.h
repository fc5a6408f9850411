#pragma once
#include <QWidget>

namespace talonyx {

// Makes every control at or below `subtree` report its events as notifications to its window:
//   buttons "click"; checkable options "selectchanged" (wParam = selected; within a group only the
//   newly selected one reports); sliders "movevaluechanged" while dragged and "valuechanged" (wParam
//   = value) when a user change ends; combo boxes and item views "itemselect" (wParam = new index,
//   lParam = old one), item views also "itemclick" and "itemactivate" (wParam = row); line edits
//   "textchanged" (typing only) and "return"; every control "setfocus", "killfocus", "msenter",
//   "msleave", and "menu" (wParam/lParam = screen x/y) when its "contextmenu" property is true.
// Buttons with "bindtabname" switch their page. Wiring a control twice does nothing.
void WireNotifications(QWidget* subtree);

} // namespace talonyx
