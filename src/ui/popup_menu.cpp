/*
 * Builds menus from layout files and places them by an alignment corner. Item clicks are forwarded
 * to an owner window as queued kMsgMenuClick messages.
 */
#include "ui/popup_menu.h"

#include <QPointer>

#include "ui/layout_builder.h"
#include "ui/resources.h"
#include "ui/text_ids.h"
#include "ui/ui_types.h"
#include "ui/window_base.h"

namespace talonyx {

QPoint MenuTopLeft(QPoint point, QSize size, unsigned align) {
    // Only the Right and Bottom bits move the menu. For example, point (100,200), size 80×50 and
    // Right|Bottom give (20,150); any other align gives (100,200).
    const int x = (align & kMenuAlignRight) ? point.x() - size.width() : point.x();
    const int y = (align & kMenuAlignBottom) ? point.y() - size.height() : point.y();
    return {x, y};
}

QMenu* BuildMenu(const QString& layoutFile) {
    CLayoutBuilder builder;
    QWidget* root = builder.Build(layoutFile);
    if (!root) return nullptr;
    auto* menu = qobject_cast<QMenu*>(root);
    if (!menu) {
        menu = root->findChild<QMenu*>();
        if (!menu) {
            qCWarning(lcUi).noquote()
                << QStringLiteral("menu layout %1 holds no menu").arg(ResolveResource(layoutFile));
            delete root;
            return nullptr;
        }
        // The menu is detached before the root is deleted, because deleting the root deletes its
        // children. Keeping its window flags lets it stay a popup.
        menu->setParent(nullptr, menu->windowFlags());
        delete root;
    }
    ApplyTextIds(menu);
    return menu;
}

void ConnectMenu(QMenu* menu, CWindowBase* owner) {
    if (!menu || !owner) return;
    QPointer<CWindowBase> target(owner);
    // The owner is the connection's context, so the connection ends when the window is destroyed.
    // The QPointer guards the queued call.
    QObject::connect(menu, &QMenu::triggered, owner, [target](QAction* action) {
        if (!target) return;
        // The record is copied now because a menu from ShowPopupMenu, along with its actions, is
        // deleted on close, before the queued call runs.
        MenuItemRecord record{action->objectName(), action->property("userdata").toString(), action->text(),
                              action->isChecked()};
        // Queued, so the owner sees the click after the menu is gone, as with any other message.
        QMetaObject::invokeMethod(
            target.data(),
            [target, record] {
                if (target) target->SendMessage(kMsgMenuClick, reinterpret_cast<WParam>(&record), 0);
            },
            Qt::QueuedConnection);
    });
}

QMenu* ShowPopupMenu(CWindowBase* owner, const QString& layoutFile, QPoint point, unsigned align) {
    QMenu* menu = BuildMenu(layoutFile);
    if (!menu) return nullptr;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ConnectMenu(menu, owner);
    menu->popup(MenuTopLeft(point, menu->sizeHint(), align));
    return menu;
}

} // namespace talonyx
