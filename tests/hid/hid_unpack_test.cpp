/*
 * Tests how HidInterface builds input and feature items from a parsed report descriptor and how
 * UnpackReport fills them from raw report bytes. A fake backend parses one descriptor and, for a
 * path whose col token is n, opens a device serving top-level collection n, on which every I/O
 * call does nothing. Each test opens one collection through the fixture, takes its item list, and
 * feeds it hand-built reports, checking usage lists for button items and raw, scaled and status
 * fields for value items.
 */
#include <gtest/gtest.h>

#include "hid/fixtures/descriptors.h"
#include "hid/hid_interface.h"
#include "hid/hid_path.h"

namespace talonyx {
namespace {

// Serves one parsed descriptor under "fake:" paths so that HidInterface builds its items from it.
class DescriptorDevice : public HidDevice {
public:
    explicit DescriptorDevice(HidCollection c) : collection_(std::move(c)) {}
    HidAttributes Attributes() const override { return {}; }
    const HidCollection& Collection() const override { return collection_; }
    // The I/O calls return an empty HidIo, since the tests decode only bytes they pass in
    // themselves.
    HidIo Read(std::span<uint8_t>, std::chrono::milliseconds) override { return {}; }
    HidIo Write(std::span<const uint8_t>, std::chrono::milliseconds) override { return {}; }
    HidIo SetOutputReport(std::span<const uint8_t>) override { return {}; }
    void Abort() override {}

private:
    HidCollection collection_;
};

class DescriptorBackend : public HidBackend {
public:
    // value() throws bad_optional_access when the parser refuses the descriptor, so a bad fixture
    // ends the test at Open.
    explicit DescriptorBackend(const std::vector<uint8_t>& descriptor)
        : collections_(ParseReportDescriptor(descriptor).value()) {}
    std::string_view Scheme() const override { return "fake"; }
    // Enumerate lists nothing and Exists accepts any path, so a device is reached only through an
    // explicit Open.
    bool Enumerate(std::vector<std::string>&) override { return true; }
    std::shared_ptr<HidDevice> Open(const std::string& path, const HidOpenMode&) override {
        // at() throws for a collection number past the end; the indexes used here (0 to 2) read
        // the same in decimal and in the hexadecimal the path parser uses.
        return std::make_shared<DescriptorDevice>(collections_.at(ParseCollectionNumber(path)));
    }
    bool Exists(const std::string&) override { return true; }

private:
    std::vector<HidCollection> collections_;
};

class HidUnpack : public ::testing::Test {
protected:
    // Opens top-level collection `index` (0-based) of `descriptor`.
    void Open(const std::vector<uint8_t>& descriptor, int index) {
        backends_.Add(std::make_shared<DescriptorBackend>(descriptor));
        // An ASSERT inside a helper returns only from the helper, so the calling test goes on
        // after a failed Open.
        ASSERT_TRUE(hid_.Open("fake:x?&col" + std::to_string(index), true, false, true, false));
    }

    HidBackends backends_;
    HidInterface hid_{backends_};
};

// The first byte of each report is its id, 3; the next two are the code in little-endian order, so
// 0x01, 0x04 reads as 0x0401, and zeros release it.
TEST_F(HidUnpack, ConsumerControlCodeIsTheFirstUsageOfTheFirstInputItem) {
    Open(test::kKeyboardInterface1, 2);
    auto& items = hid_.InputItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].usageList.size(), 1u);

    const uint8_t reread[] = {0x03, 0x01, 0x04};
    ASSERT_TRUE(hid_.UnpackReport(reread, sizeof reread, HidReportType::Input, items));
    EXPECT_EQ(items[0].usageList[0], 0x0401);
    EXPECT_TRUE(items[0].isDataSet);
    EXPECT_EQ(items[0].status, HidDataItem::kSuccess);

    const uint8_t released[] = {0x03, 0x00, 0x00};
    ASSERT_TRUE(hid_.UnpackReport(released, sizeof released, HidReportType::Input, items));
    EXPECT_EQ(items[0].usageList[0], 0);
}

