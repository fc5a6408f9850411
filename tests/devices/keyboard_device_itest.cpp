// The keyboard device object against the emulated keyboard, by cable and through its receiver: the first
// read and its position maps, switching profiles (settings block, macro image, custom colours, key
// table), macros that do not fit, devices that answer garbage, lighting frames, notifications, power.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/emulated_device_rig.h"
#include "devices/keyboard_device.h"
#include "devices/profile_apply.h"
#include "emulator/emulator.h"
#include "emulator/firmware_model.h"
#include "macros/macro_files.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using emu::Region;

// The model's default data folder under the source tree: profiles are seeded from its
// keyboard.Json, and the device gets it as its default data folder.
const std::filesystem::path kDataFolder = std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";

// Where the emulated keyboard puts each page position: its key k counts the positions it has from
// the end, its LED index from the start. Worked out here from the emulator's own table, not from the
// program's maps.
struct EmulatedLayout {
    // Once construction ends, the number of positions that carry a key on the emulated keyboard.
    size_t keys = 0;
    // The order in which each position appears in the emulator's position list; empty for
    // positions without a key.
    std::array<std::optional<size_t>, kKeyboardPositions> rank{};

    // Ranks are handed out in list order. For a list {0, 1, 5}: rank[0] = 0, rank[1] = 1, rank[5]
    // = 2, and keys ends at 3.
    EmulatedLayout() {
        for (size_t j : emu::KeyboardModelPositions())
            rank[j] = keys++;
    }
    // The key index counts from the end of the list. With keys = 3, position 0 gives 3 - 1 - 0 = 2
    // and position 5 gives 0. `position` must be below kKeyboardPositions, since it indexes the
    // array directly.
    std::optional<size_t> KeyOf(size_t position) const {
        return rank[position] ? std::optional(keys - 1 - *rank[position]) : std::nullopt;
    }
    // The LED index is the rank itself, so with the list above position 0 is LED 0.
    std::optional<size_t> LedOf(size_t position) const { return rank[position]; }
};

// A page binding with no UI behind it. It keeps the last colour shown per button and counts
// refreshes and profile-list reloads, so tests can see what the device pushed to the page.
class RecordingPage final : public DevicePageBinding {
public:
    // One button per page position, named by its index; every button reports itself visible.
    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> buttons;
        for (size_t k = 0; k < kKeyboardPositions; ++k)
            buttons.push_back({"key_" + std::to_string(k), "light_" + std::to_string(k)});
        return buttons;
    }
    bool ButtonVisible(size_t) const override { return true; }
    // The entry for a button is overwritten on each call, and the third argument is ignored.
    void ShowButtonColour(size_t button, uint32_t colour, uint8_t) override { shown[button] = colour; }
    void EnableButton(size_t, bool) override {}
    bool SelectTabPage(std::string_view, int) override { return true; }
    void Refresh() override { ++refreshes; }
    void ReloadProfileList() override { ++profileListReloads; }

    std::map<size_t, uint32_t> shown;
    int refreshes = 0;
    int profileListReloads = 0;
};

// Each test runs once per Link. The cable keyboard and its receiver are both plugged in every run.
class KeyboardOnEmulator : public testing::TestWithParam<Link> {
protected:
    KeyboardOnEmulator() {
        backends.Add(emulator.Backend());
        cable = emulator.Plug(emu::EmuKind::Keyboard, "kb");
        // The receiver is given the cable's firmware, so both links act on one firmware state.
        // That is why `firmware` serves both parameters.
        receiver = emulator.Plug(emu::EmuKind::KeyboardReceiver, "rx", cable->Firmware());
        firmware = cable->Firmware();
        keyboard.SetModelName("keyboard");
        keyboard.SetProfileName("first");
        keyboard.SetConfigurationName("orvel_light");
        keyboard.SetDefaultDataFolder(kDataFolder);
        keyboard.SetPageDescriptionPath("keyboard.xml");
        keyboard.SetKeyCount(static_cast<int>(kKeyboardPositions));
        keyboard.SetLedCount(static_cast<int>(kKeyboardPositions));
        // The raw pointer is taken before ownership moves to the keyboard. It stays usable as long
        // as `keyboard` lives.
        auto owned = std::make_unique<RecordingPage>();
        page = owned.get();
        keyboard.SetPageBinding(std::move(owned));
        keyboard.InitPage();
        keyboard.SetEventsSink(&sink);
    }
    // The sink is detached from the keyboard before member destruction begins.
    ~KeyboardOnEmulator() override { keyboard.SetEventsSink(nullptr); }

