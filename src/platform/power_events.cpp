#include "platform/power_events.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/platform_log.h"

namespace talonyx {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

PowerEvents::PowerEvents(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {}

PowerEvents::~PowerEvents() {
    if (started_)
        bus_.disconnect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(OnPrepareForSleep(bool)));
}

bool PowerEvents::Start() {
    if (started_) return true;
    if (!bus_.isConnected()) {
        qCInfo(lcPlatform).noquote() << "no system bus (" + bus_.lastError().message() +
                                            "): suspend and resume are not followed";
        return false;
    }
    // Matching on the well-known name means only logind's own signals count, not anyone's on the bus.
    started_ = bus_.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"),
                            this, SLOT(OnPrepareForSleep(bool)));
    if (!started_) {
        qCWarning(lcPlatform) << "cannot follow logind's PrepareForSleep:" << bus_.lastError().message();
        return false;
    }
    const auto* daemon = bus_.interface();
    if (daemon && !daemon->isServiceRegistered(kLogindService))
        qCInfo(lcPlatform) << "logind is not running: suspend and resume are not followed until it is";
    else
        TakeDelayLock();
    return true;
}

void PowerEvents::OnPrepareForSleep(bool start) {
    if (start == asleep_) return;
    asleep_ = start;
    if (start) {
        emit Suspending();
        delayLock_ = QDBusUnixFileDescriptor(); // closes our copy: logind may go on sleeping
    } else {
        emit Resumed();
        TakeDelayLock();
    }
}

void PowerEvents::TakeDelayLock() {
    if (lockRequested_ || delayLock_.isValid()) return;
    auto call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                               QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("TALONYX")
         << QStringLiteral("Turn the device lighting off before the system sleeps")
         << QStringLiteral("delay");
    lockRequested_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        lockRequested_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            qCInfo(lcPlatform) << "no sleep delay lock from logind:" << reply.error().message();
            return;
        }
        // The system fell asleep while we waited for the lock: it is useless now, take a fresh one on resume.
        if (!asleep_) delayLock_ = reply.value();
    });
}

} // namespace talonyx
