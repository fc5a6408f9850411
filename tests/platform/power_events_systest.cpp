#include "platform/power_events.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "dbus_test_support.h"

namespace talonyx {
namespace {

// Stands in for logind on a private "system" bus: hands out sleep delay locks as pipe ends, so the
// test can see when the last copy of a lock is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override {
        for (int fd : readEnds_)
            ::close(fd);
    }
    int locksGiven() const { return static_cast<int>(readEnds_.size()); }
    // True once every copy of lock `i` is closed.
    bool Released(int i) const {
        pollfd p{readEnds_.at(i), POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 0) == 1 && ::read(readEnds_.at(i), &byte, 1) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                    const QString& mode) {
        lastRequest = what + " " + mode;
        int ends[2];
        if (::pipe(ends) != 0) return {};
        readEnds_.push_back(ends[0]);
        QDBusUnixFileDescriptor lock(ends[1]); // keeps a copy of its own
        ::close(ends[1]);
        return lock;
    }

signals:
    void PrepareForSleep(bool start);

public:
    QString lastRequest;

private:
    std::vector<int> readEnds_;
};

class PowerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(systemBus_.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(logindSide_.bus().registerObject("/org/freedesktop/login1", &logind_,
                                                     QDBusConnection::ExportAllContents));
        ASSERT_TRUE(logindSide_.bus().registerService("org.freedesktop.login1"));
    }
    // Sends a signal and waits until the bus has passed it on to us: the round trip of a call made after it.
    void Emit(bool start) {
        emit logind_.PrepareForSleep(start);
        Sync();
    }
    void Sync() {
        const auto ping = QDBusMessage::createMethodCall(logindSide_.bus().baseService(), "/",
                                                         "org.freedesktop.DBus.Peer", "Ping");
        // The reply comes after the signal on the same connection and is delivered to this thread
        // after it, so once the watcher reports, the signal has been handled.
        QDBusPendingCallWatcher watcher(program_.bus().asyncCall(ping, 5000));
        QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
        ASSERT_TRUE(done.wait(5000));
    }

    test::PrivateBus systemBus_;
    test::BusClient logindSide_{systemBus_.address()};
    test::BusClient program_{systemBus_.address()};
    FakeLogind logind_;
};

TEST_F(PowerEventsTest, SleepAndWakeAreReportedOnceAndTheDelayLockFollows) {
    PowerEvents power(program_.bus());
    QSignalSpy suspending(&power, &PowerEvents::Suspending);
    QSignalSpy resumed(&power, &PowerEvents::Resumed);
    // What the lock looks like when the handlers run: still held, so the system waits for them.
    bool heldWhileSuspending = false;
    QObject::connect(&power, &PowerEvents::Suspending, [&] { heldWhileSuspending = power.HoldsDelayLock(); });
    ASSERT_TRUE(power.Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return power.HoldsDelayLock(); }, 5000));
    EXPECT_EQ(logind_.lastRequest, "sleep delay");
    EXPECT_FALSE(logind_.Released(0));

    Emit(true);
    Emit(true); // told twice, handled once
    EXPECT_EQ(suspending.count(), 1);
    EXPECT_TRUE(heldWhileSuspending);
    EXPECT_FALSE(power.HoldsDelayLock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind_.Released(0); }, 5000))
        << "the lock stays open: sleep waits";
    EXPECT_EQ(resumed.count(), 0);

    Emit(false);
    Emit(false);
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return power.HoldsDelayLock(); }, 5000));
    EXPECT_EQ(logind_.locksGiven(), 2);
    EXPECT_EQ(suspending.count(), 1);
}

TEST_F(PowerEventsTest, OnlyLogindItselfCanAnnounceSleep) {
    PowerEvents power(program_.bus());
    QSignalSpy suspending(&power, &PowerEvents::Suspending);
    ASSERT_TRUE(power.Start());
    test::BusClient stranger(systemBus_.address());
    auto fake = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                           "PrepareForSleep");
    fake << true;
    ASSERT_TRUE(stranger.bus().send(fake));
    Sync();
    EXPECT_EQ(suspending.count(), 0);
}

TEST(PowerEventsWithoutLogind, NoSystemBusOrNoLogindIsNotAnError) {
    const QString name = QStringLiteral("no-system-bus");
    {
        PowerEvents power(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        EXPECT_FALSE(power.Start());
    }
    QDBusConnection::disconnectFromBus(name);

    test::PrivateBus bus;
    test::BusClient client(bus.address());
    PowerEvents power(client.bus());
    EXPECT_TRUE(power.Start());
    EXPECT_FALSE(power.HoldsDelayLock());
}

} // namespace
} // namespace talonyx

#include "power_events_systest.moc"
