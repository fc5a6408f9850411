#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hid/hid_backend.h"

namespace talonyx {

// One decoded control of a report (a button capability, or one usage of a value capability).
struct HidDataItem {
    bool isButtonData = false;
    uint16_t usagePage = 0;
    uint32_t status = kSuccess;
    uint32_t reportId = 0;
    bool isDataSet = false;
    // buttons
    uint32_t usageMin = 0;
    uint32_t usageMax = 0;
    std::vector<uint16_t> usageList; // pressed usages after decoding, 0-terminated when not full
    // values
    uint16_t usage = 0;
    uint32_t rawValue = 0;
    int32_t scaledValue = 0;

    static constexpr uint32_t kSuccess = 0x00110000;
    static constexpr uint32_t kUsageNotFound = 0xC0110004;
};

// One HID interface: lists the interface paths present, opens one top-level collection and exchanges
// reports with it, each transfer bounded by a time-out. Paths are served by the backends of the set
// given at construction (hidraw nodes, emulated devices).
//
// One reader and one writer may wait at the same time; Close may be called from another thread while
// they wait and wakes them. Open/Close/transfers on one instance are otherwise serialised by the owner.
class HidInterface {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;

    explicit HidInterface(HidBackends& backends = HidBackends::System());
    ~HidInterface();
    HidInterface(const HidInterface&) = delete;
    HidInterface& operator=(const HidInterface&) = delete;

    // Rebuilds the path list and resets the cursor; false when the list cannot be built.
    bool EnumerateInterfaces();
    // The path at the cursor (advancing it), or null at the end of the list or without a list.
    const char* NextInterfacePath();
    void ReleaseInterfaceList();

    bool Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive);
    void Close();
    bool IsOpen() const;

    // One report each way; true when the transfer completed. kInfinite waits without limit.
    bool ReadReport(uint8_t* buffer, size_t count, size_t* bytesRead, uint32_t timeoutMs);
    bool WriteReport(const uint8_t* buffer, size_t count, size_t* bytesWritten, uint32_t timeoutMs);
    bool SetOutputReport(const uint8_t* buffer, size_t count);

    // Decodes `report` into the items whose report id is its first byte. False when a value the
    // items name is not in the report (decoding stops there).
    bool UnpackReport(const uint8_t* report, size_t length, HidReportType type,
                      std::vector<HidDataItem>& items);

    uint16_t VendorId() const { return attributes_.vendorId; }
    uint16_t ProductId() const { return attributes_.productId; }
    uint16_t VersionNumber() const { return attributes_.version; }
    uint16_t UsagePage() const { return collection_.usagePage; }
    uint16_t Usage() const { return collection_.usage; }
    uint16_t InputReportLength() const { return collection_.input.byteLength; }
    uint16_t OutputReportLength() const { return collection_.output.byteLength; }
    uint16_t FeatureReportLength() const { return collection_.feature.byteLength; }
    std::vector<uint8_t>& InputReportBuffer() { return inputReport_; }
    std::vector<HidDataItem>& InputItems() { return inputItems_; }
    std::vector<HidDataItem>& OutputItems() { return outputItems_; }
    std::vector<HidDataItem>& FeatureItems() { return featureItems_; }
    int InterfaceNumber() const { return interfaceNumber_; }
    int CollectionNumber() const { return collectionNumber_; }
    const std::string& Path() const { return path_; }
    const HidCollection& Collection() const { return collection_; }

private:
    std::shared_ptr<HidDevice> Device() const;
    void BuildItems();

    HidBackends& backends_;
    std::vector<std::string> paths_;
    bool hasList_ = false;
    size_t cursor_ = 0;

    mutable std::mutex deviceMutex_; // guards device_ against Close from another thread
    std::shared_ptr<HidDevice> device_;
    std::string path_;
    HidAttributes attributes_;
    HidCollection collection_;
    std::vector<uint8_t> inputReport_;
    std::vector<HidDataItem> inputItems_, outputItems_, featureItems_;
    int interfaceNumber_ = 0;
    int collectionNumber_ = 0;
};

} // namespace talonyx
