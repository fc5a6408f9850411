/*
 * Keeps one process-wide record, guarded by a mutex, of the notice target and of every notice
 * posted. Each new id and argument pair is logged. While a target is installed, the notice is also
 * queued to run the show function on the context's thread.
 */
#include "app/user_notices.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <mutex>
#include <set>
#include <utility>

#include "app/app_log.h"

namespace talonyx {
namespace {

struct Notices {
    std::mutex lock;
    QPointer<QObject> context;
    std::function<void(const UserNotice&)> show;
    std::set<std::pair<QString, QStringList>> posted;
};

Notices& State() {
    static Notices notices;
    return notices;
}

} // namespace

void InstallUserNotices(QObject* context, std::function<void(const UserNotice&)> show) {
    Notices& n = State();
    std::lock_guard guard(n.lock);
    n.context = context;
    n.show = std::move(show);
}

void RemoveUserNotices() {
    Notices& n = State();
    std::lock_guard guard(n.lock);
    n.context = nullptr;
    n.show = nullptr;
}

void PostUserNotice(UserNotice notice) {
    Notices& n = State();
    std::lock_guard guard(n.lock);
    // A pair already posted this run is dropped before logging. This happens even if no target was
    // installed the first time, so such a notice is never shown later.
    if (!n.posted.insert({notice.id, notice.args}).second) return;
    qCWarning(lcApp).noquote() << "notice" << notice.id << notice.args.join(QStringLiteral(" | "));
    if (!n.context || !n.show) return;
    QMetaObject::invokeMethod(
        n.context.data(),
        [show = n.show, notice = std::move(notice)] {
            if (show) show(notice);
        },
        Qt::QueuedConnection);
}

} // namespace talonyx