    void Connect(Link link) {
        // Opens the keyboard's channel on the receiver or on the cable, according to the link.
        OpenLink(keyboard.Channel(), link == Link::Receiver ? *receiver : *cable, link);
    }

    // The per-model user folder under the temporary home, where tests read back profiles the
    // device saved and write macros.
    std::filesystem::path UserFolder() const { return home.path() / "TALONYX" / "keyboard"; }
    std::filesystem::path ProfileFile(const std::string& name) const {
        return UserFolder() / (name + ".Json");
    }

    // A profile document seeded from the model's defaults, changed by `edit` and saved.
    template <class F> void WriteProfile(const std::string& name, F&& edit) {
        // The document is seeded from the model's default keyboard.Json before `edit` runs.
        WriteProfileDocument<CKeyboardProfiledata>(ProfileFile(name), kDataFolder / "keyboard.Json", edit);
    }
    void AddMacro(const std::string& id, const std::vector<MacroEvent>& events) {
        AddMacroTo(UserFolder(), id, events);
    }

    // The emulated key table entry of the device key behind `position`.
    std::array<uint8_t, 3> KeyEntry(size_t position) const {
        // The key table holds 3 bytes per device key, so entry k spans bytes 3k to 3k+2.
        // `position` must carry a key, because KeyOf is dereferenced.
        const auto table = firmware->KeyTable();
        const size_t k = *layout.KeyOf(position);
        return {table[3 * k], table[3 * k + 1], table[3 * k + 2]};
    }

    // `home` is declared before `dataHome` because members initialise in declaration order and
    // `dataHome` needs `home.path()`.
    test::TempDir home;
    ScopedDataHome dataHome{home.path()};
    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> cable, receiver;
    std::shared_ptr<emu::Firmware> firmware;
    EmulatedLayout layout;
    RecordingSink sink;
    RecordingPage* page = nullptr;
    // Declared last, the keyboard is built after `backends` and the rest, and destroyed before
    // them.
    CTirevaleKeyboardDevice keyboard{backends};
};

// LinkName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Links, KeyboardOnEmulator, testing::Values(Link::Cable, Link::Receiver), LinkName);

TEST_P(KeyboardOnEmulator, FirstReadMapsEveryPositionToTheKeyboardsKeyAndLed) {
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);

    // The device's key count must match the emulator's own count. ASSERT stops here, because the
    // per-position checks below index by it.
    ASSERT_EQ(keyboard.DeviceKeyCount(), layout.keys);
    EXPECT_EQ(keyboard.KeyTable(), firmware->KeyTable());
    EXPECT_EQ(keyboard.LedTable(), firmware->LedTable());
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        SCOPED_TRACE(j);
        // Positions without a key must map to kNone in both maps.
        EXPECT_EQ(keyboard.Maps().keys[j], layout.KeyOf(j).value_or(PositionMaps::kNone));
        EXPECT_EQ(keyboard.Maps().leds[j], layout.LedOf(j).value_or(PositionMaps::kNone));
        // The int-keyed index maps must agree with Maps() position by position.
        EXPECT_EQ(keyboard.KeyTableIndexMap().at(static_cast<int>(j)), keyboard.Maps().keys[j]);
        EXPECT_EQ(keyboard.LedIndexMap().at(static_cast<int>(j)), keyboard.Maps().leds[j]);
    }
    // The read must leave no transfer open, and every transfer it began must have been committed.
    const auto transfers = firmware->TransferState();
    EXPECT_FALSE(transfers.open);
    EXPECT_EQ(transfers.begun, transfers.committed);

    // The settings of the keyboard's active profile (0) are now the profile's, and saved.
    const LightInfo light = std::bit_cast<LightInfo>(keyboard.LightState());
    EXPECT_EQ(light.brightness, 4);
    EXPECT_EQ(light.speed, 2); // sent inverted
    EXPECT_EQ(light.red, 0xFF);
    EXPECT_EQ(light.colourful, 1);
    // Loading the profile file back shows the read settings were written to disk, not only held in
    // memory.
    CKeyboardProfiledata saved;
    saved.Load(ProfileFile("first"));
    EXPECT_EQ(saved.GetLightInfo(), light);
    // There is one assignment per page position, keyless positions included.
    EXPECT_EQ(keyboard.Assignments().size(), kKeyboardPositions);
    EXPECT_GE(page->refreshes, 1);
}

