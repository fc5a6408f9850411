#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "hid/hid_backend.h"

namespace talonyx {

// One top-level collection reached through an open hidraw node, or through any file descriptor that
// behaves like one (one report per read and write; tests use a socket pair).
//
// Reads hand over only input reports whose id belongs to the collection; the others are read and
// dropped. When the descriptor numbers no reports, a 0 is put in front of each report read so that
// byte 0 is always the report id. Writes go out as given: hidraw itself expects the 0 in front of an
// unnumbered report and drops it.
class HidrawDevice : public HidDevice {
public:
    // Takes ownership of `fd`, which should be non-blocking. Null (with `fd` closed) when the wake-up
    // event cannot be created.
    static std::shared_ptr<HidrawDevice> Adopt(int fd, HidAttributes attributes, HidCollection collection);
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    HidAttributes Attributes() const override { return attributes_; }
    const HidCollection& Collection() const override { return collection_; }
    HidIo Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) override;
    HidIo Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) override;
    HidIo SetOutputReport(std::span<const uint8_t> report) override;
    void Abort() override;

private:
    HidrawDevice(int fd, int wakeFd, HidAttributes attributes, HidCollection collection);
    // Waits until `fd_` shows `events`, the time-out passes or Abort is called.
    HidIo::Status Wait(short events, std::chrono::steady_clock::time_point deadline, bool limited);
    bool Belongs(uint8_t reportId) const;

    const int fd_;
    const int wakeFd_;
    const HidAttributes attributes_;
    const HidCollection collection_;
    std::atomic<bool> aborted_{false};
    std::vector<uint8_t> scratch_; // used by the single reader only
};

} // namespace talonyx
