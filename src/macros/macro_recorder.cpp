/*
 * Turns captured key and button events into rows of a MacroRows list. Begin must come first: it
 * sets the time mode, the placement, the fixed delay and the start clock, and it clears the last
 * server time and last key. Key drops auto-repeated presses and then goes to Put, as Button does
 * directly. Put picks where the new row goes, which existing row takes the measured pause and
 * which row is selected next, asking Measure for the pause.
 */
#include "macros/macro_recorder.h"

#include <algorithm>

#include "macros/macro_store.h"

namespace talonyx {

void MacroRecorder::Begin(TimeMode mode, RecordPlace place, uint16_t fixedDelay, uint64_t localNow) {
    mode_ = mode;
    place_ = place;
    fixed_ = fixedDelay;
    beginLocal_ = localNow;
    lastServer_.reset();
    lastKey_.reset();
}

bool MacroRecorder::Key(MacroRows& rows, const MacroEvent& event, uint32_t key, EventTime time) {
    if (event.down) {
        // A release of the last pressed key clears the filter so its next press counts. Releasing
        // another key leaves the filter as it is.
        if (lastKey_ == key) return false;
        lastKey_ = key;
    } else if (lastKey_ == key) {
        lastKey_.reset();
    }
    return Put(rows, event, time);
}

bool MacroRecorder::Button(MacroRows& rows, const MacroEvent& event, EventTime time) {
    return Put(rows, event, time);
}

uint16_t MacroRecorder::Measure(EventTime time) {
    switch (mode_) {
    case TimeMode::Fixed:
        return fixed_;
    case TimeMode::None:
        return 0;
    case TimeMode::Recorded:
        break;
    }
    // Server times wrap after 49 days; the difference of two wrapped times is still right.
    const uint64_t pause = lastServer_ ? static_cast<uint32_t>(time.server - *lastServer_)
                                       : time.local - std::min(time.local, beginLocal_);
    // The first pause is the local time since Begin, held at 0 if the clock is behind. Later
    // pauses use 32-bit server differences: from 0xFFFFFF00 to 0x10 gives 272 ms. The result is
    // held at 65535.
    lastServer_ = time.server;
    return static_cast<uint16_t>(std::min<uint64_t>(pause, kMaxMacroDelay));
}

bool MacroRecorder::Put(MacroRows& rows, const MacroEvent& captured, EventTime time) {
    auto& events = rows.events;
    const int count = static_cast<int>(events.size());
    // A selection outside the rows counts as none.
    const int selected = rows.selected >= 0 && rows.selected < count ? rows.selected : -1;
    if (place_ == RecordPlace::Replace) {
        // Replace never calls Measure, so lastServer_ stays and the next measured pause spans the
        // replaced event too.
        if (selected < 0) return false;
        MacroEvent& row = events[static_cast<size_t>(selected)];
        row.type = captured.type;
        row.button = captured.button;
        return true;
    }
    // Both insert modes need a selected row.
    if (place_ != RecordPlace::Append && selected < 0) return false;
    if (events.size() >= kMaxRecordedEvents) return false;

    int at = count;        // where the new row goes
    int receiver = at - 1; // the row that takes the measured pause
    int selectAfter = at;  // the row selected afterwards
    // With 3 rows and row 1 selected: InsertBefore puts the new row at 1, gives the pause to row 0
    // and selects 2, the old row. InsertAfter puts it at 2, gives the pause to row 1 and selects
    // the new row.
    if (place_ == RecordPlace::InsertBefore) {
        at = selected;
        receiver = at - 1;
        selectAfter = selected + 1;
    } else if (place_ == RecordPlace::InsertAfter) {
        at = selected + 1;
        receiver = selected;
        selectAfter = at;
    }
    // Measured even when no row receives it, so the next pause starts from this event.
    const uint16_t pause = Measure(time);
    MacroEvent row = captured;
    // In Recorded mode the new row waits at 0 until the next event fills in its pause.
    row.delay = at == 0 || mode_ != TimeMode::Fixed ? 0 : fixed_;
    events.insert(events.begin() + at, row);
    if (receiver >= 0) events[static_cast<size_t>(receiver)].delay = pause;
    rows.selected = selectAfter;
    return true;
}

} // namespace talonyx
