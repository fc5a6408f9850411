#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace talonyx {

// The shooting patterns of the mouse: four guns, each a file of 30 bullets in the event form of the
// macro files. Bullet b owns events 6b .. 6b+5: press and release of the left button, the horizontal
// and the vertical move after the shot (the vertical move's delay is the bullet's), and two moves of 0.
inline constexpr int kShootingGuns = 4;
inline constexpr int kShootingBullets = 30;
inline constexpr int kEventsPerBullet = 6;
// The image's size and event counts are 16-bit fields; four files of this many events always fit.
inline constexpr size_t kMaxShootingEvents = (0xFFFF - 40) / 4 / kShootingGuns;

// "ShootData_" g ".Shoot".
std::string ShootingFileName(int gun);

// Why `document` is not a shooting pattern: it must be an object whose "Events" is an array of at most
// kMaxShootingEvents elements, each an event object (or null, a place the page has not filled).
// Nothing when it is one.
std::optional<std::string> ShootingPatternFault(const Json::Value& document);

// The image of the four patterns (a document that is not an object counts as no events), laid out like
// the macro image with one record per gun: 40 + 4 × all events bytes. Nothing when it would not fit
// its 16-bit fields. A null event goes out as four zero bytes.
std::optional<std::vector<uint8_t>>
BuildShootingImage(const std::array<Json::Value, kShootingGuns>& patterns);

// What a bullet is: directions ("down": left, up), distances and the delay after it.
struct Bullet {
    bool left = false;
    bool up = false;
    int x = 0;
    int y = 0;
    int delay = 0;
    bool operator==(const Bullet&) const = default;
};
// Bullet b of `document` (missing parts read as right, down and 0).
Bullet ReadBullet(const Json::Value& document, int bullet);
// Writes all six events of bullet b, growing "Events" (places nothing fills stay null).
void WriteBullet(Json::Value& document, int bullet, const Bullet& value);

} // namespace talonyx
