// The mouse device object against the emulated mouse, by cable and through its receiver: the first read
// and its button map, switching profiles (settings block, macro image, button table, in that order),
// macros that do not fit, a mouse out of reach or answering garbage, and the codes it sends by itself.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "devices/emulated_device_rig.h"
#include "devices/mouse_device.h"
#include "devices/profile_apply.h"
#include "devices/shooting_image.h"
#include "emulator/command_frame.h"
#include "emulator/emulator.h"
#include "emulator/firmware_model.h"
#include "macros/macro_files.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using emu::Region;

const std::filesystem::path kDataFolder = std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";
constexpr int kScreenWidth = 2560;
constexpr int kScreenHeight = 1440;

// Stands in for the page: it offers one button per standard function, named key_0 upward, and
// keeps the last settings view it was shown, which the tests read after a read or a refresh; every
// other call is accepted and ignored.
class RecordingMousePage final : public DevicePageBinding {
public:
    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> buttons;
        for (size_t k = 0; k < kMouseStandardFunctions; ++k)
            buttons.push_back({"key_" + std::to_string(k), {}});
        return buttons;
    }
    bool ButtonVisible(size_t) const override { return true; }
    void ShowButtonColour(size_t, uint32_t, uint8_t) override {}
    void EnableButton(size_t, bool) override {}
    bool SelectTabPage(std::string_view, int) override { return true; }
    void ShowMouseSettings(const MouseSettingsView& view) override { shown = view; }

    // Stays empty until the device first calls ShowMouseSettings, so tests assert it before
    // dereferencing it.
    std::optional<MouseSettingsView> shown;
};

// The physical button of each standard function on the emulated mouse, found in its own table.
size_t EmulatedButtonOf(const std::vector<uint8_t>& table, size_t row) {
    // Steps through the table three bytes at a time; the bound 3k + 2 < size skips a trailing
    // partial entry, so a 10-byte table is searched as entries 0 to 2. It returns the first entry
    // equal to the function's code, or kNoButton when none matches.
    for (size_t k = 0; 3 * k + 2 < table.size(); ++k)
        if (std::equal(table.begin() + static_cast<long>(3 * k), table.begin() + static_cast<long>(3 * k + 3),
                       emu::MouseStandardCodes()[row].begin()))
            return k;
    return kNoButton;
}

// The caller must keep from + count within bytes; nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count)};
}

class MouseOnEmulator : public testing::TestWithParam<Link> {
protected:
    MouseOnEmulator() {
        // The receiver is plugged with the cable's firmware object, the one `firmware` holds, so
        // every assert on memory, tables and images reads the same state whichever link a test
        // uses.
        backends.Add(emulator.Backend());
        cable = emulator.Plug(emu::EmuKind::Mouse, "mouse");
        receiver = emulator.Plug(emu::EmuKind::MouseReceiver, "rx", cable->Firmware());
        firmware = cable->Firmware();
        mouse.SetModelName("mouse");
        mouse.SetProfileName("first");
        mouse.SetConfigurationName("orvel_light");
        mouse.SetDefaultDataFolder(kDataFolder);
        mouse.SetLightingDataIndex(1);
        mouse.SetPageDescriptionPath("mouse.xml");
        mouse.SetKeyCount(static_cast<int>(kMouseStandardFunctions));
        mouse.SetLedCount(15);
        auto owned = std::make_unique<RecordingMousePage>();
        // The raw pointer is taken before ownership moves into the mouse and stays valid for as
        // long as `mouse` lives.
        page = owned.get();
        mouse.SetPageBinding(std::move(owned));
        mouse.InitPage();
        mouse.SetEventsSink(&sink);
    }
    // The destructor body runs before any member is destroyed, so the sink is detached while both
    // `sink` and `mouse` still exist.
    ~MouseOnEmulator() override { mouse.SetEventsSink(nullptr); }

    emu::UsbDevice& Device(Link link) { return link == Link::Receiver ? *receiver : *cable; }

    void Connect(Link link) { OpenLink(mouse.Channel(), Device(link), link); }

