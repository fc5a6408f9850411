#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "macros/macro_files.h"

namespace talonyx {

// Where recorded events go in the action list.
enum class RecordPlace {
    Append = 4,       // a new row at the end
    InsertBefore = 8, // a new row at the selected row's place, pushing it down
    InsertAfter = 16, // a new row just below the selected row
    Replace = 32,     // the selected row takes the key or button; its action and delay stay
};

// How recorded rows get their delays.
enum class TimeMode {
    Recorded = 1, // the pause measured until the next event
    Fixed = 2,    // the fixed delay
    None = 3,     // 0
};

// The action list being recorded into: its events (each with its row's delay) and the selected row.
struct MacroRows {
    std::vector<MacroEvent> events;
    int selected = -1;
};

// When an event happened: the X server's timestamp, and the program's own clock (ms) for the first
// pause of a recording, which starts before any event has a server time.
struct EventTime {
    uint32_t server = 0;
    uint64_t local = 0;
};

// Turns captured events into rows. A row's delay is the pause after its event, so each event's
// measured pause goes to the row recorded before it.
class MacroRecorder {
public:
    void Begin(TimeMode mode, RecordPlace place, uint16_t fixedDelay, uint64_t localNow);
    TimeMode Mode() const { return mode_; }
    RecordPlace Place() const { return place_; }

    // A key event; `key` names the physical key for the repeat filter (a press of the key pressed last
    // is the keyboard's auto-repeat and is dropped). True when the rows changed.
    bool Key(MacroRows& rows, const MacroEvent& event, uint32_t key, EventTime time);
    // A mouse button event. True when the rows changed.
    bool Button(MacroRows& rows, const MacroEvent& event, EventTime time);

private:
    bool Put(MacroRows& rows, const MacroEvent& event, EventTime time);
    uint16_t Measure(EventTime time);

    TimeMode mode_ = TimeMode::Recorded;
    RecordPlace place_ = RecordPlace::Append;
    uint16_t fixed_ = 50;
    uint64_t beginLocal_ = 0;
    std::optional<uint32_t> lastServer_;
    std::optional<uint32_t> lastKey_;
};

} // namespace talonyx