TEST_P(KeyboardOnEmulator, SwitchingProfilesWritesSettingsMacrosAndKeysIntoTheKeyboard) {
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    // Snapshot taken so the expected table below differs from it only at the positions the profile
    // changes.
    const auto originalTable = firmware->KeyTable();

    // Macro m0 has a press of 0x04 with 0x0102 and a release of 0x04 with 7. In the image these
    // become 0x02,0x01,0x8A,0x04 and 7,0,0x0A,0x04: the value little-endian, then 0x8A for the
    // press and 0x0A for the release.
    AddMacro("m0", {{true, macro_event_type::kKey, 0x04, 0x0102}, {false, macro_event_type::kKey, 0x04, 7}});
    AddMacro("m1", {{true, macro_event_type::kMouseButton, 0x01, 20}});
    WriteProfile("second", [](CKeyboardProfiledata& document) {
        document.SetLightInfo({.effect = 3,
                               .brightness = 2,
                               .speed = 1,
                               .variant = 1,
                               .colourful = 0,
                               .red = 0x11,
                               .green = 0x22,
                               .blue = 0x33,
                               .extraMode = 5,
                               .customGroup = 2});
        document.SetKeyboardSystem(
            {.repeat = 30, .repeatDelay = 2, .key6Flag = 1, .pollingRate = 2, .wFlag = 1, .winFlag = 1});
        auto keys = document.GetKeyList();
        keys[1].code = {0x20, 0x02, 0x04};  // F1 → Shift+A
        keys[2].code = {0x70, 1, 0};        // F2 plays macro 1 (first used: slot 0)
        keys[3].code = {0x71, 0, 3};        // F3 plays macro 0 three times (slot 1)
        keys[4].code = {0x70, 1, 2};        // F4 shares macro 1's slot
        // No macro with id 9 is added, so this key is expected to fall back to its position's
        // default code.
        keys[5].code = {0x70, 9, 0};        // F5 names a macro that does not exist
        // Position 18 is expected to leave the key table untouched, since the expected table
        // changes only positions 1 to 4.
        keys[18].code = {0x20, 0x00, 0x05}; // a position without a key
        document.SetKeyList(keys);
        std::vector<ColourRGBA> colours(kKeyboardPositions);
        colours[0] = {1, 2, 3, 0}; // Esc
        colours[169] = {9, 9, 9, 0};
        document.SetCustomColours(colours, 2);
    });
    keyboard.SetProfileName("second");
    const auto applied = ApplyProfile(keyboard);
    ASSERT_EQ(OutcomeOf(applied), ProfileApplyOutcome::Applied)
        << static_cast<int>(applied.failedStep) << " " << applied.channelResult;

    const auto memory = firmware->Memory();
    // The 26-byte settings block sits at the start of memory. Byte 0 is the active onboard profile
    // (0 here), effect 3 and brightness 2 follow, the red, green and blue values sit at bytes 6 to
    // 8, and extraMode 5 is at byte 18.
    const std::vector<uint8_t> block(memory.begin(), memory.begin() + 26);
    const std::vector<uint8_t> expectedBlock{0, 3, 2, 3, 1, 0, 0x11, 0x22, 0x33, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 5, 1,    1,    1,    2, 0, 0, 2};
    EXPECT_EQ(block, expectedBlock);
    // Only block 0 is ever written: a later block would begin on the group byte of the one before.
    EXPECT_EQ(keyboard.WriteSettings(1, 0, 1, 0, 0), result::kInvalidRequest);
    EXPECT_EQ(firmware->Memory(), memory);

    // Only the first 40 bytes are compared; that length is also written into header byte 2.
    const auto image = firmware->Read(Region::MacroImage);
    // Offsets work out as follows. The 16-byte header plus two 2-byte offsets puts slot 0 at 20.
    // Slot 0 is a 4-byte event count plus one 4-byte event, which puts slot 1 at 28. Slot 1 is 4 +
    // 2 × 4 = 12 bytes, ending at 40. Header byte 4 holds the macro count, 2.
    const std::vector<uint8_t> expectedImage{
        0xAA, 0x55, 40, 0, 2,    0,    0,    0,    0, 0, 0,    0,   0, 0, 0, 0, // header
        20,   0,    28, 0,                                                      // slot offsets
        1,    0,    0,  0, 20,   0,    0x81, 0x01,                              // slot 0: macro 1
        2,    0,    0,  0, 0x02, 0x01, 0x8A, 0x04, 7, 0, 0x0A, 0x04};           // slot 1: macro 0
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 40), expectedImage);

    // Custom colours are checked only on the cable run.
    if (GetParam() == Link::Cable) {
        const auto colours = firmware->Read(Region::CustomColours);
        // Group 2 from SetCustomColours starts at 2 × 512, and each LED takes 3 bytes. Esc's LED 0
        // therefore lands at 1024.
        const size_t esc = 2 * 512 + 3 * *layout.LedOf(0);
        EXPECT_EQ(std::vector<uint8_t>(colours.begin() + esc, colours.begin() + esc + 3),
                  (std::vector<uint8_t>{1, 2, 3}));
    }

    auto expectedTable = originalTable;
    // Writes a 3-byte code at the device key behind `position` in the expected table.
    auto put = [&](size_t position, std::array<uint8_t, 3> code) {
        std::ranges::copy(code, expectedTable.begin() + static_cast<long>(3 * *layout.KeyOf(position)));
    };
    put(1, {0x20, 0x02, 0x04});
    // In the key table, the macro id becomes its slot: macro 1 becomes slot 0 and macro 0 becomes
    // slot 1. The third byte, such as the repeat count 3 for F3, is carried over unchanged.
    put(2, {0x70, 0, 0});
    put(3, {0x71, 1, 3});
    put(4, {0x70, 0, 2});
    EXPECT_EQ(firmware->KeyTable(), expectedTable);
    EXPECT_EQ(KeyEntry(5), emu::KeyboardPositionCodes()[5]); // the dangling macro fell back
    // The fallback is also made in memory: position 5 is back on its default code.
    EXPECT_EQ(keyboard.Assignments()[5].code, keyboard.Assignments()[5].defaultCode);
    EXPECT_EQ(keyboard.Assignments()[2].code, (FunctionCode{0x70, 1, 0})) << "slots stay out of the profile";
    EXPECT_FALSE(firmware->TransferState().open);
}

