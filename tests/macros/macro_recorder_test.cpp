#include <gtest/gtest.h>

#include <vector>

#include "macros/macro_recorder.h"
#include "macros/macro_store.h"

namespace talonyx {
namespace {

MacroEvent Key(int usage, bool down, uint16_t delay = 0) {
    return {down, macro_event_type::kKey, usage, delay};
}

// Presses and releases with server times; the local clock runs 1000 ms ahead of the start.
struct Step {
    int usage;
    bool down;
    uint32_t server;
};

MacroRows Record(MacroRows rows, TimeMode mode, RecordPlace place, const std::vector<Step>& steps) {
    MacroRecorder recorder;
    recorder.Begin(mode, place, 50, 5000);
    for (const Step& s : steps)
        recorder.Key(rows, Key(s.usage, s.down), static_cast<uint32_t>(s.usage), {s.server, 5000 + 120});
    return rows;
}

const std::vector<Step> kTwoKeys = {{4, true, 100}, {4, false, 180}, {5, true, 400}, {5, false, 430}};

TEST(MacroRecorder, DelaysByTimeMode) {
    struct Row {
        TimeMode mode;
        std::vector<uint16_t> delays;
    };
    // Each row's delay is the pause until the next event; the last row waits for one.
    const Row rows[] = {
        {TimeMode::Recorded, {80, 220, 30, 0}},
        {TimeMode::Fixed, {50, 50, 50, 50}},
        {TimeMode::None, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        const MacroRows got = Record({}, r.mode, RecordPlace::Append, kTwoKeys);
        std::vector<uint16_t> delays;
        for (const auto& e : got.events)
            delays.push_back(e.delay);
        EXPECT_EQ(delays, r.delays) << static_cast<int>(r.mode);
        EXPECT_EQ(got.selected, 3);
        EXPECT_EQ(got.events[2], Key(5, true, r.delays[2]));
    }
    // A list with rows already: its last row waits from the start of recording to the first event.
    const MacroRows got = Record({{Key(9, true, 7)}, 0}, TimeMode::Recorded, RecordPlace::Append, kTwoKeys);
    EXPECT_EQ(got.events[0].delay, 120);
    // Long pauses are held to the largest delay; server times may wrap.
    const MacroRows slow = Record({}, TimeMode::Recorded, RecordPlace::Append,
                                  {{4, true, 0xFFFFFFF0u}, {4, false, 0x10}, {5, true, 100000}});
    EXPECT_EQ(slow.events[0].delay, 32);
    EXPECT_EQ(slow.events[1].delay, 65535);
}

TEST(MacroRecorder, AutoRepeatGivesOnePress) {
    const MacroRows got = Record({}, TimeMode::None, RecordPlace::Append,
                                 {{4, true, 0},
                                  {4, true, 500},
                                  {4, true, 530},
                                  {5, true, 540},
                                  {4, true, 560},
                                  {4, false, 600},
                                  {5, false, 610}});
    EXPECT_EQ(got.events, (std::vector<MacroEvent>{Key(4, true), Key(5, true), Key(4, true), Key(4, false),
                                                   Key(5, false)}));
}

TEST(MacroRecorder, InsertBeforeAndAfterTheSelectedRow) {
    const MacroRows list{{Key(20, true, 11), Key(20, false, 22)}, 1};
    const MacroRows before = Record(list, TimeMode::Recorded, RecordPlace::InsertBefore, kTwoKeys);
    EXPECT_EQ(before.events,
              (std::vector<MacroEvent>{Key(20, true, 120), Key(4, true, 80), Key(4, false, 220),
                                       Key(5, true, 30), Key(5, false, 0), Key(20, false, 22)}));
    EXPECT_EQ(before.selected, 5); // the row that was selected
    const MacroRows after = Record(list, TimeMode::Fixed, RecordPlace::InsertAfter, kTwoKeys);
    EXPECT_EQ(after.events,
              (std::vector<MacroEvent>{Key(20, true, 11), Key(20, false, 50), Key(4, true, 50),
                                       Key(4, false, 50), Key(5, true, 50), Key(5, false, 50)}));
    EXPECT_EQ(after.selected, 5);
    // Before the first row: it gets no delay of its own and changes no other row.
    const MacroRows first =
        Record({list.events, 0}, TimeMode::Recorded, RecordPlace::InsertBefore, {{4, true, 1}});
    EXPECT_EQ(first.events,
              (std::vector<MacroEvent>{Key(4, true, 0), Key(20, true, 11), Key(20, false, 22)}));
    // Without a selected row nothing is inserted or replaced.
    for (RecordPlace place : {RecordPlace::InsertBefore, RecordPlace::InsertAfter, RecordPlace::Replace})
        EXPECT_EQ(Record({list.events, -1}, TimeMode::None, place, kTwoKeys).events, list.events);
}

TEST(MacroRecorder, ReplaceKeepsActionAndDelay) {
    MacroRows rows{{Key(20, true, 11), Key(20, false, 22)}, 1};
    MacroRecorder recorder;
    recorder.Begin(TimeMode::Recorded, RecordPlace::Replace, 50, 0);
    EXPECT_TRUE(recorder.Button(rows, {true, macro_event_type::kMouseButton, 0x02, 0}, {5, 5}));
    EXPECT_EQ(rows.events[1], (MacroEvent{false, macro_event_type::kMouseButton, 0x02, 22}));
    EXPECT_EQ(rows.selected, 1);
}

TEST(MacroRecorder, StopsAtTheRowLimit) {
    MacroRows rows{std::vector<MacroEvent>(kMaxRecordedEvents - 1, Key(4, false)), -1};
    MacroRecorder recorder;
    recorder.Begin(TimeMode::None, RecordPlace::Append, 50, 0);
    EXPECT_TRUE(recorder.Button(rows, {true, 1, 1, 0}, {1, 1}));
    EXPECT_FALSE(recorder.Button(rows, {false, 1, 1, 0}, {2, 2}));
    EXPECT_EQ(rows.events.size(), kMaxRecordedEvents);
}

} // namespace
} // namespace talonyx
