#pragma once
#include <atomic>
#include <csignal>
#include <sys/prctl.h>

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include "support/temp_dir.h"

namespace talonyx::test {

// A bus daemon of our own, so no test ever reaches the user's session or system bus. It allows
// everything and activates nothing; it dies with the test process even when the test crashes.
class PrivateBus {
public:
    PrivateBus() {
        const auto config = dir_.Write(
            "bus.conf", "<busconfig><type>session</type><listen>unix:dir=" + dir_.path().string() +
                            "</listen><auth>EXTERNAL</auth>"
                            // as many calls waiting for their answers as a desktop's session bus allows
                            "<limit name=\"max_replies_per_connection\">50000</limit>"
                            "<policy context=\"default\"><allow send_destination=\"*\"/>"
                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                            "</busconfig>");
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start("dbus-daemon", {"--nofork", "--nopidfile", "--print-address",
                                      "--config-file=" + QString::fromStdString(config.string())});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }

private:
    TempDir dir_;
    QProcess daemon_;
    QString address_;
};

// One client connection of the private bus, closed on destruction.
class BusClient {
public:
    explicit BusClient(const QString& address)
        : name_(QStringLiteral("test-connection-%1").arg(counter_++)),
          bus_(QDBusConnection::connectToBus(address, name_)) {}
    ~BusClient() { QDBusConnection::disconnectFromBus(name_); }
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    QDBusConnection& bus() { return bus_; }

private:
    static inline std::atomic<int> counter_{0};
    QString name_;
    QDBusConnection bus_;
};

} // namespace talonyx::test