// A key given another function is still the same key at the next read, in this run and in the next
// one: changing it again reaches it, and no other key.
TEST_P(KeyboardOnEmulator, ARemappedKeyCanBeChangedAgainAfterTheKeyboardIsReadAgain) {
    constexpr size_t kEscPosition = 0;
    const FunctionCode kMute = {function_type::kConsumer, 0xE2, 0};
    const FunctionCode kPlay = {function_type::kConsumer, 0xCD, 0};
    // Selects Esc, edits a copy of its assignment, stores and saves it, then writes the key table
    // for onboard profile 0. It returns the result of that write.
    const auto remap = [](CTirevaleKeyboardDevice& device, const FunctionCode& code) {
        device.SelectKey(kEscPosition);
        auto record = *device.SelectedAssignment();
        record.code = code;
        device.StoreKeyAssignment(record);
        device.SaveProfile();
        return device.WriteCurrentKeyTable(0);
    };
    const auto expectEscMapped = [&](const CTirevaleKeyboardDevice& device) {
        EXPECT_EQ(device.Maps().keys[kEscPosition], layout.KeyOf(kEscPosition).value_or(PositionMaps::kNone));
        EXPECT_EQ(device.Maps().leds[kEscPosition], layout.LedOf(kEscPosition).value_or(PositionMaps::kNone));
    };
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    const auto before = firmware->KeyTable();
    ASSERT_EQ(remap(keyboard, kMute), result::kSuccess);
    ASSERT_EQ(KeyEntry(kEscPosition), kMute);

    // This read sees Esc's entry holding kMute instead of its default code, yet must still place
    // position 0 on the same key and LED.
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    expectEscMapped(keyboard);
    // The first device's channel and both transports are closed before a second device object
    // opens the same emulated collection.
    keyboard.Channel().SetOpen(false);
    keyboard.Channel().WiredTransport().Close();
    keyboard.Channel().WirelessTransport().Close();

    // The next run knows the key only from the profile.
    CTirevaleKeyboardDevice next{backends};
    next.SetModelName("keyboard");
    next.SetProfileName("first");
    next.SetConfigurationName("orvel_light");
    next.SetDefaultDataFolder(kDataFolder);
    auto& channel = next.Channel();
    const bool wireless = GetParam() == Link::Receiver;
    auto& transport = wireless ? channel.WirelessTransport() : channel.WiredTransport();
    // The commands collection of the chosen link is opened by hand, with the connection mode set
    // to match below.
    ASSERT_TRUE(transport.Open(PathOf(wireless ? *receiver : *cable, emu::CollectionRole::Commands), true,
                               true, true, false));
    channel.SetConnectionMode(wireless ? CommandChannel::kWirelessMode : 1);
    channel.SetOpen(true);
    ASSERT_EQ(next.ReadDeviceState(), result::kSuccess);
    expectEscMapped(next);

    ASSERT_EQ(remap(next, kPlay), result::kSuccess);
    EXPECT_EQ(KeyEntry(kEscPosition), kPlay);
    // Esc's entry is copied back from the first snapshot, so equality proves that no other key
    // changed.
    auto after = firmware->KeyTable();
    const size_t k = *layout.KeyOf(kEscPosition);
    std::copy(before.begin() + 3 * k, before.begin() + 3 * k + 3, after.begin() + 3 * k);
    EXPECT_EQ(after, before);
}

