/*
 * Shared set-up for tests that drive the main window over emulated devices. ConnectionFixture
 * builds each window from its own members: a temporary folder for the XDG folders, settings and
 * language files, an emulator whose backend is wrapped by a HidingBackend, and a device factory
 * that swaps LinkAwareMouse in for the mouse kind. Members are declared so each is built after
 * what it uses, and SetUp registers the wrapper so windows made afterwards see emulated paths only
 * through its filter. Make copies deviceFactory_ when called, so a test changes it before Make.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QStackedWidget>
#include <QTest>

#include "app/control_classes.h"
#include "app/device_list.h"
#include "app/device_option_entry.h"
#include "app/main_controls.h"
#include "app/main_window.h"
#include "devices/command_report.h"
#include "devices/device_factory.h"
#include "devices/mouse_device.h"
#include "emulator/emulator.h"
#include "support/temp_dir.h"
#include "ui/page_controls.h"
#include "ui/resources.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {

// A mouse that answers the link and battery questions through its channel, the way every wireless
// device class does; it counts what it was asked.
class LinkAwareMouse : public CTirevaleMouseDevice {
public:
    // Static atomics shared by every instance and every test, so device threads can bump them
    // while the test thread reads; nothing here resets them. powerReads counts reads that reached
    // an open channel, whether or not they succeeded.
    static inline std::atomic<int> powerReads{0};
    static inline std::atomic<int> live{0};
    explicit LinkAwareMouse(HidBackends& b) : CTirevaleMouseDevice(b) { ++live; }
    ~LinkAwareMouse() override { --live; }
    // Gives 1 only when the channel is open and answers that a link exists; a closed channel gives
    // 0 without asking.
    int QueryWirelessLink() override { return Channel().IsOpen() && Channel().QueryWirelessLink() ? 1 : 0; }
    int ReadPowerStatus() override {
        if (!Channel().IsOpen()) return result::kNoReply;
        ++powerReads;
        // The status bytes go into an 8-byte buffer at offset 0 and are dropped: only the result
        // code is passed back.
        std::array<uint8_t, 8> status{};
        return Channel().ReadStatusBlock(status, 0);
    }
    int ReadDeviceState() override {
        std::array<uint8_t, CommandChannel::kInformationBlockSize> block{};
        return Channel().ReadInformationBlock(block);
    }
};

inline std::unique_ptr<CTirevaleUSBDevice> TestDevices(int kind, HidBackends& backends) {
    if (kind == kKindMouse) return std::make_unique<LinkAwareMouse>(backends);
    return CreateDeviceForKind(kind, backends);
}

// The emulated devices with some of their collections kept out of sight, so one interface of a device
// can arrive before the other.
class HidingBackend : public HidBackend {
public:
    explicit HidingBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::string_view Scheme() const override { return inner_->Scheme(); }
    // Fails when the inner backend fails, leaving paths untouched; otherwise it appends the
    // visible paths without clearing paths first.
    bool Enumerate(std::vector<std::string>& paths) override {
        std::vector<std::string> all;
        if (!inner_->Enumerate(all)) return false;
        for (std::string& p : all)
            if (!Hidden(p)) paths.push_back(std::move(p));
        return true;
    }
    // Open does not consult the hidden list, so a hidden path can still be opened when named
    // directly; only Enumerate and Exists hide it.
    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode) override {
        return inner_->Open(path, mode);
    }
    bool Exists(const std::string& path) override { return !Hidden(path) && inner_->Exists(path); }
    // A part hides every path containing it as a substring, so Hide("kb") hides any path with "kb"
    // in it; parts are removed only all at once, by ShowAll.
    void Hide(std::string part) {
        std::lock_guard lock(mutex_);
        hidden_.push_back(std::move(part));
    }
    void ShowAll() {
        std::lock_guard lock(mutex_);
        hidden_.clear();
    }

private:
    // Locks so that calls from different threads, such as one hiding while another enumerates,
    // never touch hidden_ at once; mutex_ is mutable so this const member can lock it.
    bool Hidden(const std::string& path) const {
        std::lock_guard lock(mutex_);
        for (const std::string& part : hidden_)
            if (path.find(part) != std::string::npos) return true;
        return false;
    }
    std::shared_ptr<HidBackend> inner_;
    mutable std::mutex mutex_;
    std::vector<std::string> hidden_;
};

// QTest::qWaitFor keeps processing events while it polls, so queued signals and timers run during
// the wait; it returns true as soon as the condition holds, false if ms pass first.
inline bool WaitUntil(const std::function<bool()>& condition, int ms) {
    return QTest::qWaitFor(condition, ms);
}

// A main window over the program's skin and pages, on emulated devices only.
class ConnectionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetResourceFolder(QStringLiteral(TALONYX_SKIN_DIR));
        RegisterPageControls();
        RegisterControlClasses();
    }
    void SetUp() override {
        // Settings and data folders point into the temporary folder, so a window never reads or
        // writes the user's own.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir_ / "data").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir_ / "config").string()));
        backends_.Add(hiding_);
    }

    std::unique_ptr<CMainWnd> Make(QString pageFolder = {}) {
        MainWndSetup setup;
        setup.backends = &backends_;
        setup.settings = &store_;
        setup.languageConfig = dir_ / "Language.config";
        setup.trayAvailable = [] { return true; };
        setup.firstPassGrace = std::chrono::milliseconds(300);
        setup.deviceFactory = deviceFactory_;
        setup.pageLayoutFolder = std::move(pageFolder);
        auto window = std::make_unique<CMainWnd>(std::move(setup));
        EXPECT_TRUE(window->Create(nullptr, QStringLiteral("TALONYX"), Qt::Window | Qt::FramelessWindowHint));
        return window;
    }
    std::unique_ptr<CMainWnd> MakeShown() {
        auto window = Make();
        window->show();
        EXPECT_TRUE(WaitUntil([&] { return window->isVisible(); }, 3000));
        return window;
    }

    static CDeviceOptionUI* Entry(const CMainWnd& w, int n) { return w.Devices()->Entry(n); }
    static bool Shown(const CMainWnd& w, int n) { return Entry(w, n) && Entry(w, n)->IsVisibleFlag(); }
    static bool NoDeviceShown(const CMainWnd& w) {
        const QWidget* link = w.FindControl(QString::fromLatin1(ctl::kNoDevice));
        return link && !link->isHidden();
    }
    static CTirevaleUSBDevice* DeviceOf(const CMainWnd& w, int n) {
        return Entry(w, n) ? Entry(w, n)->Device() : nullptr;
    }

    // Command reports the host sent to an emulated device.
    static size_t CommandsSent(const emu::UsbDevice& device) {
        size_t n = 0;
        // Counts only outgoing reports whose first byte is the command report id; empty reports
        // are skipped before their first byte is read.
        for (const auto& r : device.ReportsLog())
            if (r.direction == emu::LoggedReport::Out && !r.bytes.empty() && r.bytes[0] == kCommandReportId)
                ++n;
        return n;
    }

    TempDir dir_;
    SettingsStore store_{dir_ / "settings.ini"};
    // The device classes the window makes; a test may give them more set-up.
    DeviceFactory deviceFactory_ = &TestDevices;
    emu::Emulator emulator_;
    std::shared_ptr<HidingBackend> hiding_ = std::make_shared<HidingBackend>(emulator_.Backend());
    HidBackends backends_;
};

// Entries: the mouse and the keyboard exist from the start, in that order.
inline constexpr int kMouseEntry = 0;
inline constexpr int kKeyboardEntry = 1;

} // namespace talonyx::test
