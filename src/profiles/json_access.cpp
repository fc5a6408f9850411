/*
 * Implements the guarded readers and the writers that reshape a value before writing into it;
 * readers hand back a shared null value instead of throwing, and writers replace whatever has the
 * wrong type.
 */
#include "profiles/json_access.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace talonyx {
namespace {

const Json::Value& Null() {
    // A function-local static, so the null references handed out stay valid after the call.
    static const Json::Value null;
    return null;
}

} // namespace

const Json::Value& MemberOf(const Json::Value& value, const char* name) {
    if (!value.isObject()) return Null();
    const Json::Value* member = value.find(name, name + std::char_traits<char>::length(name));
    return member ? *member : Null();
}

const Json::Value& ElementOf(const Json::Value& value, Json::ArrayIndex index) {
    if (!value.isArray() || index >= value.size()) return Null();
    return value[index];
}

Json::ArrayIndex BoundedSize(const Json::Value& value, Json::ArrayIndex limit) {
    if (!value.isArray()) return 0;
    return std::min(value.size(), limit);
}

int32_t IntOf(const Json::Value& value, int32_t fallback) {
    switch (value.type()) {
    case Json::intValue:
        // Only the low 32 bits are kept: 4294967297 reads as 1, and -1 stays -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value.asLargestInt()));
    case Json::uintValue:
        return static_cast<int32_t>(static_cast<uint32_t>(value.asLargestUInt()));
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    case Json::realValue: {
        const double d = value.asDouble();
        // Beyond 2^63 the cast itself would be undefined; such a value is no setting of ours.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return fallback;
        // The fraction is cut toward zero: -3.7 reads as -3.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(d)));
    }
    default:
        return fallback;
    }
}

std::string TextOf(const Json::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

Json::Value& ObjectMember(Json::Value& value, const char* name) {
    // Anything else is discarded: a value that held 5 becomes an empty object.
    if (!value.isObject()) value = Json::Value(Json::objectValue);
    return value[name];
}

Json::Value& ArrayElement(Json::Value& value, Json::ArrayIndex index) {
    if (!value.isArray()) value = Json::Value(Json::arrayValue);
    // operator[] grows the array with nulls up to `index`.
    return value[index];
}

} // namespace talonyx
