#pragma once
#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/dbus_service.h"
#include "platform/program_control.h"
#include "support/temp_dir.h"

namespace talonyx::test {

// QtDBus needs an application object; one for the whole test program.
class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "platform_systest";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QCoreApplication* app_ = nullptr;
};

inline ::testing::Environment* const kQtCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);

// A bus daemon of our own, so no test ever reaches the user's session or system bus. It allows
// everything and activates nothing; it dies with the test process even when the test crashes.
class PrivateBus {
public:
    PrivateBus() {
        const auto config =
            dir_.Write("bus.conf", "<busconfig><type>session</type><listen>unix:dir=" + dir_.path().string() +
                                       "</listen><auth>EXTERNAL</auth>"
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

// A ProgramControl that writes down every call and the thread it came on.
class RecordingControl : public ProgramControl {
public:
    void BringToFront() override { Record("BringToFront"); }
    void RequestLightingControl(bool take) override {
        Record(std::string("RequestLightingControl ") + (take ? "1" : "0"));
        lighting_ = take;
    }
    bool LightingControl() const override { return lighting_; }
    void UpdateRelay(int32_t w, int32_t l) override {
        Record("UpdateRelay " + std::to_string(w) + " " + std::to_string(l));
    }
    std::vector<uint32_t> Identify() override {
        Record("Identify");
        return IdentificationRecord();
    }
    void GameEvent(GameEventKind kind, int variant, int effect) override {
        Record(std::string(GameEventName(kind)) + " " + std::to_string(variant) + " " +
               std::to_string(effect));
    }
    void ShowProgressMark() override { Record("ShowProgressMark"); }
    void OpenSettings() override { Record("OpenSettings"); }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<QThread*> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        threads_.push_back(QThread::currentThread());
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<QThread*> threads_;
    std::atomic<bool> lighting_{true};
};

// The running program's side: a DBusService on a thread of its own, standing in for the UI thread,
// so the test thread can make blocking calls to it.
class ServiceHost {
public:
    ServiceHost(ProgramControl& control, QDBusConnection bus) {
        thread_.start();
        service_ = new DBusService(control, std::move(bus));
        service_->moveToThread(&thread_);
        // QtDBus gives the object helpers of its own, which must be made on the object's thread.
        QMetaObject::invokeMethod(
            service_, [this] { registered_ = service_->Register(); }, Qt::BlockingQueuedConnection);
    }
    ~ServiceHost() {
        QMetaObject::invokeMethod(
            service_, [s = service_] { delete s; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    bool registered() const { return registered_; }
    QThread* thread() { return &thread_; }
    DBusService& service() { return *service_; }

private:
    QThread thread_;
    DBusService* service_ = nullptr;
    bool registered_ = false;
};

} // namespace talonyx::test
