/*
 * Implements HidInterface over a HidBackends set. Enumeration fills a path list walked by a
 * cursor. Open asks the backend for a device and caches its attributes, its collection, the
 * numbers parsed from the path and the decoded item lists. Transfers forward to the device after
 * converting the time-out. The open device is a shared_ptr swapped under deviceMutex_, and each
 * transfer takes its own reference through Device, so Close from another thread can drop and Abort
 * it while a transfer still holds it.
 */
#include "hid/hid_interface.h"

#include <chrono>

#include "hid/hid_path.h"

namespace talonyx {
namespace {

constexpr size_t kMaxPathLength = 260;

// kInfinite becomes -1, which HidDevice takes as no limit; any other value passes through, for
// example 250 gives 250 ms.
std::chrono::milliseconds ToTimeout(uint32_t timeoutMs) {
    return timeoutMs == HidInterface::kInfinite ? std::chrono::milliseconds(-1)
                                                : std::chrono::milliseconds(timeoutMs);
}

} // namespace

HidInterface::HidInterface(HidBackends& backends) : backends_(backends) {}

HidInterface::~HidInterface() {
    Close();
}

bool HidInterface::EnumerateInterfaces() {
    paths_.clear();
    hasList_ = false;
    cursor_ = 0;
    std::vector<std::string> found;
    // On failure the list stays empty and hasList_ false, so NextInterfacePath returns null.
    if (!backends_.Enumerate(found)) return false;
    paths_ = std::move(found);
    hasList_ = true;
    return true;
}

const char* HidInterface::NextInterfacePath() {
    // An empty path ends the walk early, the same as the end of the list.
    if (!hasList_ || cursor_ >= paths_.size() || paths_[cursor_].empty()) return nullptr;
    return paths_[cursor_++].c_str();
}

void HidInterface::ReleaseInterfaceList() {
    paths_.clear();
    paths_.shrink_to_fit();
    hasList_ = false;
    cursor_ = 0;
}

bool HidInterface::Open(std::string_view path, bool read, bool write, bool /*overlapped*/, bool exclusive) {
    // Any earlier device is closed first, so a failed Open leaves the instance closed.
    Close();
    if (path.size() >= kMaxPathLength) return false;
    auto device = backends_.Open(std::string(path), HidOpenMode{read, write, exclusive});
    if (!device) return false;
    path_ = std::string(path);
    attributes_ = device->Attributes();
    collection_ = device->Collection();
    interfaceNumber_ = ParseInterfaceNumber(path_);
    collectionNumber_ = ParseCollectionNumber(path_);
    inputReport_.assign(collection_.input.byteLength, 0);
    BuildItems();
    // device_ is published last, after the caches are filled, so IsOpen turns true only once they
    // are ready.
    std::lock_guard lock(deviceMutex_);
    device_ = std::move(device);
    return true;
}

void HidInterface::Close() {
    std::shared_ptr<HidDevice> device;
    {
        std::lock_guard lock(deviceMutex_);
        device = std::move(device_);
    }
    // A transfer waiting in another thread holds its own reference; Abort wakes it and the device
    // object goes away when that last reference is dropped.
    if (device) device->Abort();
    // path_, attributes_ and collection_ are not reset, so their getters still report the last
    // device.
    inputReport_.clear();
    inputItems_.clear();
    outputItems_.clear();
    featureItems_.clear();
}

bool HidInterface::IsOpen() const {
    return Device() != nullptr;
}

std::shared_ptr<HidDevice> HidInterface::Device() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

bool HidInterface::ReadReport(uint8_t* buffer, size_t count, size_t* bytesRead, uint32_t timeoutMs) {
    // Zeroed first so the caller sees 0 bytes on any failure.
    if (bytesRead) *bytesRead = 0;
    auto device = Device();
    if (!device || !buffer) return false;
    // `count` bounds the report read into `buffer`; byte 0 receives the report id.
    const HidIo io = device->Read({buffer, count}, ToTimeout(timeoutMs));
    if (!io.ok()) return false;
    if (bytesRead) *bytesRead = io.bytes;
    return true;
}

bool HidInterface::WriteReport(const uint8_t* buffer, size_t count, size_t* bytesWritten,
                               uint32_t timeoutMs) {
    if (bytesWritten) *bytesWritten = 0;
    auto device = Device();
    if (!device || !buffer) return false;
    const HidIo io = device->Write({buffer, count}, ToTimeout(timeoutMs));
    if (!io.ok()) return false;
    if (bytesWritten) *bytesWritten = io.bytes;
    return true;
}

bool HidInterface::SetOutputReport(const uint8_t* buffer, size_t count) {
    auto device = Device();
    // Any status other than Ok, including TimedOut and Aborted, gives false.
    return device && buffer && device->SetOutputReport({buffer, count}).ok();
}

} // namespace talonyx
