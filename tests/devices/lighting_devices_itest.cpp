// The mouse pad and the headset against their emulated devices: the lighting settings block, the
// lighting thread's frames (command 0x12 and the headset's output reports), synchronised lighting's
// hold on the frame and a closed channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "devices/hs6533_device.h"
#include "devices/mouse_pad_device.h"
#include "emulator/emulator.h"
#include "lighting/lighting_tables.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using namespace std::chrono_literals;
using lighting::Pack;

// Returns the path of the emulated device's first collection whose role is Commands, or an empty
// string if it has none; the rig opens the wired transport on that path.
std::string CommandsPath(const emu::UsbDevice& device) {
    const auto& collections = device.Layout().collections;
    for (size_t n = 0; n < collections.size(); ++n)
        if (collections[n].role == emu::CollectionRole::Commands) return device.Path(n);
    return {};
}

// Polls f every 5 ms until it returns true. Because f is checked before the deadline, a condition
// that is already true succeeds at once, and false comes back only after the limit has passed.
template <class F> bool Eventually(F&& f, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Only the fields these tests compare are set; the others stay as a default-constructed LightInfo
// has them.
LightInfo Light(uint8_t effect, uint8_t brightness, uint8_t speed, bool colourful, uint8_t r, uint8_t g,
                uint8_t b) {
    LightInfo light;
    light.effect = effect;
    light.brightness = brightness;
    light.speed = speed;
    light.colourful = colourful ? 1 : 0;
    light.red = r;
    light.green = g;
    light.blue = b;
    return light;
}

// Packs the light state bytes little-endian into four 32-bit words, putting byte i at bits 8·(i
// mod 4) of word i/4, so byte 5 lands in bits 8..15 of word 1; the state must fit in 16 bytes.
void SetLight(CTirevaleUSBDevice& device, const LightInfo& light) {
    const auto bytes = std::bit_cast<LightStateBytes>(light);
    std::array<uint32_t, 4> words{};
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
    device.SetLightState(static_cast<int>(words[0]), static_cast<int>(words[1]), static_cast<int>(words[2]),
                         static_cast<int>(words[3]));
}

template <class Device> class LightingDeviceRig {
public:
    // XDG_DATA_HOME is pointed at the temporary directory before the device stores anything, and
    // the old value is kept for the destructor. The emulator's backend is added before plugging,
    // and the channel is opened on the commands collection in connection mode 1 and marked open,
    // which the tests later toggle.
    LightingDeviceRig(emu::EmuKind kind, const char* model, int leds, int dataRow) : device(backends) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldHome_ = old;
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        backends.Add(emulator.Backend());
        plugged = emulator.Plug(kind, model);
        device.SetDefaultDataFolder(std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData");
        device.SetModelName(model);
        device.SetProfileName("p1");
        device.SetLedCount(leds);
        device.SetLightingDataIndex(dataRow);
        auto& channel = device.Channel();
        channel.WiredTransport().Open(CommandsPath(*plugged), true, true, true, false);
        channel.SetConnectionMode(1);
        channel.SetOpen(true);
    }
    // Stops the lighting thread while every member still exists, then restores or removes
    // XDG_DATA_HOME as it was found.
    ~LightingDeviceRig() {
        device.StopLighting();
        if (oldHome_)
            setenv("XDG_DATA_HOME", oldHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Copies n bytes of the emulated firmware memory starting at from; from + n must not pass the
    // end of that memory.
    std::vector<uint8_t> Memory(size_t from, size_t n) const {
        const auto memory = plugged->Firmware()->Memory();
        return {memory.begin() + static_cast<long>(from), memory.begin() + static_cast<long>(from + n)};
    }

    // Members are built in declaration order, so backends exists before device receives it in the
    // initialiser list, and device is destroyed before the plugged device and the emulator.
    test::TempDir home;
    std::optional<std::string> oldHome_;
    emu::Emulator emulator;
    HidBackends backends;
    std::shared_ptr<emu::UsbDevice> plugged;
    Device device;
};

TEST(MousePadOnEmulator, SettingsBlockGoesOutAtP64AndComesBackAsState) {
    LightingDeviceRig<CTirevaleMousePadDevice> rig(emu::EmuKind::MousePad, "MousePad", 15, 2);
    ASSERT_EQ(rig.device.ReadDeviceState(), result::kSuccess);
    EXPECT_EQ(rig.device.Information()[4], kKindMousePad);
    EXPECT_EQ(rig.device.LightState()[0], 0) << "the default profile's effect";
    ASSERT_EQ(rig.device.ReadSettings(), result::kSuccess);

    // Bytes 1 to 3 carry the effect, the brightness and 4 minus the speed, byte 5 carries
    // colourful, and bytes 6 to 8 carry the colour. Speed 1 goes out as 3, speed 4 as 0, and
    // effect 12 as 0.
    struct Row {
        LightInfo light;
        std::vector<uint8_t> block; // bytes 1..8 written
    } rows[] = {
        {Light(3, 2, 1, false, 10, 20, 30), {3, 2, 3, 0, 0, 10, 20, 30}},
        {Light(2, 4, 4, true, 1, 2, 3), {2, 4, 0, 0, 1, 1, 2, 3}},
        {Light(12, 1, 0, false, 0, 0, 0), {0, 1, 4, 0, 0, 0, 0, 0}}, // index 12 goes out as index 0's code
    };
    for (const Row& row : rows) {
        SetLight(rig.device, row.light);
        EXPECT_EQ(rig.device.WriteSettings(0, 0, 1, 1920, 1080), 1);
        EXPECT_EQ(rig.Memory(1, 8), row.block) << "effect " << int(row.light.effect);
    }
    // Profile 1's block sits at 64, not 25.
    SetLight(rig.device, Light(4, 3, 2, false, 9, 9, 9));
    rig.device.WriteSettings(1, 0, 1, 0, 0);
    // Memory 65 and 66 hold effect 4 and brightness 3 of profile 1's block, which starts at 64.
    EXPECT_EQ(rig.Memory(65, 2), (std::vector<uint8_t>{4, 3}));

    // A block the pad changed itself becomes the state and reaches the profile document.
    const std::vector<uint8_t> changed{0, 1, 3, 0, 0, 0, 5, 6, 7};
    // Memory bytes 1 to 3 hold effect 1, brightness 3 and raw speed 0, which reads back as speed
    // 4; memory byte 6 holds red 5.
    rig.plugged->Firmware()->Write(emu::Region::Memory, 0, changed);
    ASSERT_EQ(rig.device.ReadSettings(), result::kSuccess);
    const auto light = std::bit_cast<LightInfo>(rig.device.LightState());
    EXPECT_EQ(light.effect, 1);
    EXPECT_EQ(light.brightness, 3);
    EXPECT_EQ(light.speed, 4);
    EXPECT_EQ(light.red, 5);
    EXPECT_EQ(rig.device.Profile().GetLightInfo(), light);
}

TEST(MousePadOnEmulator, LightingThreadSendsChangedFramesOnly) {
    LightingDeviceRig<CTirevaleMousePadDevice> rig(emu::EmuKind::MousePad, "MousePad", 15, 2);
    ASSERT_EQ(rig.device.ReadDeviceState(), result::kSuccess);
    SetLight(rig.device, Light(3, 4, 0, false, 255, 0, 128)); // static: one frame, then nothing
    rig.device.StartLighting();
    auto firmware = rig.plugged->Firmware();
    ASSERT_TRUE(Eventually([&] { return firmware->LightingFrameCount() >= 1; }));
    const auto frame = firmware->LightingFrames().back();
    // The frame has 45 bytes, three for each of the 15 LEDs; 255 goes out as 254 and 128 as 127.
    ASSERT_EQ(frame.size(), 45u);
    EXPECT_EQ(frame[0], 254);
    EXPECT_EQ(frame[2], 127);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(firmware->LightingFrameCount(), 1u) << "an unchanged frame is not sent again";

    // Synchronised lighting owns the frame: the pad's own effect leaves it alone.
    rig.device.Channel().SetExternalColour(true);
    // The external entry is full green. The pad's own light then asks for blue, which must reach
    // neither LED 3 nor the frame, whose byte 1 stays 254, the scaled green of LED 0.
    rig.device.ShowExternalEntry(Pack({0, 255, 0}, 255));
    SetLight(rig.device, Light(3, 4, 0, false, 0, 0, 255));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rig.device.GetLedColour(3), Pack({0, 255, 0}, 255));
    EXPECT_EQ(firmware->LightingFrames().back()[1], 254);

    // A closed channel changes nothing either.
    rig.device.Channel().SetExternalColour(false);
    // External colour is released first, so only the closed channel can keep white from replacing
    // the green.
    rig.device.Channel().SetOpen(false);
    SetLight(rig.device, Light(3, 4, 0, false, 255, 255, 255));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rig.device.GetLedColour(3), Pack({0, 255, 0}, 255));
}

TEST(HeadsetOnEmulator, FramesAreTwelveOutputReportsCappedAt247) {
    LightingDeviceRig<CTirevaleHS6533Device> rig(emu::EmuKind::Headset, "HD", 13, 3);
    ASSERT_EQ(rig.device.ReadDeviceState(), result::kSuccess);
    SetLight(rig.device, Light(3, 4, 0, false, 255, 100, 0));
    rig.device.StartLighting();
    auto firmware = rig.plugged->Firmware();
    ASSERT_TRUE(Eventually([&] { return firmware->LightingFrameCount() >= 1; }));
    // Each LED takes three bytes from the start of the frame. Red 255 would scale to 254 but is
    // capped at 247, and green 100 scales to 99.
    const auto frame = firmware->LightingFrames().back();
    for (size_t led = 0; led < 13; ++led) {
        EXPECT_EQ(frame[3 * led], 247) << "255 × 255 / 256 is capped";
        EXPECT_EQ(frame[3 * led + 1], 99);
        EXPECT_EQ(frame[3 * led + 2], 0);
    }
    // Off with the software lighting: no more frames.
    rig.device.SetSoftwareLighting(false);
    // The count is taken after switching off, so a frame sent before the switch does not count as
    // a failure.
    const size_t sent = firmware->LightingFrameCount();
    SetLight(rig.device, Light(3, 4, 0, false, 1, 1, 1));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(firmware->LightingFrameCount(), sent);
}

TEST(HeadsetReports, OrderAndLayout) {
    // There are thirteen LEDs, and each channel byte is 5 × its index, so the green of LED 2
    // (index 7) is 35; the blue of LED 12 is raised to 250 to show the cap.
    std::array<uint8_t, 39> rgb{};
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 5);
    rgb[3 * 12 + 2] = 250; // blue of LED 12
    const auto reports = HeadsetLightingReports(rgb);
    ASSERT_EQ(reports.size(), 12u);
    // Report n carries this register pair in bytes 1 and 2, between 0xFF in byte 0 and 0 in byte
    // 3, and its LED bytes start at byte 4.
    const std::array<std::pair<uint8_t, uint8_t>, 12> order{{{0x22, 0xAA},
                                                             {0x22, 0xAD},
                                                             {0x44, 0xAA},
                                                             {0x44, 0xAD},
                                                             {0x22, 0xAB},
                                                             {0x22, 0xAE},
                                                             {0x44, 0xAB},
                                                             {0x44, 0xAE},
                                                             {0x22, 0xAC},
                                                             {0x22, 0xAF},
                                                             {0x44, 0xAC},
                                                             {0x44, 0xAF}}};
    for (size_t n = 0; n < 12; ++n) {
        EXPECT_EQ(reports[n][0], 0xFF);
        EXPECT_EQ(std::pair(reports[n][1], reports[n][2]), order[n]) << n;
        EXPECT_EQ(reports[n][3], 0);
    }
    EXPECT_EQ(reports[4][4 + 2], 5 * (3 * 2 + 1)); // green of LED 2
    EXPECT_EQ(reports[9][4 + 5], 247);             // blue of LED 12, capped
    EXPECT_EQ(reports[1][10], 0) << "the high registers carry six LEDs";
}

} // namespace
} // namespace talonyx
