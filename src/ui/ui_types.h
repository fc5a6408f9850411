#pragma once
#include <cstdint>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace talonyx {

// Message parameters keep the width of a pointer, so a record can travel by address in wParam.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Messages the toolkit layer itself delivers to a window's HandleMessage.
inline constexpr unsigned kMsgTrayIcon = 1025;  // lParam: mouse message below
inline constexpr unsigned kMsgMenuClick = 1145; // wParam: const MenuItemRecord*, valid during the call

// Mouse messages carried in lParam of kMsgTrayIcon; the numbers are the ones the window code compares.
inline constexpr LParam kMouseLButtonUp = 0x0202;
inline constexpr LParam kMouseLButtonDblClk = 0x0203;
inline constexpr LParam kMouseRButtonUp = 0x0205;
inline constexpr LParam kMouseMButtonUp = 0x0208;

// Notification types a window's Notify handler sees.
namespace notify {
inline constexpr char kWindowInit[] = "windowinit";
inline constexpr char kClick[] = "click";
inline constexpr char kSelectChanged[] = "selectchanged";
inline constexpr char kValueChanged[] = "valuechanged";
inline constexpr char kMoveValueChanged[] = "movevaluechanged";
inline constexpr char kItemSelect[] = "itemselect";
inline constexpr char kItemClick[] = "itemclick";
inline constexpr char kItemActivate[] = "itemactivate";
inline constexpr char kTextChanged[] = "textchanged";
inline constexpr char kKillFocus[] = "killfocus";
inline constexpr char kSetFocus[] = "setfocus";
inline constexpr char kWindowSize[] = "windowsize";
inline constexpr char kColorChanged[] = "colorchanged";
inline constexpr char kMouseLeave[] = "msleave";
inline constexpr char kMouseEnter[] = "msenter";
inline constexpr char kTimer[] = "timer";
inline constexpr char kReturn[] = "return";
inline constexpr char kMenu[] = "menu";
inline constexpr char kClickSelectEnd[] = "click_select_end";
} // namespace notify

// One notification: what happened, to which control (by name, and the control itself while it lives).
struct TNotifyUI {
    QString type;
    QString sender;
    QPointer<QWidget> control;
    WParam wParam = 0;
    LParam lParam = 0;

    bool Is(const char* t) const { return type == QLatin1String(t); }
};

} // namespace talonyx