    std::filesystem::path UserFolder() const { return home.path() / "TALONYX" / "mouse"; }
    std::filesystem::path ProfileFile(const std::string& name) const {
        return UserFolder() / (name + ".Json");
    }

    template <class F> void WriteProfile(const std::string& name, F&& edit) {
        WriteProfileDocument<CMouseProfiledata>(ProfileFile(name), kDataFolder / "mouse.Json", edit);
    }
    void AddMacro(const std::string& id, const std::vector<MacroEvent>& events) {
        AddMacroTo(UserFolder(), id, events);
    }

    // The commands that reached the mouse's side of `link`, in order.
    std::vector<uint8_t> CommandsSent(Link link) {
        // Byte 3 of each outgoing report is taken as its command; reports of three bytes or fewer
        // carry none and are skipped, and incoming reports are ignored.
        std::vector<uint8_t> commands;
        for (const auto& report : Device(link).ReportsLog())
            if (report.direction == emu::LoggedReport::Out && report.bytes.size() > 3)
                commands.push_back(report.bytes[3]);
        return commands;
    }

    // Declaration order matters: `dataHome` is built from `home`'s path and `mouse` from
    // `backends`, so each must come after what it uses.
    test::TempDir home;
    ScopedDataHome dataHome{home.path()};
    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> cable, receiver;
    std::shared_ptr<emu::Firmware> firmware;
    RecordingSink sink;
    RecordingMousePage* page = nullptr;
    CTirevaleMouseDevice mouse{backends};
};

// Each TEST_P of this fixture runs once by cable and once through the receiver.
INSTANTIATE_TEST_SUITE_P(Links, MouseOnEmulator, testing::Values(Link::Cable, Link::Receiver), LinkName);

TEST_P(MouseOnEmulator, FirstReadFindsEveryFunctionsButtonAndTheMousesSettings) {
    Connect(GetParam());
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);

    // The device's table must equal the firmware's byte for byte, and its map must give, for each
    // function row, the index of the 3-byte entry holding that function's code.
    const auto table = firmware->KeyTable();
    EXPECT_EQ(mouse.ButtonTable(), table);
    for (size_t row = 0; row < kMouseStandardFunctions; ++row)
        EXPECT_EQ(mouse.ButtonMap()[row], EmulatedButtonOf(table, row)) << row;
    // The same scale as the sensitivity test's emulated sensor: 72 steps of 100 from 200.
    EXPECT_EQ(mouse.Scale(), (SensitivityScale{0x3325, 100, 72, 200}));
    // A finished read must leave no transfer open on the firmware.
    EXPECT_FALSE(firmware->TransferState().open);

    // The block of the mouse's active profile: its lighting and its second stage.
    EXPECT_EQ(mouse.ActiveStage(), 1);
    const LightInfo light = std::bit_cast<LightInfo>(mouse.LightState());
    EXPECT_EQ(light.brightness, 4);
    EXPECT_EQ(light.speed, 2);
    EXPECT_EQ(light.red, 0xFF);
    // The read also stores the mouse's stage and lighting in the "first" profile file, which is
    // loaded back here to compare.
    CMouseProfiledata saved;
    saved.Load(ProfileFile("first"));
    saved.GetDpiStages();
    EXPECT_EQ(saved.GetActiveStage(), 1);
    EXPECT_EQ(saved.GetLightInfo(), light);
    ASSERT_TRUE(page->shown);
    EXPECT_EQ(page->shown->activeStage, 1);
    EXPECT_TRUE(page->shown->scale.Usable());
}

