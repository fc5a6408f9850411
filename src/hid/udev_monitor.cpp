#include <cerrno>
#include <libudev.h>
#include <unistd.h>

#include "hid/hidraw_backend.h"

namespace talonyx {
namespace {

class UdevMonitor final : public HidrawEvents {
public:
    UdevMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevMonitor() override {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    int Fd() const override { return udev_monitor_get_fd(monitor_); }

    void Read(std::vector<std::string>& nodes) override {
        // The socket is non-blocking: this stops when nothing is pending. Events dropped by a full
        // socket buffer (ENOBUFS, a flood) do no harm: every pass lists the nodes again and checks
        // which device stands behind each.
        for (int errors = 0; errors < 16;) {
            errno = 0;
            udev_device* device = udev_monitor_receive_device(monitor_);
            if (!device) {
                if (errno != ENOBUFS && errno != EINTR) return;
                ++errors;
                continue;
            }
            if (const char* name = udev_device_get_sysname(device)) nodes.emplace_back(name);
            udev_device_unref(device);
        }
    }

private:
    udev* context_;
    udev_monitor* monitor_;
};

} // namespace

std::unique_ptr<HidrawEvents> OpenUdevMonitor() {
    // Without a running udev daemon (a container) libudev hands out a monitor that never hears
    // anything; that is no monitor at all.
    if (access("/run/udev/control", F_OK) != 0) return nullptr;
    udev* context = udev_new();
    if (!context) return nullptr;
    // The "udev" source sends an event once the rules have run, so a new node already has its
    // permissions when we hear of it.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevMonitor>(context, monitor);
}

} // namespace talonyx