TEST_P(KeyboardOnEmulator, MacrosBeyondTheMemoryReportTheOverflowAndLeaveTheKeysAlone) {
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    const auto tableBefore = firmware->KeyTable();
    // 16 + 6 + 4 × 1021 = 4106 bytes for 32 × 128 = 4096 of memory: 10 bytes, 3 events too many.
    AddMacro("long", std::vector<MacroEvent>(1021, MacroEvent{true, macro_event_type::kKey, 0x04, 1}));
    WriteProfile("big", [](CKeyboardProfiledata& document) {
        auto keys = document.GetKeyList();
        // Position 1 plays macro 0, which makes the long macro one of the used macros. Position
        // 6's change would only reach the device through the key table write.
        keys[1].code = {0x70, 0, 0};
        keys[6].code = {0x20, 0, 0x05};
        document.SetKeyList(keys);
    });
    keyboard.SetProfileName("big");

    const auto applied = ApplyProfile(keyboard);
    EXPECT_EQ(OutcomeOf(applied), ProfileApplyOutcome::MacrosTooLarge);
    EXPECT_EQ(applied.failedStep, ProfileApplyStep::WriteMacroImage);
    // Ten bytes too many at 4 bytes per event rounds up to 3 events.
    EXPECT_EQ(applied.macroOverflow, 3);
    // Calling WriteMacroImage directly reports the same overflow count.
    EXPECT_EQ(keyboard.WriteMacroImage(keyboard.CollectUsedMacros()), 3);
    // The key table must be unchanged, so the key write does not run once the image fails.
    EXPECT_EQ(firmware->KeyTable(), tableBefore);
    const auto image = firmware->Read(Region::MacroImage);
    // The whole macro region must still be zero, so nothing was partly written.
    EXPECT_TRUE(std::ranges::all_of(image, [](uint8_t b) { return b == 0; }));
}