TEST_P(MouseOnEmulator, SwitchingProfilesWritesSettingsThenMacrosThenButtons) {
    const Link link = GetParam();
    Connect(link);
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    // Kept so the expected table can find each function's physical button by its code before the
    // switch.
    const auto originalTable = firmware->KeyTable();

    // m0 is never assigned to a button, so only m1 reaches the macro image.
    AddMacro("m0", {{true, macro_event_type::kKey, 0x04, 0x0102}, {false, macro_event_type::kKey, 0x04, 7}});
    AddMacro("m1", {{true, macro_event_type::kMouseButton, 0x01, 20}});
    const std::vector<DpiStage> stages{{1, 0, 2, 2, 0xFF, 0, 0},
                                       {1, 0, 49, 49, 0, 0xFF, 0},
                                       {0, 0, 14, 14, 0, 0, 0xFF},
                                       {1, 1, 30, 31, 1, 2, 3},
                                       {1, 0, 72, 72, 4, 5, 6}};
    WriteProfile("second", [&](CMouseProfiledata& document) {
        document.SetDpiStages(stages);
        document.SetActiveStage(3);
        auto system = document.GetMouseSystem();
        system.reportRate = 4;
        document.SetMouseSystem(system);
        document.SetLightInfo({.effect = 2, .brightness = 3, .speed = 4, .red = 1, .green = 2, .blue = 3});
        auto keys = document.GetKeyList();
        keys[3].code = {0x20, 0x00, 0x04}; // forward → A
        keys[4].code = {0x70, 1, 0};       // back plays macro 1: slot 0
        keys[2].code = {0x70, 1, 2};       // middle plays it too, the same slot
        keys[10].code = {0x70, 9, 0};      // fire names a macro that does not exist
        document.SetKeyList(keys);
    });
    mouse.SetProfileName("second");
    // Clearing the log leaves only the commands of ApplyProfile for the order check at the end.
    Device(link).ClearReportsLog();
    const auto applied = ApplyProfile(mouse, kScreenWidth, kScreenHeight);
    ASSERT_EQ(OutcomeOf(applied), ProfileApplyOutcome::Applied)
        << static_cast<int>(applied.failedStep) << " " << applied.channelResult;

    const auto memory = firmware->Memory();
    // The bytes follow the settings-block layout checked in the block test: 1 effect, 3 speed, 11
    // report rate, 12 active stage.
    EXPECT_EQ(memory[emu::kInfoKeyCount * 0 + 1], 2) << "effect code of index 2 in the mouse's list";
    EXPECT_EQ(memory[3], 0) << "speed 4 goes out as 0";
    EXPECT_EQ(memory[11], 4);
    EXPECT_EQ(memory[12], 3);
    std::vector<uint8_t> stageBytes;
    for (const auto& stage : stages)
        std::ranges::copy(EncodeDpiStage(stage), std::back_inserter(stageBytes));
    // Each stage encodes to nine bytes, so five stages fill 45 bytes from 14 through 58.
    EXPECT_EQ(Slice(memory, 14, 45), stageBytes);
    // 2560 is 0x0A00 and 1440 is 0x05A0, each written low byte first at 60 and 62.
    EXPECT_EQ(Slice(memory, 59, 5), (std::vector<uint8_t>{1, 0x00, 0x0A, 0xA0, 0x05}));

    const auto image = firmware->Read(Region::MacroImage);
    // Only m1 is written: one event gives 16 + 6 + 4 × 1 = 26 bytes, the length this slice covers.
    EXPECT_EQ(Slice(image, 0, 26),
              (std::vector<uint8_t>{0xAA, 0x55, 26, 0,  1, 0, 0, 0, 0, 0,  0, 0,    0,
                                    0,    0,    0,  18, 0, 1, 0, 0, 0, 20, 0, 0x81, 0x01}));

    auto expected = originalTable;
    // Writes a code into the 3-byte entry of the button that held that row's code in the original
    // table.
    const auto put = [&](size_t row, FunctionCode code) {
        std::ranges::copy(code,
                          expected.begin() + static_cast<long>(3 * EmulatedButtonOf(originalTable, row)));
    };
    put(3, {0x20, 0x00, 0x04});
    // Back and middle both name macro 1; in the table their second byte becomes 0 while each keeps
    // its own third byte.
    put(4, {0x70, 0, 0});
    put(2, {0x70, 0, 2});
    EXPECT_EQ(firmware->KeyTable(), expected) << "fire fell back to its default";
    EXPECT_EQ(mouse.Assignments()[4].code, (FunctionCode{0x70, 1, 0})) << "slots stay out of the profile";

    // Settings (0x06), then the macro image (0x15), then the button table (0x09).
    std::vector<uint8_t> writes;
    // A block goes out in several chunks under one command, so consecutive repeats are dropped to
    // leave one entry per phase.
    for (uint8_t c : CommandsSent(link))
        if ((c == emu::kCmdWriteMemory || c == emu::kCmdWriteMacroImage || c == emu::kCmdWriteKeyTable) &&
            (writes.empty() || writes.back() != c))
            writes.push_back(c);
    EXPECT_EQ(writes,
              (std::vector<uint8_t>{emu::kCmdWriteMemory, emu::kCmdWriteMacroImage, emu::kCmdWriteKeyTable}));
    EXPECT_FALSE(firmware->TransferState().open);
}

