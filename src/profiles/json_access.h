#pragma once
#include <cstdint>
#include <string>

#include <json/value.h>

namespace talonyx {

// Guarded access to documents that come from disk. jsoncpp throws (or asserts) on operator[] of a value
// of the wrong type and on asInt() of a string; a profile edited by hand or cut short must never get
// that far, so every read of a profile member goes through these helpers.

// The member `name` of an object, or a null value when `value` is not an object or has no such member.
const Json::Value& MemberOf(const Json::Value& value, const char* name);

// Element `index` of an array, or a null value when `value` is not an array or is shorter.
const Json::Value& ElementOf(const Json::Value& value, Json::ArrayIndex index);

// The number of elements of an array, at most `limit`; 0 for anything that is not an array.
Json::ArrayIndex BoundedSize(const Json::Value& value, Json::ArrayIndex limit);

// An integral member read as a 32-bit signed number: wider values keep their low-order 32 bits,
// booleans read as 0 or 1, fractions are cut. Anything else (missing, text, object) gives `fallback`.
int32_t IntOf(const Json::Value& value, int32_t fallback = 0);

// A truth value stored as a number: 0 is false, every other number is true.
inline bool FlagOf(const Json::Value& value) {
    return IntOf(value) != 0;
}

// A text member, or an empty text for anything else.
std::string TextOf(const Json::Value& value);

// The member `name` of `value` for writing; `value` becomes an object first when it is something else
// (a setter replaces what it cannot update).
Json::Value& ObjectMember(Json::Value& value, const char* name);

// Element `index` of `value` for writing; `value` becomes an array first when it is something else.
Json::Value& ArrayElement(Json::Value& value, Json::ArrayIndex index);

// Integers as the documents store them: bytes as 0-255, 16-bit fields as 0-65535, truth values as 0/1.
inline Json::Value ByteValue(uint8_t v) {
    return Json::Value(static_cast<int>(v));
}
inline Json::Value WordValue(uint16_t v) {
    return Json::Value(static_cast<int>(v));
}
inline Json::Value FlagValue(bool v) {
    return Json::Value(v ? 1 : 0);
}

} // namespace talonyx