TEST_P(KeyboardOnEmulator, LightingFramePutsEachPositionAtItsLed) {
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    // Each colour packs j in the low byte, 0x80 and 0x40 in the next two, and 0xFF in the top
    // byte.
    for (int j = 0; j < static_cast<int>(kKeyboardPositions); ++j)
        keyboard.SetLedColour(j, static_cast<uint32_t>(j) | 0x80u << 8 | 0x40u << 16 | 0xFFu << 24);

    // A device effect: the page shows the frame, the keyboard gets nothing.
    keyboard.SetLightState(1, 0, 0, 0);
    ASSERT_EQ(keyboard.SendLightingFrame(), result::kSuccess);
    keyboard.ShowFrameOnPage();
    EXPECT_EQ(firmware->LightingFrameCount(), 0u);
    // The page gets the colour without its top byte: position 7 shows 7 | 0x80 << 8 | 0x40 << 16.
    EXPECT_EQ(page->shown.at(7), 7u | 0x80u << 8 | 0x40u << 16);

    // With effect 29 the frame is sent on the cable.
    keyboard.SetLightState(29, 0, 0, 0);
    ASSERT_EQ(keyboard.SendLightingFrame(), result::kSuccess);
    if (GetParam() == Link::Receiver) {
        EXPECT_EQ(firmware->LightingFrameCount(), 0u) << "nothing goes through the receiver";
        return;
    }
    ASSERT_EQ(firmware->LightingFrameCount(), 1u);
    // The frame has 3 bytes per device key, ordered by LED index. An LED with no position behind
    // it stays 0.
    std::vector<uint8_t> expected(3 * layout.keys, 0);
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        if (!layout.LedOf(j)) continue;
        const size_t at = 3 * *layout.LedOf(j);
        // Each channel is scaled by c × 255 >> 8. For example, 0x80 gives 127, 0x40 gives 63, and
        // position 7 gives 1785 >> 8 = 6.
        expected[at] = static_cast<uint8_t>(j * 255 >> 8);
        expected[at + 1] = 0x80 * 255 >> 8;
        expected[at + 2] = 0x40 * 255 >> 8;
    }
    EXPECT_EQ(firmware->LightingFrames().back(), expected);
}

TEST_P(KeyboardOnEmulator, SettingsOfTheActiveOnboardProfileReachTheProfile) {
    Connect(GetParam());
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    // The active onboard profile is changed on the emulator without going through the device
    // object.
    firmware->SetActiveProfile(2);
    ASSERT_EQ(keyboard.ReadSettings(), result::kSuccess);
    EXPECT_EQ(keyboard.ActiveProfile(), 2);
    EXPECT_EQ(keyboard.LastSettingsBlock()[0], 2);
    CKeyboardProfiledata saved;
    saved.Load(ProfileFile("first"));
    EXPECT_EQ(saved.GetLightInfo().green, 0x80); // profile 2's colour
    // The system settings read from the keyboard are saved into the profile as well.
    EXPECT_EQ(saved.GetKeyboardSystem(), keyboard.SystemSettings());

    // Without a connection nothing is read, and the profile keeps its settings.
    keyboard.Channel().SetOpen(false);
    const auto before = test::ReadWholeFile(ProfileFile("first"));
    EXPECT_EQ(keyboard.ReadSettings(), result::kNoReply);
    // The profile file must be byte-identical after the failed read.
    EXPECT_EQ(test::ReadWholeFile(ProfileFile("first")), before);
    EXPECT_EQ(OutcomeOf(ApplyProfile(keyboard)), ProfileApplyOutcome::NotConnected);
}

TEST_P(KeyboardOnEmulator, PowerStatusSaysHowTheKeyboardIsConnected) {
    Connect(GetParam());
    const bool wireless = GetParam() == Link::Receiver;
    // While polling is suspended the read still succeeds but leaves PowerStatus empty.
    keyboard.SetPowerPollingSuspended(true);
    EXPECT_EQ(keyboard.ReadPowerStatus(), result::kSuccess);
    EXPECT_FALSE(keyboard.PowerStatus());

    keyboard.SetPowerPollingSuspended(false);
    ASSERT_EQ(keyboard.ReadPowerStatus(), result::kSuccess);
    ASSERT_TRUE(keyboard.PowerStatus());
    EXPECT_EQ(keyboard.PowerStatus()->battery, 85);
    // The connection byte is expected to be 1 through the receiver and 0 by cable.
    EXPECT_EQ(keyboard.PowerStatus()->bytes[kPowerConnectionByte], wireless ? 1 : 0);

    if (wireless) {
        // Dropping the receiver's link is expected to show up in the link query, in the power read
        // and in the profile switch.
        receiver->SetLinkUp(false);
        EXPECT_EQ(keyboard.QueryWirelessLink(), 0);
        EXPECT_EQ(keyboard.ReadPowerStatus(), result::kLinkLost);
        EXPECT_EQ(OutcomeOf(ApplyProfile(keyboard)), ProfileApplyOutcome::OutOfReach);
    }
}

// Same fixture, instantiated with the cable link only.
class KeyboardOnCable : public KeyboardOnEmulator {};
INSTANTIATE_TEST_SUITE_P(Cable, KeyboardOnCable, testing::Values(Link::Cable), LinkName);

