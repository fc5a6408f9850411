#include "platform/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "platform/dbus_names.h"
#include "platform/platform_log.h"

namespace talonyx {

SingleInstance::SingleInstance(QDBusConnection bus, std::chrono::milliseconds bringToFrontTimeout)
    : bus_(std::move(bus)), timeout_(bringToFrontTimeout) {}

SingleInstance::~SingleInstance() {
    if (owner_ && bus_.isConnected()) bus_.unregisterService(QString::fromLatin1(kDBusServiceName));
}

ClaimResult SingleInstance::Claim() {
    if (owner_) return ClaimResult::Owner;
    QDBusConnectionInterface* daemon = bus_.isConnected() ? bus_.interface() : nullptr;
    if (!daemon) {
        qCWarning(lcPlatform).noquote() << "no session bus (" + bus_.lastError().message() +
                                               "): single instance and the D-Bus interface are off";
        return ClaimResult::NoBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        QString::fromLatin1(kDBusServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcPlatform).noquote()
            << "the session bus refused" << kDBusServiceName
            << "(" + reply.error().message() + "): single instance and the D-Bus interface are off";
        return ClaimResult::NoBus;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        return ClaimResult::Owner;
    }
    qCInfo(lcPlatform) << "another instance runs; asking it to come to the front";
    AskOwnerToComeToFront();
    return ClaimResult::AnotherInstance;
}

void SingleInstance::AskOwnerToComeToFront() {
    const auto call = QDBusMessage::createMethodCall(QString::fromLatin1(kDBusServiceName),
                                                     QString::fromLatin1(kDBusObjectPath),
                                                     QString::fromLatin1(kDBusInterface), "BringToFront");
    const QDBusMessage answer = bus_.call(call, QDBus::Block, static_cast<int>(timeout_.count()));
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcPlatform).noquote()
            << "the running instance did not come to the front:" << answer.errorName()
            << answer.errorMessage();
}

} // namespace talonyx
