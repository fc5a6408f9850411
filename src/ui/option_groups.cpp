/*
 * Collects buttons that carry a group name into exclusive QButtonGroups parented to an owner
 * object, one per name. Each group is found again by an object name built from the group name.
 */
#include "ui/option_groups.h"

#include <QAbstractButton>

#include "ui/controls.h"

namespace talonyx {

namespace {
QString GroupObjectName(const QString& name) {
    return QStringLiteral("_talonyx_group_") + name;
}
} // namespace

QButtonGroup* FindOptionGroup(const QObject* owner, const QString& name) {
    // Only direct children of the owner count, so the groups of a nested owner stay separate.
    return owner ? owner->findChild<QButtonGroup*>(GroupObjectName(name), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void JoinOptionGroups(QWidget* subtree, QObject* owner) {
    if (!subtree || !owner) return;
    QList<QAbstractButton*> buttons = subtree->findChildren<QAbstractButton*>();
    if (auto* self = qobject_cast<QAbstractButton*>(subtree)) buttons.prepend(self);
    for (QAbstractButton* button : buttons) {
        const QString name = Group(button);
        // Buttons without a group name, or already in any group, are left alone, so joining the
        // same subtree twice adds nothing.
        if (name.isEmpty() || button->group()) continue;
        QButtonGroup* group = FindOptionGroup(owner, name);
        if (!group) {
            group = new QButtonGroup(owner);
            group->setObjectName(GroupObjectName(name));
            group->setExclusive(true);
        }
        button->setCheckable(true);
        // Radio buttons would otherwise also exclude every sibling outside the group.
        button->setAutoExclusive(false);
        group->addButton(button);
    }
}

} // namespace talonyx
