#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hid/hid_backend.h"

namespace talonyx {

// Tells the hidraw backend that nodes came, went or changed.
class HidrawEvents {
public:
    virtual ~HidrawEvents() = default;
    // Readable while events are pending.
    virtual int Fd() const = 0;
    // Reads the pending events without waiting and appends the names ("hidraw3") of the nodes they
    // concern.
    virtual void Read(std::vector<std::string>& nodes) = 0;
};

// The kernel's hidraw events through a udev monitor; null where none can be had (some containers).
std::unique_ptr<HidrawEvents> OpenUdevMonitor();

// The kernel's hidraw nodes. `sysRoot` is where sysfs is mounted (tests point it at a fixture tree);
// `devRoot` holds the device nodes. Without `events` the backend cannot report changes and discovery
// looks on a cycle; what it reads of a node is kept until an event or a new device behind the node
// name says otherwise.
std::shared_ptr<HidBackend> MakeHidrawBackend(std::filesystem::path sysRoot = "/sys",
                                              std::filesystem::path devRoot = "/dev",
                                              std::unique_ptr<HidrawEvents> events = nullptr);

} // namespace talonyx
