#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace talonyx {

// What the program had to do to the user's files on its own (a damaged document replaced, a profile
// list rebuilt or not storable) is told to the user once: a notice is a language text id with the
// texts for its "%1", "%2", ... Posting works from any thread; the notice is shown on the UI thread.
struct UserNotice {
    QString id;
    QStringList args;
};

// From now on notices are shown through `show`, called on `context`'s thread while `context` lives.
// Before that (and in tests without a window) they only go to the log.
void InstallUserNotices(QObject* context, std::function<void(const UserNotice&)> show);
void RemoveUserNotices();

// The same notice twice in one run is shown once.
void PostUserNotice(UserNotice notice);

} // namespace talonyx
