// The keyboard device against an emulated keyboard whose answers come from the input: every command is
// carried out by the firmware, then the reply reaching the host is kept, garbled (status, echo, any
// byte, the data) or preceded by a stray report, as the input says. The device runs its reads (the
// first full read, settings, power, link), writes a macro image and switches profile.
//
// Invariants: no read waits for its time-out (every request is answered at once), every operation
// returns within a bound, the device is never left inside a configuration transfer while it is plugged,
// and reading never changes the keyboard's memory or key table.
//
// Input: byte 0 chooses the link (bit 0 receiver, bit 1 the receiver's link down) and an unplug after
// (byte 0 >> 2) × 4 answered reports (0: never); the rest is consumed one action per reply.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "devices/keyboard_device.h"
#include "devices/profile_apply.h"
#include "emulator/emulator.h"
#include "fuzz_support.h"
#include "macros/macro_files.h"

namespace {

using namespace talonyx;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far above what an operation takes when every request is answered at once (profile saves included),
// far below what a hang would take.
constexpr auto kOperationBound = 5s;

// The emulator's backend, counting the reads that ran into their time-out.
class WatchedBackend final : public HidBackend {
public:
    explicit WatchedBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::string_view Scheme() const override { return inner_->Scheme(); }
    bool Enumerate(std::vector<std::string>& paths) override { return inner_->Enumerate(paths); }
    bool Exists(const std::string& path) override { return inner_->Exists(path); }
    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode& mode) override {
        auto device = inner_->Open(path, mode);
        return device ? std::make_shared<Device>(std::move(device), timeouts) : nullptr;
    }
    std::shared_ptr<std::atomic<int>> timeouts = std::make_shared<std::atomic<int>>(0);

private:
    class Device final : public HidDevice {
    public:
        Device(std::shared_ptr<HidDevice> inner, std::shared_ptr<std::atomic<int>> timeouts)
            : inner_(std::move(inner)), timeouts_(std::move(timeouts)) {}
        HidAttributes Attributes() const override { return inner_->Attributes(); }
        const HidCollection& Collection() const override { return inner_->Collection(); }
        HidIo Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) override {
            const HidIo io = inner_->Read(buffer, timeout);
            if (io.status == HidIo::TimedOut) ++*timeouts_;
            return io;
        }
        HidIo Write(std::span<const uint8_t> report, std::chrono::milliseconds timeout) override {
            return inner_->Write(report, timeout);
        }
        HidIo SetOutputReport(std::span<const uint8_t> report) override {
            return inner_->SetOutputReport(report);
        }
        void Abort() override { inner_->Abort(); }

    private:
        std::shared_ptr<HidDevice> inner_;
        std::shared_ptr<std::atomic<int>> timeouts_;
    };
    std::shared_ptr<HidBackend> inner_;
};

class Stream {
public:
    explicit Stream(std::string_view bytes) : bytes_(bytes) {}
    uint8_t Next() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// What the host receives for one request.
std::vector<emu::CommandReport> Answer(Stream& input, const emu::CommandReport& request,
                                       const emu::CommandReport& reply) {
    std::vector<emu::CommandReport> answers{reply};
    emu::CommandReport& first = answers.front();
    bool seal = true;
    switch (input.Next() % 8) {
    case 3: // another status
        first[7] = input.Next();
        break;
    case 4: // any one byte, the checksum left as it was
        first[input.Next() % emu::kCommandReportSize] = input.Next();
        seal = false;
        break;
    case 5: { // other data
        const size_t n = input.Next() % (emu::kMaxCommandData + 1);
        for (size_t i = 0; i < n; ++i)
            first[emu::kCommandDataOffset + i] = input.Next();
        break;
    }
    case 6: { // a stray report before the reply
        emu::CommandReport stray{};
        for (auto& b : stray)
            b = input.Next();
        answers.insert(answers.begin(), stray);
        break;
    }
    case 7: { // another command echoed, twice
        first[3] = input.Next();
        emu::CommandReport second = first;
        second[3] = input.Next();
        answers.push_back(second);
        break;
    }
    default: // the reply as the firmware made it
        return answers;
    }
    if (seal)
        for (auto& a : answers)
            emu::SealCommandReport(a);
    // A lone report that does not echo the request would make the host wait for a second one: the
    // proper reply follows, so that no read runs into its time-out.
    if (answers.size() == 1 && answers.front()[3] != request[3]) answers.push_back(reply);
    return answers;
}

class NoPage final : public DevicePageBinding {
public:
    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> buttons;
        for (size_t k = 0; k < kKeyboardPositions; ++k)
            buttons.push_back({"key_" + std::to_string(k), "light_" + std::to_string(k)});
        return buttons;
    }
    bool ButtonVisible(size_t) const override { return true; }
    void ShowButtonColour(size_t, uint32_t, uint8_t) override {}
    void EnableButton(size_t, bool) override {}
    bool SelectTabPage(std::string_view, int) override { return true; }
};

