#include "hid/report_descriptor.h"

#include <gtest/gtest.h>

#include "hid/fixtures/descriptors.h"
#include "hid/fixtures/hostile_descriptors.h"

namespace talonyx {
namespace {

using test::kKeyboardInterface1;
using test::kMouse;

TEST(ReportDescriptor, KeyboardInterfaceHasFourCollectionsWithTheirOwnReports) {
    const auto parsed = ParseReportDescriptor(kKeyboardInterface1);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 4u);
    const auto& c = *parsed;

    struct Expected {
        uint16_t page, usage;
        uint8_t id;
        uint16_t in, out;
    };
    const Expected expected[] = {
        {0x01, 0x80, 1, 2, 0}, {0x01, 0x06, 2, 17, 2}, {0x0C, 0x01, 3, 3, 0}, {0xFF1C, 0x92, 4, 64, 64}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].usagePage, expected[i].page);
        EXPECT_EQ(c[i].usage, expected[i].usage);
        EXPECT_EQ(c[i].reportIds, std::vector<uint8_t>{expected[i].id});
        EXPECT_EQ(c[i].input.byteLength, expected[i].in);
        EXPECT_EQ(c[i].output.byteLength, expected[i].out);
        EXPECT_EQ(c[i].feature.byteLength, 0);
    }

    // System control: three bits from the range, padding gives no cap.
    ASSERT_EQ(c[0].input.buttons.size(), 1u);
    const auto& system = c[0].input.buttons[0];
    EXPECT_TRUE(system.isRange);
    EXPECT_FALSE(system.isArray);
    EXPECT_EQ(system.usageMin, 0x81);
    EXPECT_EQ(system.usageMax, 0x83);
    EXPECT_EQ(system.reportCount, 3);
    EXPECT_EQ(system.bitOffset, 0u);

    // Keyboard: the key bitmap follows the eight modifier bits; the LEDs are an output report.
    ASSERT_EQ(c[1].input.buttons.size(), 2u);
    EXPECT_EQ(c[1].input.buttons[1].usagePage, 0x07);
    EXPECT_EQ(c[1].input.buttons[1].bitOffset, 8u);
    EXPECT_EQ(c[1].input.buttons[1].usageMax, 0x77);
    ASSERT_EQ(c[1].output.buttons.size(), 1u);
    EXPECT_EQ(c[1].output.buttons[0].usagePage, 0x08);

    // Consumer control: one 16-bit array field over usages 0..0xFFF.
    ASSERT_EQ(c[2].input.buttons.size(), 1u);
    const auto& consumer = c[2].input.buttons[0];
    EXPECT_TRUE(consumer.isArray);
    EXPECT_EQ(consumer.bitSize, 16);
    EXPECT_EQ(consumer.usageMin, 0);
    EXPECT_EQ(consumer.usageMax, 0xFFF);
    EXPECT_EQ(consumer.logicalMin, 0);

    // Vendor: 63 bytes under one usage.
    ASSERT_EQ(c[3].input.values.size(), 1u);
    EXPECT_EQ(c[3].input.values[0].usageMin, 0x01);
    EXPECT_EQ(c[3].input.values[0].reportCount, 63);
    EXPECT_EQ(c[3].input.values[0].logicalMax, 255); // 0x26 0xFF 0x00 is unsigned
    ASSERT_EQ(c[3].output.values.size(), 1u);
    EXPECT_EQ(c[3].output.values[0].usageMin, 0x02);
}

TEST(ReportDescriptor, UnnumberedMouseListsItsAxesInOneCap) {
    const auto parsed = ParseReportDescriptor(kMouse);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u); // the nested physical collection is not a top-level one
    const auto& mouse = (*parsed)[0];
    EXPECT_TRUE(mouse.reportIds.empty());
    EXPECT_EQ(mouse.input.byteLength, 5); // 4 bytes + the id byte put in front
    ASSERT_EQ(mouse.input.values.size(), 1u);
    const auto& axes = mouse.input.values[0];
    EXPECT_EQ(axes.usages, (std::vector<uint16_t>{0x30, 0x31, 0x38}));
    EXPECT_EQ(axes.bitOffset, 8u);
    EXPECT_EQ(axes.logicalMin, -127);
    EXPECT_EQ(axes.logicalMax, 127);
}

