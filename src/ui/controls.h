#pragma once
#include <QString>
#include <QVariant>
#include <QWidget>

#include "ui/ui_types.h"

class QAbstractButton;

namespace talonyx {

class CWindowBase;

// Dynamic properties a layout file may set on its controls.
namespace prop {
inline constexpr char kGroup[] = "group";               // option group name, exclusive per window
inline constexpr char kBindTabName[] = "bindtabname";   // stacked/tab widget a button switches
inline constexpr char kBindTabIndex[] = "bindtabindex"; // its page
inline constexpr char kUserData[] = "userdata";
inline constexpr char kTextId[] = "textid";
inline constexpr char kContextMenu[] = "contextmenu"; // true: a right click sends "menu"
inline constexpr char kNumbersOnly[] = "numbersonly";
inline constexpr char kMinValue[] = "minvalue";
inline constexpr char kMaxValue[] = "maxvalue";
inline constexpr char kFontId[] = "fontid";
} // namespace prop

// The window a control belongs to, or null while it is not inside one.
CWindowBase* OwnerWindow(const QWidget* control);

// The named control at or below `parent`, or null.
QWidget* FindSubControl(const QWidget* parent, const QString& name);
template <class T> T* FindSubControl(const QWidget* parent, const QString& name) {
    return qobject_cast<T*>(FindSubControl(parent, name));
}

// Hands a notification from `control` to its window's Notify handler. Custom controls report
// their own events ("click_select_end", "colorchanged") through this.
void SendNotify(QWidget* control, const QString& type, WParam wParam = 0, LParam lParam = 0);

void SetUserData(QObject* control, const QString& data);
QString UserData(const QObject* control);

// Options: checkable buttons, optionally in a group of the window.
bool IsSelected(const QWidget* option);
// Unlike a plain setChecked, deselecting the selected option of an exclusive group works, and
// `notify` false changes the state without a "selectchanged".
void SetSelected(QWidget* option, bool selected, bool notify = true);
QString Group(const QWidget* option);

// Combo boxes and item views; `notify` false selects without an "itemselect".
bool SelectItem(QWidget* control, int index, bool notify = true);
int SelectedItem(const QWidget* control);

// Stacked or tab widgets: shows page `index`; false when there is no such page.
bool SelectTabPage(QWidget* tabLayout, int index);
// The page a button's "bindtabname"/"bindtabindex" name; false when it names none.
bool SelectBoundTab(QAbstractButton* button);

// True while a change made with notify false is running, so the event bridge keeps quiet.
bool IsNotificationSuppressed(const QObject* control);

} // namespace talonyx
