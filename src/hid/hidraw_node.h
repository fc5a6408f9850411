#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "hid/hid_backend.h"

namespace talonyx {

class HidrawReader;

// The reports waiting for one handle of an open node.
struct HidrawInbox {
    std::vector<uint8_t> reportIds; // the ids of the handle's collection; empty: every report
    std::deque<std::vector<uint8_t>> reports;
    bool aborted = false;
    std::condition_variable arrived; // woken only for this handle's own reports, an abort or the node's end
};

// One open hidraw node (or a file descriptor that behaves like one: one report per read), shared by
// every handle opened on its collections. The reader thread reads it and hands each input report to
// the inboxes whose collection it belongs to, so a reader waits for its own reports only.
class HidrawNode {
public:
    // Like the kernel's buffer of an open node: a handle that does not read loses its oldest reports.
    static constexpr size_t kQueueLimit = 64;

    // Takes ownership of `fd`, which should be non-blocking. `numbered`: the node's reports start with
    // their id; otherwise a 0 is put in front of each so that byte 0 always is the id.
    HidrawNode(int fd, bool numbered);
    ~HidrawNode();
    HidrawNode(const HidrawNode&) = delete;
    HidrawNode& operator=(const HidrawNode&) = delete;

    int Fd() const { return fd_; }
    uint64_t Id() const { return id_; }
    bool Failed() const;

    // Attaches `inbox` and has `reader` watch the node while anything is attached.
    bool Attach(HidrawInbox& inbox, const std::shared_ptr<HidrawNode>& self, HidrawReader& reader);
    void Detach(HidrawInbox& inbox, HidrawReader& reader);

    // One report for `inbox`, waiting up to `timeout` (negative: without limit).
    HidIo Take(HidrawInbox& inbox, std::span<uint8_t> buffer, std::chrono::milliseconds timeout);
    void Abort(HidrawInbox& inbox);

    // Reader thread: reads the reports that are pending and routes them. False when the node is gone.
    bool Drain(std::vector<uint8_t>& scratch);
    // The node is gone: every waiting and later read fails once its queued reports are taken.
    void Fail();

private:
    void Route(std::span<const uint8_t> report); // with mutex_ held

    const int fd_;
    const bool numbered_;
    const uint64_t id_;
    mutable std::mutex mutex_;
    std::vector<HidrawInbox*> inboxes_;
    bool failed_ = false;
};

} // namespace talonyx