TEST_P(KeyboardOnCable, GarbageOrTooManyKeysFailWithoutTouchingTheTables) {
    struct Case {
        const char* name;
        std::function<void(emu::UsbDevice&)> arrange;
        int expected;
        // The outcome ApplyProfile is expected to report while the fault is still in place.
        ProfileApplyOutcome applied; // switching profiles while it lasts
    };
    const std::vector<Case> cases{
        {"status 0xFF",
         [](emu::UsbDevice& d) {
             // The fault is set to last for every report until it is cleared.
             d.InjectFault({emu::FaultKind::StatusFF, emu::kEveryReport});
         },
         result::kStatusFF, ProfileApplyOutcome::Refused},
        {"wrong echo",
         [](emu::UsbDevice& d) {
             d.InjectFault({emu::FaultKind::WrongEcho, 1});
         },
         result::kNoReply, ProfileApplyOutcome::Invalid}, // the echo fault hits only the first report
        {"171 keys",
         [](emu::UsbDevice& d) {
             // The information block is made to claim 171 keys, a count the read must refuse.
             d.Firmware()->Write(Region::Info, emu::kInfoKeyCount, std::vector<uint8_t>{171});
         },
         result::kInvalidRequest, ProfileApplyOutcome::Invalid},
    };
    Connect(Link::Cable);
    const auto tableBefore = firmware->KeyTable();
    // All cases run in turn on one device that has never read successfully. The key count written
    // in the last case stays in place after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*cable);
        EXPECT_EQ(keyboard.ReadDeviceState(), c.expected);
        EXPECT_FALSE(firmware->TransferState().open); // also when the begin's reply was garbled
        // After a failed read the maps stay empty and the device key count stays 0.
        EXPECT_EQ(keyboard.Maps(), EmptyPositionMaps());
        EXPECT_EQ(keyboard.DeviceKeyCount(), 0u);
        // With no maps, a key table write must not succeed.
        EXPECT_NE(keyboard.WriteCurrentKeyTable(0), result::kSuccess);
        EXPECT_EQ(OutcomeOf(ApplyProfile(keyboard)), c.applied);
        cable->ClearFault();
        // Once the fault is cleared, no transfer may be left open and the key table must be
        // untouched.
        EXPECT_FALSE(firmware->TransferState().open);
        EXPECT_EQ(firmware->KeyTable(), tableBefore);
    }
}

TEST_P(KeyboardOnCable, AKeyboardVanishingMidReadKeepsTheLastGoodTables) {
    Connect(Link::Cable);
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    const PositionMaps maps = keyboard.Maps();
    const auto table = keyboard.KeyTable();
    // A different layout that a completed read would take.
    firmware->Write(Region::KeyTable, 0, std::vector<uint8_t>{0x20, 0x00, 0x29});
    cable->UnplugAfter(3); // begin, information block, the first key table chunk
    EXPECT_NE(keyboard.ReadDeviceState(), result::kSuccess);
    // The failed read must keep the maps and table of the last read that succeeded.
    EXPECT_EQ(keyboard.Maps(), maps);
    EXPECT_EQ(keyboard.KeyTable(), table);
    EXPECT_NE(keyboard.WriteCurrentKeyTable(0), result::kSuccess);
    // With the cable gone, switching profiles is expected to report NoAnswer.
    EXPECT_EQ(OutcomeOf(ApplyProfile(keyboard)), ProfileApplyOutcome::NoAnswer);
}

