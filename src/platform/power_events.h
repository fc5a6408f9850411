#pragma once
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace talonyx {

// Suspend and resume as logind reports them (PrepareForSleep on the system bus). While awake we hold
// a logind "delay" inhibitor, so the system waits for our Suspending handlers (turning the device
// lighting off) before it sleeps; the lock is let go as soon as they return and taken again on resume.
class PowerEvents : public QObject {
    Q_OBJECT

public:
    // The program passes QDBusConnection::systemBus(); tests pass a private bus.
    explicit PowerEvents(QDBusConnection systemBus, QObject* parent = nullptr);
    ~PowerEvents() override;

    // Follows logind from now on. False (with a log line) when there is no system bus; the program
    // then simply never hears of a suspend.
    bool Start();
    bool HoldsDelayLock() const { return delayLock_.isValid(); }

signals:
    // Connect with a direct (or blocking) connection: the system may sleep once the handlers return.
    void Suspending();
    void Resumed();

private slots:
    void OnPrepareForSleep(bool start);

private:
    void TakeDelayLock();

    QDBusConnection bus_;
    QDBusUnixFileDescriptor delayLock_;
    bool started_ = false;
    bool asleep_ = false;
    bool lockRequested_ = false;
};

} // namespace talonyx
