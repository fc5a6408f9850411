#pragma once
#include <atomic>
#include <memory>

#include "hid/hid_backend.h"
#include "hid/hidraw_node.h"

namespace talonyx {

class HidrawReader;

// One top-level collection reached through an open hidraw node, or through any file descriptor that
// behaves like one (one report per read and write; tests use a socket pair). Several handles may share
// one node: its reader thread hands each of them only the input reports whose id belongs to its
// collection. When the descriptor numbers no reports, a 0 is put in front of each report read so that
// byte 0 is always the report id. Writes go out as given: hidraw itself expects the 0 in front of an
// unnumbered report and drops it.
class HidrawDevice : public HidDevice {
public:
    // A handle on `node`, which `reader` reads. Null when the wake-up event cannot be created or the
    // node cannot be watched.
    static std::shared_ptr<HidrawDevice> Open(std::shared_ptr<HidrawReader> reader,
                                              std::shared_ptr<HidrawNode> node, HidAttributes attributes,
                                              HidCollection collection, HidOpenMode mode = {});
    // Takes ownership of `fd` (non-blocking) as a node of its own with a reader of its own.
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
    HidrawDevice(std::shared_ptr<HidrawReader> reader, std::shared_ptr<HidrawNode> node, int wakeFd,
                 HidAttributes attributes, HidCollection collection, HidOpenMode mode);
    // Waits until the node can take a report, the time-out passes or Abort is called.
    HidIo::Status WaitWritable(std::chrono::steady_clock::time_point deadline, bool limited);

    const std::shared_ptr<HidrawReader> reader_;
    const std::shared_ptr<HidrawNode> node_;
    const int wakeFd_; // wakes a waiting write on Abort; reads wait on the inbox
    const HidAttributes attributes_;
    const HidCollection collection_;
    const HidOpenMode mode_;
    std::atomic<bool> aborted_{false};
    HidrawInbox inbox_;
};

} // namespace talonyx