TEST_P(MouseOnEmulator, MacrosThatDoNotFitLeaveTheButtonTableAlone) {
    Connect(GetParam());
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    // 24 × 128 bytes of macro memory: a macro record of E events needs 16 + 6 + 4E bytes.
    constexpr size_t kFitting = (24 * 128 - 22) / 4;
    // 24 × 128 = 3072 bytes; (3072 − 22) / 4 = 762 events take 3070 bytes and fit, while 763 take
    // 3074 and do not.
    for (const size_t events : {kFitting, kFitting + 1}) {
        SCOPED_TRACE(events);
        // Removes the previous round's macro and profile files so this round's macro stands alone.
        std::filesystem::remove_all(UserFolder());
        AddMacro("big", std::vector<MacroEvent>(events, {true, macro_event_type::kKey, 0x04, 1}));
        WriteProfile("big", [](CMouseProfiledata& document) {
            auto keys = document.GetKeyList();
            // Button 0 plays macro 0, so the table can only be written once that macro has been
            // placed.
            keys[0].code = {0x70, 0, 0};
            document.SetKeyList(keys);
        });
        // The fitting round must change the table from this snapshot; the overflowing round must
        // leave it exactly as taken here.
        const auto before = firmware->KeyTable();
        mouse.SetProfileName("big");
        const auto applied = ApplyProfile(mouse, kScreenWidth, kScreenHeight);
        if (events == kFitting) {
            EXPECT_EQ(OutcomeOf(applied), ProfileApplyOutcome::Applied);
            EXPECT_NE(firmware->KeyTable(), before);
        } else {
            EXPECT_EQ(OutcomeOf(applied), ProfileApplyOutcome::MacrosTooLarge);
            // Exactly one macro failed to fit.
            EXPECT_EQ(applied.macroOverflow, 1);
            EXPECT_EQ(firmware->KeyTable(), before);
        }
    }
}

TEST_P(MouseOnEmulator, AStageChangedOnTheMouseShowsOnThePageAndStaysInTheProfile) {
    Connect(GetParam());
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    // The notification is handled on another thread and joined, and WaitForRefreshes then waits
    // for the refresh it asks for; the second argument is true only by cable. 0x1142 carries
    // profile 2 and stage 4, as the checks below read.
    std::thread([&] { mouse.HandleNotification(0x1142, GetParam() == Link::Cable); }).join();
    ASSERT_TRUE(sink.WaitForRefreshes(1));
    EXPECT_EQ(mouse.ActiveProfile(), 2);
    mouse.RefreshPage(); // what the entry runs on the UI thread
    EXPECT_EQ(page->shown->activeStage, 4);
    EXPECT_EQ(mouse.ActiveStage(), 4);
    // The stage set on the mouse is also stored in the "first" profile file.
    CMouseProfiledata saved;
    saved.Load(ProfileFile("first"));
    saved.GetDpiStages();
    EXPECT_EQ(saved.GetActiveStage(), 4);

    // A click is the reactive effect's (by cable); 0x0402 asks nothing of the mouse.
    mouse.HandleNotification(0x0403, true);
    mouse.HandleNotification(0x0402, true);
    // Neither code may ask for a reread within 100 ms.
    EXPECT_FALSE(sink.WaitForRereads(1, 100ms));
}

