#pragma once
#include <QMenu>
#include <QPoint>
#include <QSize>
#include <QString>

namespace talonyx {

class CWindowBase;

// What a menu click tells the owner window (message kMsgMenuClick, wParam = const MenuItemRecord*,
// valid during the call; the receiver frees nothing).
struct MenuItemRecord {
    QString name;     // the item's object name
    QString userData; // its "userdata" property
    QString text;     // the text shown
    bool checked = false;
};

// Which corner of the menu sits on the point it is shown at. Left|Top (6) opens to the right and
// down from the point; Right|Bottom (24) opens to the left and up.
enum MenuAlign : unsigned {
    kMenuAlignLeft = 1u << 1,
    kMenuAlignTop = 1u << 2,
    kMenuAlignRight = 1u << 3,
    kMenuAlignBottom = 1u << 4,
};

// Where the top-left corner of a menu of `size` goes for `align` at `point`.
QPoint MenuTopLeft(QPoint point, QSize size, unsigned align);

// Builds the first menu of a menu layout file (a Qt Designer file whose top widget is a QMenu, or
// which holds one), with text ids translated. Null (with a warning) when there is none.
QMenu* BuildMenu(const QString& layoutFile);

// Sends owner kMsgMenuClick for every item triggered in `menu` (and its submenus), after the menu
// has closed.
void ConnectMenu(QMenu* menu, CWindowBase* owner);

// Builds the menu, shows it at the screen `point` and deletes it when it closes. Null on failure.
QMenu* ShowPopupMenu(CWindowBase* owner, const QString& layoutFile, QPoint point,
                     unsigned align = kMenuAlignLeft | kMenuAlignTop);

} // namespace talonyx