std::string PathOf(const emu::UsbDevice& device) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == emu::CollectionRole::Commands) return device.Path(n);
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("XDG_DATA_HOME", (fuzz::Scratch() / "home").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const bool wireless = flags & 1;
    Stream input({reinterpret_cast<const char*>(data) + 1, size - 1});

    const auto home = fuzz::FreshFolder("home");
    const auto userFolder = home / "TALONYX" / "keyboard";
    std::filesystem::create_directories(userFolder);
    const MacroListEntry macro{"m0", "m0"};
    const std::vector<MacroEvent> events{{true, 1, 4, 20}, {false, 1, 4, 20}};
    fuzz::Check(WriteMacroFile(userFolder, macro, events) && AppendMacroEntry(userFolder, macro),
                "the macro fixture is written");

    emu::Emulator emulator;
    HidBackends backends;
    const auto watched = std::make_shared<WatchedBackend>(emulator.Backend());
    backends.Add(watched);
    const auto cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
    const auto receiver = emulator.Plug(emu::EmuKind::KeyboardReceiver, "rx", cable->Firmware());
    const auto& firmware = *cable->Firmware();
    const auto device = wireless ? receiver : cable;
    device->SetLinkUp(!(flags & 2));
    if (const int unplug = flags >> 2; unplug != 0) device->UnplugAfter(unplug * 4);
    device->SetReplyHook([&input](const emu::CommandReport& request, const emu::CommandReport& reply) {
        return Answer(input, request, reply);
    });

    CTirevaleKeyboardDevice keyboard{backends};
    keyboard.SetModelName("keyboard");
    keyboard.SetProfileName("first");
    keyboard.SetConfigurationName("orvel_light");
    keyboard.SetDefaultDataFolder(std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData");
    keyboard.SetPageDescriptionPath("keyboard.xml");
    keyboard.SetKeyCount(static_cast<int>(kKeyboardPositions));
    keyboard.SetLedCount(static_cast<int>(kKeyboardPositions));
    keyboard.SetPageBinding(std::make_unique<NoPage>());
    keyboard.InitPage();
    auto& channel = keyboard.Channel();
    auto& transport = wireless ? channel.WirelessTransport() : channel.WiredTransport();
    fuzz::Check(transport.Open(PathOf(*device), true, true, true, false), "the emulated keyboard opens");
    channel.SetConnectionMode(wireless ? CommandChannel::kWirelessMode : 1);
    channel.SetOpen(true);

    // Runs one operation and checks what must hold after any of them.
    auto run = [&](bool reading, auto&& operation) {
        const auto memory = firmware.Memory();
        const auto keys = firmware.KeyTable();
        const auto started = Clock::now();
        operation();
        fuzz::Check(*watched->timeouts == 0, "no read waits for its time-out: every request was answered");
        fuzz::Check(Clock::now() - started < kOperationBound, "every operation returns within its bound");
        if (device->Plugged())
            fuzz::Check(!firmware.TransferState().open, "the keyboard is not left inside a transfer");
        if (reading)
            fuzz::Check(firmware.Memory() == memory && firmware.KeyTable() == keys,
                        "reading does not change the keyboard");
    };
    run(true, [&] { keyboard.ReadDeviceState(); });
    run(true, [&] { keyboard.ReadSettings(); });
    run(true, [&] { keyboard.ReadPowerStatus(); });
    run(true, [&] { keyboard.QueryWirelessLink(); });
    run(false, [&] { keyboard.WriteMacroImageChecked({0}); });
    run(false, [&] { ApplyProfile(keyboard); });
    run(true, [&] { keyboard.ReadDeviceState(); });
    return 0;
}
