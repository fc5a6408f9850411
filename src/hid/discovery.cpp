#include "hid/discovery.h"

#include <cstdio>

#include "hid/hid_path.h"

namespace talonyx {

Discovery::Discovery(InterfaceSlots& slots, DiscoveryOwner& owner, HidBackends& backends)
    : slots_(slots), owner_(owner), backends_(backends), hid_(backends) {}

Discovery::~Discovery() {
    Stop();
}

void Discovery::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    running_ = true;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void Discovery::Stop() {
    std::jthread thread;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    if (!thread.joinable()) return;
    thread.request_stop();
    wake_.notify_all();
    thread.join();
}

bool Discovery::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void Discovery::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (!RunCycle()) break; // without an interface list nothing new can be found; removals stop too
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop, kCycle, [] { return false; });
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool Discovery::RunCycle() {
    if (!slots_.AllSlotsBusy() && !Probe()) return false;
    CheckRemovals();
    return true;
}

bool Discovery::Probe() {
    if (!hid_.EnumerateInterfaces()) {
        std::fprintf(stderr, "talonyx: the HID interfaces cannot be listed; device discovery stops\n");
        return false;
    }
    while (const char* path = hid_.NextInterfacePath()) {
        InterfaceRecord record;
        record.path = path;
        record.vendorId = ParseVendorId(path);
        record.productId = ParseProductId(path);
        record.interfaceNumber = ParseInterfaceNumber(path);
        record.collectionNumber = ParseCollectionNumber(path);
        if (!slots_.MatchesFreeSlot(record)) continue;
        if (!hid_.Open(path, true, false, true, false)) continue; // busy or gone: try again next cycle
        record.vendorId = hid_.VendorId();
        record.productId = hid_.ProductId();
        record.usagePage = hid_.UsagePage();
        record.usage = hid_.Usage();
        hid_.Close();
        int slot = -1;
        if (slots_.ClaimSlot(record, &slot)) owner_.OnInterfaceArrived(slot);
    }
    if (!firstPassDone_) {
        firstPassDone_ = true;
        owner_.OnFirstPassComplete();
    }
    hid_.ReleaseInterfaceList();
    return true;
}

void Discovery::CheckRemovals() {
    for (const auto& [slot, path] : slots_.PresentSlots()) {
        if (backends_.Exists(path)) continue;
        slots_.FreeSlot(static_cast<size_t>(slot));
        owner_.OnInterfaceRemoved(slot);
    }
}

} // namespace talonyx
