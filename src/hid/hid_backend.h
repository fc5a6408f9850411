#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hid/report_descriptor.h"

namespace talonyx {

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
};

struct HidOpenMode {
    bool read = true;
    bool write = true;
    bool exclusive = false;
};

struct HidIo {
    enum Status { Ok, TimedOut, Aborted, Failed };
    Status status = Failed;
    size_t bytes = 0;
    bool ok() const { return status == Ok; }
};

// One opened top-level collection of a HID interface, as a backend provides it.
// Read, Write and SetOutputReport may wait in one thread each while Abort is called from another.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    virtual HidAttributes Attributes() const = 0;
    virtual const HidCollection& Collection() const = 0;

    // One input report of this collection. Byte 0 of `buffer` receives the report id (0 when the
    // descriptor uses none). A negative time-out waits without limit.
    virtual HidIo Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
    // One output report; byte 0 is the report id.
    virtual HidIo Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) = 0;
    // Sends an output report over the control pipe (devices without an interrupt OUT endpoint).
    virtual HidIo SetOutputReport(std::span<const uint8_t> report) = 0;
    // Wakes every waiting call; from then on every call fails with Aborted. Safe from any thread.
    virtual void Abort() = 0;
};

// A source of HID interfaces: the hidraw nodes of the kernel, or the emulated devices.
// Its paths start with Scheme() followed by ':'.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::string_view Scheme() const = 0;
    // Appends one path per top-level collection present. False when the list cannot be built.
    virtual bool Enumerate(std::vector<std::string>& paths) = 0;
    virtual std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode) = 0;
    // True while the interface behind `path` is still present.
    virtual bool Exists(const std::string& path) = 0;
    // True when the interface is there but this user may not open it (its node's permissions), as
    // opposed to busy or gone.
    virtual bool AccessDenied(const std::string& path) {
        (void)path;
        return false;
    }

    // A descriptor that turns readable when interfaces may have come or gone; -1 when this backend
    // cannot tell, and discovery has to look on a cycle.
    virtual int ChangeFd() const { return -1; }
    // Consumes the pending change events without waiting.
    virtual void DrainChanges() {}
    // Appends the paths of the interfaces that went away since the last call, also of those that are
    // back already: a device plugged out and in again is a removal and a new arrival on the same path.
    virtual void TakeRemoved(std::vector<std::string>& paths) { (void)paths; }
};

// The backends one program uses; a path is served by the backend whose scheme it starts with.
class HidBackends {
public:
    HidBackends();
    ~HidBackends();
    HidBackends(const HidBackends&) = delete;
    HidBackends& operator=(const HidBackends&) = delete;

    void Add(std::shared_ptr<HidBackend> backend);
    void Remove(std::string_view scheme);
    bool Enumerate(std::vector<std::string>& paths);
    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode);
    bool Exists(const std::string& path);
    bool AccessDenied(const std::string& path);

    // Readable when a backend reports a change or the set itself changed. Every backend's descriptor
    // is watched through it, so one poll covers them all.
    int ChangeFd() const { return epollFd_; }
    // True when every backend can report its changes (and the set could watch them).
    bool Watched();
    void DrainChanges();
    void TakeRemoved(std::vector<std::string>& paths);

    // The process-wide set: hidraw on /sys, plus whatever the program adds (the emulator).
    static HidBackends& System();

private:
    std::shared_ptr<HidBackend> For(std::string_view path);
    std::vector<std::shared_ptr<HidBackend>> Copy();
    void Watch(const HidBackend& backend, bool watch);
    void SignalSetChanged();

    int epollFd_ = -1;
    int setChangedFd_ = -1; // an eventfd written when a backend is added or removed
    bool watchFailed_ = false;

    std::mutex mutex_;
    std::vector<std::shared_ptr<HidBackend>> backends_;
};

} // namespace talonyx
