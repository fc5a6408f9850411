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
#include "support/private_bus.h"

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