// A report whose id matches no item still returns true, but it sets nothing.
TEST_F(HidUnpack, ReportOfAnotherIdLeavesItemsUntouched) {
    Open(test::kKeyboardInterface1, 2);
    auto& items = hid_.InputItems();
    const uint8_t other[] = {0x04, 0x01, 0x04};
    EXPECT_TRUE(hid_.UnpackReport(other, sizeof other, HidReportType::Input, items));
    EXPECT_FALSE(items[0].isDataSet);
    EXPECT_EQ(items[0].usageList[0], 0);
}

// The modifier item covers usages 0xE0 to 0xE7 and the key item the rest of the keyboard page, yet
// both get a list long enough for every key the report can hold.
TEST_F(HidUnpack, ButtonItemsKeepOnlyTheirOwnUsagesPackedToTheFront) {
    Open(test::kKeyboardInterface1, 1);
    auto& items = hid_.InputItems();
    ASSERT_EQ(items.size(), 2u);
    const auto& modifiers = items[0];
    const auto& keys = items[1];
    EXPECT_EQ(modifiers.usageMin, 0xE0u);
    EXPECT_EQ(modifiers.usageMax, 0xE7u);
    // Both items share the keyboard page, so either could list every key the report can hold.
    EXPECT_EQ(modifiers.usageList.size(), 8u + 120u);

    // Report 2: byte 1 is the modifier bitmap and bit n of the key bitmap sits in byte 2 + n / 8;
    // for space, 0x2C gives byte 2 + 5 and bit 4, hence 0x10.
    std::vector<uint8_t> report(17, 0);
    report[0] = 0x02;
    report[1] = 0x22;             // right-hand modifier bits: 0xE1 left shift, 0xE5 right shift
    report[2] = 0x10;             // usage 0x04 'a'
    report[2 + 0x2C / 8] |= 0x10; // usage 0x2C space
    ASSERT_TRUE(hid_.UnpackReport(report.data(), report.size(), HidReportType::Input, items));
    // Each item lists only the usages in its own range, in rising order, and a 0 ends the list.
    EXPECT_EQ(std::vector<uint16_t>(modifiers.usageList.begin(), modifiers.usageList.begin() + 3),
              (std::vector<uint16_t>{0xE1, 0xE5, 0}));
    EXPECT_EQ(std::vector<uint16_t>(keys.usageList.begin(), keys.usageList.begin() + 3),
              (std::vector<uint16_t>{0x04, 0x2C, 0}));
}

// Three lone usages and 5 padding bits; with no report id in the descriptor the report still
// starts with a 0 byte.
TEST_F(HidUnpack, SingleUsageButtonsHaveEqualMinimumAndMaximum) {
    const std::vector<uint8_t> d = {
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,                         // Consumer Control
        0x09, 0xB5, 0x09, 0xB6, 0x09, 0xCD,                         //   next, previous, play/pause
        0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, //   1 bit each
        0x95, 0x05, 0x81, 0x01, 0xC0,
    };
    Open(d, 0);
    auto& items = hid_.InputItems();
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items)
        EXPECT_EQ(item.usageMin, item.usageMax);
    EXPECT_EQ(items[2].usageMin, 0xCDu);

    // 0x05 sets bits 0 and 2, the first and third usages, so the middle item stays empty.
    const uint8_t report[] = {0x00, 0x05}; // next and play/pause
    ASSERT_TRUE(hid_.UnpackReport(report, sizeof report, HidReportType::Input, items));
    EXPECT_EQ(items[0].usageList[0], 0xB5);
    EXPECT_EQ(items[0].usageList[1], 0);
    EXPECT_EQ(items[1].usageList[0], 0);
    EXPECT_EQ(items[2].usageList[0], 0xCD);
}

TEST_F(HidUnpack, ValuesAreDecodedRawAndScaled) {
    Open(test::kMouse, 0);
    auto& items = hid_.InputItems();
    ASSERT_EQ(items.size(), 4u); // the button range, then X, Y, wheel
    EXPECT_TRUE(items[0].isButtonData);
    EXPECT_EQ(items[1].usage, 0x30);
    EXPECT_EQ(items[3].usage, 0x38);

    // Byte 0 is the report id and the values are signed bytes: 0xFB is -5 in two's complement.
    const uint8_t report[] = {0x00, 0x01, 0xFB, 0x07, 0x80}; // button 1, X -5, Y 7, wheel -128
    ASSERT_TRUE(hid_.UnpackReport(report, sizeof report, HidReportType::Input, items));
    EXPECT_EQ(items[0].usageList[0], 1);
    EXPECT_EQ(items[1].rawValue, 0xFBu);
    EXPECT_EQ(items[1].scaledValue, -5);
    EXPECT_EQ(items[2].scaledValue, 7);
    EXPECT_EQ(items[2].status, HidDataItem::kSuccess);
    // -128 is outside -127..127: the raw value is there, its scaled reading fails without ending the decode.
    EXPECT_EQ(items[3].rawValue, 0x80u);
    EXPECT_NE(items[3].status, HidDataItem::kSuccess);
    EXPECT_TRUE(items[3].isDataSet);
}

