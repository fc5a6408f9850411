/*
 * Tests the single-instance claim on a private session bus. The first SingleInstance to claim
 * becomes Owner. A second one on another connection gets AnotherInstance and makes the first
 * program's DBusService call BringToFront on the service's own thread. The name is free again once
 * the owner is destroyed, a busy owner still stops the second start within a bound, and an
 * unreachable or unset bus gives NoBus with a log line.
 */
#include "platform/single_instance.h"

#include <chrono>
#include <cstdlib>
#include <future>

#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

#include "dbus_test_support.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

// Collects the program's log lines, to check what it tells the user.
class LogCapture {
public:
    // The handler is a lambda without captures so it can serve as a plain function pointer, which
    // is why lines_ is static. It is cleared at each construction, and the previous handler is put
    // back on destruction.
    LogCapture() {
        lines_.clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines_.push_back(text); });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Copying is deleted so the previous handler is restored only once.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString all() const { return lines_.join('\n'); }

private:
    static inline QStringList lines_;
    QtMessageHandler previous_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start"; }

    test::PrivateBus bus_;
    // Two connections give two unique bus names, so the second claim comes from a different
    // client, as a second program's would.
    test::BusClient first_{bus_.address()};
    test::BusClient second_{bus_.address()};
    test::RecordingControl control_;
};

TEST_F(SingleInstanceTest, SecondStartBringsTheFirstToFrontAndStepsBack) {
    SingleInstance first(first_.bus());
    ASSERT_EQ(first.Claim(), ClaimResult::Owner);
    test::ServiceHost host(control_, first_.bus());
    ASSERT_TRUE(host.registered());

    SingleInstance second(second_.bus());
    EXPECT_EQ(second.Claim(), ClaimResult::AnotherInstance);
    EXPECT_EQ(control_.calls(), std::vector<std::string>{"BringToFront"});
    // The call must have run on the host's thread, not on the test thread that made the blocking
    // claim.
    EXPECT_EQ(control_.threads(), std::vector<QThread*>{host.thread()});
    // After the second start steps back, the first connection still owns the name.
    EXPECT_EQ(first_.bus().interface()->serviceOwner(kDBusServiceName).value(), first_.bus().baseService());
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstInstanceEnds) {
    {
        SingleInstance first(first_.bus());
        ASSERT_EQ(first.Claim(), ClaimResult::Owner);
    }
    SingleInstance next(second_.bus());
    EXPECT_EQ(next.Claim(), ClaimResult::Owner);
}

TEST_F(SingleInstanceTest, AFirstInstanceThatDoesNotAnswerStillStopsTheSecond) {
    SingleInstance first(first_.bus());
    ASSERT_EQ(first.Claim(), ClaimResult::Owner);
    test::ServiceHost host(control_, first_.bus());
    // The first instance's UI thread is busy for longer than the second start waits.
    std::promise<void> release;
    // Queues a task that blocks the service's thread for up to ten seconds, so the BringToFront
    // call cannot be answered. set_value at the end frees that thread before the host's
    // destructor, which blocks on it.
    QMetaObject::invokeMethod(&host.service(), [done = release.get_future().share()] { done.wait_for(10s); });

    // With a 300 ms reply limit, the claim must still report AnotherInstance and return well
    // within five seconds.
    SingleInstance second(second_.bus(), 300ms);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Claim(), ClaimResult::AnotherInstance);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    release.set_value();
}

TEST(SingleInstanceNoBus, TheProgramRunsOnWithoutSingleInstance) {
    LogCapture log;
    const QString name = QStringLiteral("unreachable");
    {
        SingleInstance instance(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        EXPECT_EQ(instance.Claim(), ClaimResult::NoBus);
    }
    // The named connection is dropped only after the instance using it has been destroyed.
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(log.all().contains("single instance and the D-Bus interface are off"))
        << log.all().toStdString();
}

TEST(SingleInstanceNoBus, UnsetSessionAddressMeansNoBus) {
    // Nothing may lead to the user's own bus: no address, no X display to start one, no runtime folder.
    test::TempDir runtime;
    // Every route to a real bus is closed: no address, no display, and a runtime folder that is
    // empty.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    SingleInstance instance(QDBusConnection::sessionBus());
    EXPECT_EQ(instance.Claim(), ClaimResult::NoBus);
}

} // namespace
} // namespace talonyx
