// What the device tests against the emulator share: the two links, the interface paths of an emulated
// device, a sink that counts the device's requests, and a user folder of the test's own.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "devices/command_channel.h"
#include "devices/device_page_binding.h"
#include "emulator/usb_device.h"
#include "macros/macro_files.h"

namespace talonyx {

using namespace std::chrono_literals;

enum class Link { Cable, Receiver };

inline std::string LinkName(const testing::TestParamInfo<Link>& info) {
    return info.param == Link::Cable ? "Cable" : "Receiver";
}

inline std::string PathOf(const emu::UsbDevice& device, emu::CollectionRole role) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == role) return device.Path(n);
    return {};
}

class RecordingSink final : public DeviceEventsSink {
public:
    void RequestReread(std::chrono::milliseconds) override { Count(rereads_); }
    void RequestRefresh() override { Count(refreshes_); }
    bool WaitForRereads(int n, std::chrono::milliseconds timeout = 5s) {
        return WaitFor(rereads_, n, timeout);
    }
    bool WaitForRefreshes(int n, std::chrono::milliseconds timeout = 5s) {
        return WaitFor(refreshes_, n, timeout);
    }

private:
    void Count(int& counter) {
        std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }
    bool WaitFor(int& counter, int n, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return counter >= n; });
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int rereads_ = 0;
    int refreshes_ = 0;
};

// Opens `channel` on the command collection of `device`, reached by `link`.
inline void OpenLink(CommandChannel& channel, const emu::UsbDevice& device, Link link) {
    const bool wireless = link == Link::Receiver;
    auto& transport = wireless ? channel.WirelessTransport() : channel.WiredTransport();
    ASSERT_TRUE(transport.Open(PathOf(device, emu::CollectionRole::Commands), true, true, true, false));
    channel.SetConnectionMode(wireless ? CommandChannel::kWirelessMode : 1);
    channel.SetOpen(true);
}

// A profile document `file` seeded from `defaults`, changed by `edit` and saved.
template <class Document, class F>
void WriteProfileDocument(const std::filesystem::path& file, const std::filesystem::path& defaults,
                          F&& edit) {
    std::filesystem::create_directories(file.parent_path());
    Document document;
    document.SetDefaultPath(defaults);
    document.SetProfilePath(file);
    ASSERT_FALSE(document.Load(file).isNull());
    edit(document);
    ASSERT_TRUE(document.Save());
}

// A macro of `events` named `id`, listed in `folder`.
inline void AddMacroTo(const std::filesystem::path& folder, const std::string& id,
                       const std::vector<MacroEvent>& events) {
    std::filesystem::create_directories(folder);
    const MacroListEntry entry{id, id};
    ASSERT_TRUE(WriteMacroFile(folder, entry, events));
    ASSERT_TRUE(AppendMacroEntry(folder, entry));
}

// The program's user folder goes to a temporary folder for the test.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (old_)
            setenv("XDG_DATA_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace talonyx