// With logical and physical both spanning all of int32, the range width 2^32 - 1 does not fit in
// 32 bits; scaling must still map each raw value to itself.
TEST_F(HidUnpack, FullThirtyTwoBitRangesScaleWithoutOverflow) {
    const std::vector<uint8_t> d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,                   // vendor page, Application
        0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F, // logical INT32_MIN..INT32_MAX
        0x37, 0x00, 0x00, 0x00, 0x80, 0x47, 0xFF, 0xFF, 0xFF, 0x7F, // physical the same
        0x09, 0x02, 0x75, 0x20, 0x95, 0x01, 0xB1, 0x02, 0xC0,       // one 32-bit Feature value
    };
    Open(d, 0);
    auto& items = hid_.FeatureItems();
    ASSERT_EQ(items.size(), 1u);
    const struct {
        std::vector<uint8_t> report;
        int32_t scaled;
    } cases[] = {
        {{0x00, 0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
        {{0x00, 0x00, 0x00, 0x00, 0x80}, INT32_MIN},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, 0},
        {{0x00, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(hid_.UnpackReport(c.report.data(), c.report.size(), HidReportType::Feature, items));
        EXPECT_EQ(items[0].status, HidDataItem::kSuccess);
        EXPECT_EQ(items[0].scaledValue, c.scaled);
    }
}

// Decoding goes item by item and stops at the first it cannot find: item 1 stays set, while item 2
// fails and item 3 is never reached.
TEST_F(HidUnpack, MissingValueStopsDecodingAndKeepsEarlierItems) {
    Open(test::kMouse, 0);
    auto& items = hid_.InputItems();
    const uint8_t report[] = {0x00, 0x00, 0x02, 0x03, 0x00};

    // The copy leaves the fixture's own items intact for the second, shorter report.
    auto unknown = items;
    unknown[2].usage = 0x32; // Z: not in this report
    EXPECT_FALSE(hid_.UnpackReport(report, sizeof report, HidReportType::Input, unknown));
    EXPECT_EQ(unknown[1].scaledValue, 2);
    EXPECT_TRUE(unknown[1].isDataSet);
    EXPECT_EQ(unknown[2].status, HidDataItem::kUsageNotFound);
    EXPECT_FALSE(unknown[2].isDataSet);
    EXPECT_FALSE(unknown[3].isDataSet);

    // A report cut short lacks the wheel byte.
    EXPECT_FALSE(hid_.UnpackReport(report, 4, HidReportType::Input, items));
    EXPECT_EQ(items[3].status, HidDataItem::kUsageNotFound);
}

// Usages 0x10 to 0x13 with a count of 4 give four items, each taking its byte in order: 10, 20,
// 30, 40.
TEST_F(HidUnpack, ValueRangeGivesOneItemPerUsage) {
    const std::vector<uint8_t> d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, // vendor page, report 7
        0x19, 0x10, 0x29, 0x13, 0x15, 0x00, 0x26, 0xFF, 0x00, //   usages 0x10..0x13, 0..255
        0x75, 0x08, 0x95, 0x04, 0xB1, 0x02, 0xC0,             //   4 bytes, Feature
    };
    Open(d, 0);
    auto& items = hid_.FeatureItems();
    ASSERT_EQ(items.size(), 4u);
    const uint8_t report[] = {0x07, 10, 20, 30, 40};
    ASSERT_TRUE(hid_.UnpackReport(report, sizeof report, HidReportType::Feature, items));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].usage, 0x10 + i);
        EXPECT_EQ(items[i].reportId, 7u);
        EXPECT_EQ(items[i].rawValue, 10u * (i + 1));
    }
}

} // namespace
} // namespace talonyx
