#pragma once
#include <chrono>

#include <QDBusConnection>

namespace talonyx {

enum class ClaimResult {
    Owner,           // this process is the one instance; go on starting
    AnotherInstance, // another instance runs and was asked to come to the front; exit with 0
    NoBus,           // no usable session bus: run without single instance and without the D-Bus interface
};

// One running instance per user session: whoever owns org.talonyx.Talonyx on the session bus.
// The bus is passed in so that tests can use a private one; the program passes
// QDBusConnection::sessionBus().
class SingleInstance {
public:
    explicit SingleInstance(QDBusConnection bus,
                            std::chrono::milliseconds bringToFrontTimeout = std::chrono::seconds(2));
    ~SingleInstance(); // gives the name back when this object owns it
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Never queues for the name: when it is taken, the owner gets BringToFront (waiting at most the
    // time-out) and the answer is AnotherInstance whether or not the owner replied, so a hung first
    // instance still does not get a second one beside it.
    ClaimResult Claim();

private:
    void AskOwnerToComeToFront();

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
    bool owner_ = false;
};

} // namespace talonyx
