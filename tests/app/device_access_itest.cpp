// A supported device whose hidraw node this user may not open: the listing names it with the fix and
// fails, and discovery picks the device up by itself once access is granted.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/device_access.h"
#include "app/list_devices.h"
#include "hid/hidraw_fixture.h"
#include "hid/recording_owner.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;

// Root opens any node whatever its mode: while a test runs, this thread (and the threads it starts)
// does without the capabilities that override file permissions, as a user's program does.
class WithoutFileAccessOverride {
public:
    // Reads this thread's capabilities with version 3, which uses two data words; both
    // capabilities dropped are numbered below 32, so clearing bits in the first word's effective
    // set is enough. If capget fails, nothing is dropped.
    WithoutFileAccessOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // Capabilities belong to each thread on Linux and threads started later inherit them, so
        // discovery's thread also runs without the override.
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileAccessOverride() {
        // Restores the saved set only when the drop succeeded.
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    // Not copyable: a copy would restore the saved capabilities a second time.
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

struct AccessOwner : test::RecordingOwner {
    // Keeps the latest denied list and counts reports under RecordingOwner's mutex, then wakes
    // anything waiting on changed.
    void OnAccessChanged(const std::vector<DeniedInterface>& list) override {
        std::lock_guard lock(mutex);
        denied = list;
        ++accessChanges;
        changed.notify_all();
    }
    std::vector<DeniedInterface> denied;
    int accessChanges = 0;
};

class NoAccess : public test::HidrawFixture {
protected:
    void SetUp() override {
        AddKeyboard(3);
        // Mode 0 on the keyboard's node. user_ is constructed before SetUp runs, so this open
        // probe already runs without the override; if the node still opens, the process bypasses
        // permissions some other way and the tests are skipped.
        ASSERT_EQ(chmod(NodePath(3).c_str(), 0), 0);
        const int fd = open(NodePath(3).c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
            close(fd);
            GTEST_SKIP() << "this process opens nodes whatever their permissions";
        }
    }
    void Grant() { ASSERT_EQ(chmod(NodePath(3).c_str(), 0600), 0); }

    WithoutFileAccessOverride user_;
    HidBackends backends_;
};

TEST_F(NoAccess, TheListingNamesTheDeviceWithTheFixAndFails) {
    backends_.Add(MakeHidrawBackend(Sys(), Dev()));
    std::ostringstream out;
    const ListedDevices listed = ListDevices(backends_, out);
    EXPECT_EQ(listed.claimed, 0);
    EXPECT_EQ(listed.denied, 1) << "one line for the node, not one per collection";
    const std::string text = out.str();
    EXPECT_NE(text.find("no access  keyboard 320F:5055 at " + NodePath(3) +
                        " is connected, but this user may not open it"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("udevadm control --reload && sudo udevadm trigger"), std::string::npos) << text;
    EXPECT_EQ(text.find("no supported device found"), std::string::npos) << text;

    // The same backends are listed again after granting, so the denial must not linger anywhere.
    Grant();
    std::ostringstream after;
    const ListedDevices granted = ListDevices(backends_, after);
    EXPECT_GT(granted.claimed, 0);
    EXPECT_EQ(granted.denied, 0);
    EXPECT_EQ(after.str().find("no access"), std::string::npos) << after.str();
}

TEST_F(NoAccess, TheDeviceArrivesByItselfOnceAccessIsGranted) {
    // No event comes when only the permissions change: the retry cycle finds it.
    backends_.Add(MakeHidrawBackend(Sys(), Dev(), std::make_unique<test::PipeEvents>()));
    AccessOwner owner;
    InterfaceSlots slots;
    Discovery discovery(slots, owner, backends_);
    discovery.Start();
    {
        std::unique_lock lock(owner.mutex);
        // Waits up to 5 s for the first report; while access is denied no interface may have
        // arrived.
        ASSERT_TRUE(owner.changed.wait_for(lock, 5s, [&] { return !owner.denied.empty(); }));
        EXPECT_EQ(owner.denied.front().vendorId, 0x320F);
        EXPECT_TRUE(owner.arrived.empty());
    }
    Grant();
    EXPECT_TRUE(owner.WaitFor(owner.arrived, 1, 10s));
    std::unique_lock lock(owner.mutex);
    EXPECT_TRUE(owner.changed.wait_for(lock, 5s, [&] { return owner.denied.empty(); }));
    // Exactly two reports: one naming the denied node, one with the list empty once it arrived.
    EXPECT_EQ(owner.accessChanges, 2);
}

TEST(AccessFix, SaysWhatToRunWithAndWithoutTheRuleInstalled) {
    // Without the rule installed, the text copies the rule into the udev rules folder, then
    // reloads and triggers udev; with it installed there is nothing to copy and the text asks for
    // a re-plug instead.
    const std::string missing = AccessFixText(false, "/opt/t/packaging/70-talonyx.rules");
    EXPECT_NE(
        missing.find("sudo cp /opt/t/packaging/70-talonyx.rules /etc/udev/rules.d/ && sudo udevadm control "
                     "--reload && sudo udevadm trigger"),
        std::string::npos)
        << missing;
    const std::string installed = AccessFixText(true, "/opt/t/packaging/70-talonyx.rules");
    EXPECT_EQ(installed.find("cp "), std::string::npos) << installed;
    EXPECT_NE(installed.find("re-plug"), std::string::npos) << installed;
}

} // namespace
} // namespace talonyx
