/*
 * Converts between a mouse's shooting pattern documents and the forms the program uses: it checks
 * that a document is a pattern, packs four patterns into one device image laid out like the macro
 * image, and reads or writes one bullet's six events. A missing or wrongly typed part of a
 * document reads as no events or a zero event rather than failing. Event records come from the
 * macro code, so a shooting event has the same bytes as a macro event.
 */
#include "devices/shooting_image.h"

#include <algorithm>

#include "devices/macro_image.h"
#include "macros/macro_files.h"
#include "profiles/json_access.h"

namespace talonyx {
namespace {

// Little-endian, low byte first; only the low 16 bits of value are kept, which the size check in
// BuildShootingImage keeps within range.
void PutU16(std::vector<uint8_t>& image, size_t at, size_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

const Json::Value& EventsOf(const Json::Value& document) {
    static const Json::Value none;
    return document.isObject() ? MemberOf(document, "Events") : none;
}

Json::ArrayIndex EventCount(const Json::Value& document) {
    const Json::Value& events = EventsOf(document);
    return events.isArray() ? events.size() : 0;
}

// Accepts integers and strings whose first character is a digit, so "12" passes and "-1" or "x" do
// not; the rest of a string is not checked.
bool IsNumber(const Json::Value& v) {
    return v.isIntegral() || (v.isString() && !v.asString().empty() &&
                              std::isdigit(static_cast<unsigned char>(v.asString().front())));
}

std::optional<std::string> EventFault(const Json::Value& event) {
    // A null event is allowed, since WriteBullet leaves the places it does not fill null.
    if (event.isNull()) return std::nullopt;
    if (!event.isObject()) return "an event is not an object";
    if (!MemberOf(event, "Action").isString()) return "an event has no \"Action\"";
    for (const char* member : {"Button", "Delay", "Type"})
        if (!IsNumber(MemberOf(event, member)))
            return std::string("an event's \"") + member + "\" is not a number";
    return std::nullopt;
}

} // namespace

std::string ShootingFileName(int gun) {
    return "ShootData_" + std::to_string(gun) + ".Shoot";
}

std::optional<std::string> ShootingPatternFault(const Json::Value& document) {
    if (!document.isObject()) return "the file is not a shooting pattern";
    const Json::Value& events = MemberOf(document, "Events");
    if (!events.isArray()) return "the file has no \"Events\" list";
    if (events.size() > kMaxShootingEvents) return "the pattern has more events than the mouse can take";
    for (const Json::Value& event : events)
        if (auto fault = EventFault(event)) return fault;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>>
BuildShootingImage(const std::array<Json::Value, kShootingGuns>& patterns) {
    // The header is the macro image header followed by one 16-bit record offset per gun.
    constexpr size_t kHeader = kMacroImageHeaderSize + 2 * kShootingGuns;
    size_t size = kHeader;
    for (const auto& pattern : patterns)
        size += kMacroRecordHeaderSize + size_t{EventCount(pattern)} * kMacroEventSize;
    // The size must fit the 16-bit field written at offset 2; otherwise there is no image.
    if (size > 0xFFFF) return std::nullopt;
    std::vector<uint8_t> image(size, 0);
    PutU16(image, 0, kMacroImageMagic);
    PutU16(image, 2, size);
    PutU16(image, 4, kShootingGuns);
    size_t at = kHeader;
    for (size_t g = 0; g < kShootingGuns; ++g) {
        const Json::Value& events = EventsOf(patterns[g]);
        const Json::ArrayIndex count = EventCount(patterns[g]);
        // Gun g's offset entry points at its record, which starts with the 16-bit event count.
        PutU16(image, kMacroImageHeaderSize + 2 * g, at);
        PutU16(image, at, count);
        at += kMacroRecordHeaderSize;
        // at advances one event size even for an event that is not an object, leaving its zero
        // bytes, so the record lengths counted above stay right.
        for (Json::ArrayIndex j = 0; j < count; ++j, at += kMacroEventSize)
            if (events[j].isObject())
                std::ranges::copy(ToMacroEventRecord(MacroEventFromJson(events[j])),
                                  image.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return image;
}

Bullet ReadBullet(const Json::Value& document, int bullet) {
    const Json::Value& events = EventsOf(document);
    // Bullet b starts at event 6b; for example bullet 2 reads its moves from events 14 and 15.
    const auto at = static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet);
    const auto event = [&](Json::ArrayIndex j) -> MacroEvent {
        return events.isArray() && j < events.size() && events[j].isObject() ? MacroEventFromJson(events[j])
                                                                             : MacroEvent{};
    };
    if (bullet < 0 || bullet >= kShootingBullets) return {};
    const MacroEvent h = event(at + 2);
    const MacroEvent v = event(at + 3);
    // The horizontal move gives the direction and the distance x; the vertical move gives up, y
    // and the bullet's delay.
    return {h.down, v.down, h.button, v.button, v.delay};
}

void WriteBullet(Json::Value& document, int bullet, const Bullet& value) {
    if (bullet < 0 || bullet >= kShootingBullets) return;
    // A document that is not an object, or an Events that is not an array, is replaced and what it
    // held is dropped.
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    Json::Value& events = document["Events"];
    if (!events.isArray()) events = Json::Value(Json::arrayValue);
    const auto at = static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet);
    const auto put = [&](Json::ArrayIndex j, bool down, int button, int delay, int type) {
        Json::Value& e = events[at + j]; // grows the array; places before stay null
        e = Json::Value(Json::objectValue);
        e["Action"] = down ? "down" : "up";
        e["Button"] = button;
        e["Delay"] = delay;
        e["Type"] = type;
    };
    using namespace macro_event_type;
    // Fixed events: a press of button 1 with a delay of 10 and its release, then the moves; the
    // closing moves of 0 keep the bullet's directions.
    put(0, true, 1, 10, kMouseButton);
    put(1, false, 1, 0, kMouseButton);
    put(2, value.left, value.x, 5, kHorizontalMove);
    put(3, value.up, value.y, value.delay, kVerticalMove);
    put(4, value.left, 0, 0, kHorizontalMove);
    put(5, value.up, 0, 0, kVerticalMove);
}

} // namespace talonyx
