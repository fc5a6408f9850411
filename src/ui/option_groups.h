#pragma once
#include <QButtonGroup>
#include <QWidget>

namespace talonyx {

// Puts every button at or below `subtree` that has a "group" property into the exclusive group of
// that name kept by `owner` (one group per name and owner), making it checkable.
void JoinOptionGroups(QWidget* subtree, QObject* owner);
// The group of that name kept by `owner`, or null.
QButtonGroup* FindOptionGroup(const QObject* owner, const QString& name);

} // namespace talonyx