TEST(ReportDescriptor, GlobalStackExtendedUsagesArraysAndLongItems) {
    const std::vector<uint8_t> d = {
        0x0B, 0x01, 0x00, 0x0C, 0x00,                   // Usage 0x000C0001 (page in the high word)
        0xA1, 0x01,                                     // Collection
        0x05, 0x09, 0x75, 0x08, 0x95, 0x01,             //   Button page, 8 bits x 1
        0xA4,                                           //   Push
        0x05, 0x01, 0x75, 0x04, 0x95, 0x02,             //   Generic Desktop, 4 bits x 2
        0x15, 0x01, 0x25, 0x03,                         //   Logical 1..3 (array index base 1)
        0x09, 0x30, 0x09, 0x35, 0x19, 0x40, 0x29, 0x41, //   usages 0x30, 0x35, 0x40..0x41
        0x81, 0x00,                                     //   Input (Data, Array)
        0xB4,                                           //   Pop: Button page, 8 bits x 1 again
        0xFE, 0x02, 0x10, 0xAA, 0xBB,                   //   a long item, skipped
        0x09, 0x05, 0x15, 0x00, 0x25, 0x64, 0x81, 0x02, // value, Button page usage 5
        0xC0,
    };
    const auto parsed = ParseReportDescriptor(d);
    ASSERT_TRUE(parsed);
    const auto& c = (*parsed)[0];
    EXPECT_EQ(c.usagePage, 0x0C);
    EXPECT_EQ(c.usage, 0x01);
    // One array field set; each usage span is one cap whose logical minimum is where its usages start.
    ASSERT_EQ(c.input.buttons.size(), 3u);
    const int32_t firstIndex[] = {1, 2, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.input.buttons[i].usagePage, 0x01);
        EXPECT_EQ(c.input.buttons[i].logicalMin, firstIndex[i]);
        EXPECT_EQ(c.input.buttons[i].bitOffset, 0u);
        EXPECT_EQ(c.input.buttons[i].reportCount, 2);
    }
    EXPECT_EQ(c.input.buttons[2].usageMin, 0x40);
    EXPECT_EQ(c.input.buttons[2].usageMax, 0x41);
    ASSERT_EQ(c.input.values.size(), 1u);
    EXPECT_EQ(c.input.values[0].usagePage, 0x09);
    EXPECT_EQ(c.input.values[0].bitSize, 8);
    EXPECT_EQ(c.input.values[0].bitOffset, 8u);
    EXPECT_EQ(c.input.byteLength, 3);
}

TEST(ReportDescriptor, MalformedDescriptorsAreRejected) {
    const std::vector<uint8_t> open = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01};
    auto with = [&](std::vector<uint8_t> body, bool close = true) {
        std::vector<uint8_t> d = open;
        d.insert(d.end(), body.begin(), body.end());
        if (close) d.push_back(0xC0);
        return d;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> descriptor;
    } cases[] = {
        {"empty", {}},
        {"no collection", {0x05, 0x01, 0x09, 0x02}},
        {"item data past the end", {0x05, 0x01, 0x0A, 0x02}},
        {"four-byte item cut short", with({0x0B, 0x01, 0x00}, false)},
        {"long item past the end", with({0xFE, 0x08, 0x00, 0x01}, false)},
        {"end collection without collection", {0xC0}},
        {"collection never closed", with({}, false)},
        {"one end collection too many", with({0xC0})},
        {"input outside any collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"report size above 256 bits", with({0x76, 0x01, 0x01})},
        {"report of absurd size", with({0x76, 0x00, 0x01, 0x96, 0xFF, 0xFF, 0x09, 0x01, 0x81, 0x02})},
        {"report id 0", with({0x85, 0x00})},
        {"pop without push", with({0xB4})},
        {"usage minimum above maximum", with({0x19, 0x05, 0x29, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02})},
        {"range across usage pages", with({0x1B, 0x01, 0, 0x01, 0, 0x2B, 0x05, 0, 0x02, 0, 0x81, 0x02})},
        {"nested delimiter", with({0xA9, 0x01, 0xA9, 0x01})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseReportDescriptor(c.descriptor)) << c.what;
}

TEST(ReportDescriptor, DescriptorsWhoseItemsWouldOutgrowThemAreRefused) {
    for (auto kind : {test::HostileKind::ButtonLists, test::HostileKind::ValueRanges}) {
        const auto d = test::HostileDescriptor(kind);
        EXPECT_LE(d.size(), 4096u);
        EXPECT_FALSE(ParseReportDescriptor(d)) << int(kind);
    }
}

// The fuzzer's find: the second page of an array shares the first page's fields and has none of its own.
TEST(ReportDescriptor, AnArrayOverTwoUsagePagesIsAccepted) {
    const std::vector<uint8_t> d = {
        0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,                   // Generic Desktop / Keyboard, Application
        0x05, 0x09, 0x19, 0x01, 0x29, 0x03,                   //   buttons 1..3
        0x0B, 0xE9, 0x00, 0x0C, 0x00,                         //   and Consumer 0xE9
        0x15, 0x00, 0x25, 0x04, 0x75, 0x08, 0x95, 0x02, 0x81, //   0..4, 2 bytes, Input (array)
        0x00, 0xC0,
    };
    const auto parsed = ParseReportDescriptor(d);
    ASSERT_TRUE(parsed);
    const auto& buttons = parsed->front().input.buttons;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].usagePage, 0x0C);
    EXPECT_EQ(buttons[1].bitOffset, buttons[0].bitOffset);
}

TEST(ReportDescriptor, TruncationsParseOnlyUpToTheLastClosedCollection) {
    const auto full = ParseReportDescriptor(kKeyboardInterface1).value();
    size_t rejected = 0;
    for (size_t length = 0; length < kKeyboardInterface1.size(); ++length) {
        const auto parsed = ParseReportDescriptor({kKeyboardInterface1.data(), length});
        if (!parsed) {
            ++rejected;
            continue;
        }
        // Cut between two top-level collections: what is there is whole.
        ASSERT_LT(parsed->size(), full.size()) << length;
        for (size_t i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].usage, full[i].usage) << length;
            EXPECT_EQ((*parsed)[i].input.byteLength, full[i].input.byteLength) << length;
        }
    }
    EXPECT_GT(rejected, kKeyboardInterface1.size() * 3 / 4);
}

} // namespace
} // namespace talonyx