TEST_P(KeyboardOnCable, NotificationsSwitchTheActiveProfileAndReloadProfiles) {
    Connect(Link::Cable);
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);
    // The notification reader attaches to the cable's notification collection by its path.
    ASSERT_TRUE(keyboard.AttachNotificationInterface(PathOf(*cable, emu::CollectionRole::Notifications),
                                                     kKindKeyboard));
    // The emulated notification collection carries usages up to 0x0FFF only, so the profile codes
    // come in the way a reader thread hands them on.
    std::thread([&] { keyboard.HandleNotification(0x1125); }).join();
    // Waits until the sink records a refresh, and stops the test if the wait returns false.
    ASSERT_TRUE(sink.WaitForRefreshes(1));
    EXPECT_EQ(keyboard.ActiveProfile(), 5);
    EXPECT_EQ(keyboard.LastSettingsBlock()[settings_byte::kNotified], 2);

    // The profile changed on disk; 0x0402 says so, and a 0x0401 behind it does not cancel that.
    WriteProfile("first", [](CKeyboardProfiledata& document) {
        auto keys = document.GetKeyList();
        keys[0].code = {0x20, 0, 0x05};
        document.SetKeyList(keys);
    });
    ASSERT_TRUE(cable->Notify(0x0402));
    ASSERT_TRUE(cable->Notify(0x0401));
    // Both notifications must be handled before the checks below.
    ASSERT_TRUE(sink.WaitForRereads(2));
    ASSERT_EQ(keyboard.ReadSettings(), result::kSuccess);
    // The profile list is expected to be reloaded exactly once.
    EXPECT_EQ(page->profileListReloads, 1);
    // The disk change reached the device's assignments.
    EXPECT_EQ(keyboard.Assignments()[0].code, (FunctionCode{0x20, 0, 0x05}));
    // The readers are stopped before the fixture is torn down.
    keyboard.StopNotificationReaders();
}

TEST_P(KeyboardOnCable, DanglingMacrosDropOnlyWhenTheMacroListCanBeRead) {
    Connect(Link::Cable);
    AddMacro("m0", {{true, macro_event_type::kKey, 0x04, 1}});
    WriteProfile("first", [](CKeyboardProfiledata& document) {
        auto keys = document.GetKeyList();
        keys[1].code = {0x70, 0, 0};
        // No macro with id 4 is added, so this assignment is dangling.
        keys[2].code = {0x71, 4, 1};
        document.SetKeyList(keys);
    });
    ASSERT_EQ(keyboard.ReadDeviceState(), result::kSuccess);

    test::TempDir spare;
    const auto list = UserFolder() / kMacroListFileName;
    // The macro list is kept aside so it can be restored after being corrupted.
    std::filesystem::copy_file(list, spare / "list");
    { std::ofstream(list) << "{ not json"; }
    keyboard.DropDanglingMacros();
    // With an unreadable list, the dangling assignment is kept.
    EXPECT_EQ(keyboard.Assignments()[2].code, (FunctionCode{0x71, 4, 1}))
        << "kept while the list is unreadable";

    std::filesystem::copy_file(spare / "list", list, std::filesystem::copy_options::overwrite_existing);
    // With the list readable again, position 2 drops to its default, while position 1 keeps macro
    // 0.
    keyboard.DropDanglingMacros();
    EXPECT_EQ(keyboard.Assignments()[1].code, (FunctionCode{0x70, 0, 0}));
    EXPECT_EQ(keyboard.Assignments()[2].code, keyboard.Assignments()[2].defaultCode);
    // Only macro 0 remains in use.
    EXPECT_EQ(keyboard.CollectUsedMacros(), std::vector<int>{0});
}

TEST_P(KeyboardOnCable, RestoreDefaultsAndProfilesThatCannotLoad) {
    Connect(Link::Cable);
    WriteProfile("first", [](CKeyboardProfiledata& document) {
        auto keys = document.GetKeyList();
        keys[0].code = {0x20, 0, 0x05};
        document.SetKeyList(keys);
    });
    // LoadProfile returns 1 when the profile loads and 0 when it does not.
    ASSERT_EQ(keyboard.LoadProfile(), 1);
    // RestoreDefaults resets the assignments and, as the reload below shows, saves them to the
    // profile file.
    keyboard.RestoreDefaults();
    EXPECT_EQ(keyboard.Assignments()[0].code, keyboard.Assignments()[0].defaultCode);
    CKeyboardProfiledata saved;
    saved.Load(ProfileFile("first"));
    EXPECT_EQ(saved.GetKeyList()[0].code, keyboard.Assignments()[0].defaultCode);

    // A name that climbs out of the user folder must fail to load, and switching profiles must
    // report ProfileUnreadable.
    keyboard.SetProfileName("../escape");
    EXPECT_EQ(keyboard.LoadProfile(), 0);
    EXPECT_EQ(OutcomeOf(ApplyProfile(keyboard)), ProfileApplyOutcome::ProfileUnreadable);
}

} // namespace
} // namespace talonyx