TEST_P(MouseOnEmulator, FourDefaultPatternsGoOutIn53ReportsOf56Bytes) {
    const Link link = GetParam();
    Connect(link);
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    mouse.EnsureShootingPatterns();
    std::array<Json::Value, kShootingGuns> patterns;
    for (int g = 0; g < kShootingGuns; ++g)
        patterns[static_cast<size_t>(g)] = ReadJsonFile(mouse.ShootingPatternPath(g));
    const auto image = BuildShootingImage(patterns);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 2920u);

    Device(link).ClearReportsLog();
    ASSERT_EQ(mouse.WriteShootImage(), result::kSuccess);
    std::vector<uint8_t> lengths;
    // Byte 4 of each data-image report is its payload length.
    for (const auto& report : Device(link).ReportsLog())
        if (report.direction == emu::LoggedReport::Out && report.bytes[3] == emu::kCmdWriteDataImage)
            lengths.push_back(report.bytes[4]);
    // 2920 = 52 × 56 + 8, so 53 reports: 52 full ones and one of 8 bytes.
    std::vector<uint8_t> expected(52, 56);
    expected.push_back(8);
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(Slice(firmware->Read(Region::DataImage), 0, 2920), *image);
    EXPECT_FALSE(firmware->TransferState().open);

    if (link == Link::Receiver) {
        // The image is zeroed first, so the check after the failed write shows that none of it
        // reached the mouse.
        firmware->Write(Region::DataImage, 0, std::vector<uint8_t>(2920, 0));
        receiver->SetLinkUp(false);
        EXPECT_EQ(mouse.WriteShootImage(), result::kLinkLost);
        EXPECT_EQ(Slice(firmware->Read(Region::DataImage), 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
}

// Receiver-only tests reuse the fixture with a single parameter.
class MouseOnReceiver : public MouseOnEmulator {};
INSTANTIATE_TEST_SUITE_P(Receiver, MouseOnReceiver, testing::Values(Link::Receiver), LinkName);

TEST_P(MouseOnReceiver, AMouseOutOfReachIsWrittenNothingAndNothingWaits) {
    Connect(Link::Receiver);
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    const auto memory = firmware->Memory();
    const auto table = firmware->KeyTable();
    receiver->SetLinkUp(false);
    // The whole sequence must finish within 2 s, so no call may wait out a timeout on the lost
    // link.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mouse.ReadDeviceState(), result::kLinkLost);
    EXPECT_EQ(mouse.ReadSettings(), result::kLinkLost);
    EXPECT_EQ(mouse.WriteSettings(0, 0, 1, kScreenWidth, kScreenHeight), result::kLinkLost);
    EXPECT_EQ(OutcomeOf(ApplyProfile(mouse, kScreenWidth, kScreenHeight)), ProfileApplyOutcome::OutOfReach);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the receiver answers at once";
    EXPECT_EQ(firmware->Memory(), memory);
    EXPECT_EQ(firmware->KeyTable(), table);
    // The scale keeps the values of the successful first read.
    EXPECT_TRUE(mouse.Scale().Usable()) << "the last good read stays";
}

TEST_P(MouseOnReceiver, AMouseSwitchedOffInTheMiddleOfAChunkedWriteEndsTheWrite) {
    Connect(Link::Receiver);
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    // The link query, the begin and two of the three 24-byte chunks of the settings block get through.
    receiver->LinkDownAfter(4);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mouse.WriteSettings(0, 0, 1, kScreenWidth, kScreenHeight), result::kLinkLost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // 2560 writes 0x00 at byte 60, so a non-zero byte there means the third chunk never arrived.
    EXPECT_NE(firmware->Memory()[60], 0x00) << "the screen size (third chunk) never arrived";

    // Back in reach, the next write gives the mouse the whole block.
    receiver->SetLinkUp(true);
    EXPECT_EQ(mouse.WriteSettings(0, 0, 1, kScreenWidth, kScreenHeight), result::kSuccess);
    EXPECT_EQ(Slice(firmware->Memory(), 60, 4), (std::vector<uint8_t>{0x00, 0x0A, 0xA0, 0x05}));
    EXPECT_FALSE(firmware->TransferState().open);
}

class MouseOnCable : public MouseOnEmulator {};
INSTANTIATE_TEST_SUITE_P(Cable, MouseOnCable, testing::Values(Link::Cable), LinkName);

TEST_P(MouseOnCable, GarbageOrImpossibleBlocksFailClearly) {
    struct Case {
        const char* name;
        std::function<void(emu::UsbDevice&)> arrange;
        int expected;
        bool buttonsRead; // the table of this read was taken
    };
    // In the first two cases the read fails before the button table is taken; in the two step
    // cases the table is read first and the failure comes after it.
    const std::vector<Case> cases{
        {"status 0xFE",
         [](emu::UsbDevice& d) {
             d.InjectFault({emu::FaultKind::StatusFE, emu::kEveryReport});
         },
         result::kStatusFE, false},
        {"171 buttons",
         [](emu::UsbDevice& d) {
             d.Firmware()->Write(Region::Info, emu::kInfoKeyCount, std::vector<uint8_t>{171});
         },
         result::kInvalidRequest, false},
        {"0 steps",
         [](emu::UsbDevice& d) {
             // Zeroes Info bytes 12 and 13, the count the read takes for its steps; the next case
             // zeroes byte 11, the step size.
             d.Firmware()->Write(Region::Info, 12, std::vector<uint8_t>{0, 0});
         },
         result::kInvalidRequest, true},
        {"a step of 0",
         [](emu::UsbDevice& d) { d.Firmware()->Write(Region::Info, 11, std::vector<uint8_t>{0}); },
         result::kInvalidRequest, true},
    };
    Connect(Link::Cable);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own device and opens the wired command collection directly, so
        // nothing from an earlier case's read carries over.
        CTirevaleMouseDevice fresh{backends};
        fresh.SetModelName("mouse");
        fresh.SetProfileName("first");
        fresh.SetDefaultDataFolder(kDataFolder);
        auto& channel = fresh.Channel();
        ASSERT_TRUE(channel.WiredTransport().Open(PathOf(*cable, emu::CollectionRole::Commands), true, true,
                                                  true, false));
        channel.SetConnectionMode(1);
        channel.SetOpen(true);
        const auto table = firmware->KeyTable();
        const auto info = firmware->Read(Region::Info);
        c.arrange(*cable);
        EXPECT_EQ(fresh.ReadDeviceState(), c.expected);
        EXPECT_FALSE(fresh.Scale().Usable());
        EXPECT_EQ(fresh.ButtonTable().empty(), !c.buttonsRead);
        // Writing the key table succeeds only when this read took a table.
        EXPECT_EQ(fresh.WriteCurrentKeyTable(0) == result::kSuccess, c.buttonsRead);
        // Clearing the fault and restoring Info puts the firmware back as it was before the case.
        cable->ClearFault();
        firmware->Write(Region::Info, 0, info);
        EXPECT_FALSE(firmware->TransferState().open);
        // A failed read changes no key on the mouse; where a table was read, writing it back
        // leaves the same bytes.
        EXPECT_EQ(firmware->KeyTable(), table);
    }
}

TEST_P(MouseOnCable, AnUnknownEffectCodeIsKeptAndAnIndexWithoutCodeGoesOutAsTheFirst) {
    // Puts 0x42 in the effect byte before the first read; 0x42 is not among the mouse's effect
    // codes.
    firmware->Write(Region::Memory, 1, std::vector<uint8_t>{0x42});
    Connect(Link::Cable);
    ASSERT_EQ(mouse.ReadDeviceState(), result::kSuccess);
    EXPECT_EQ(mouse.CurrentEffect(), 0x42);
    ASSERT_EQ(mouse.WriteSettings(0, 0, 1, kScreenWidth, kScreenHeight), result::kSuccess);
    // The read kept 0x42 as the effect, an index with no code, so the write sends the code at
    // index 0.
    EXPECT_EQ(firmware->Memory()[1], mouse.EffectCodes().at(0));
}

} // namespace
} // namespace talonyx
