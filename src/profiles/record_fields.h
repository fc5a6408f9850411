#pragma once
#include <array>
#include <cstddef>

#include <json/value.h>

#include "profiles/json_access.h"

namespace talonyx {

// One record field and the document member it is kept in. Numbers keep their low-order bytes when
// they are stored into the field (300 in a byte is 44); truth values read any non-zero number as set
// and are written as 0 or 1.
template <class Record, class Field> struct RecordField {
    const char* member;
    Field Record::*field;
    bool truth = false;
};

template <class Record, class Field, size_t N>
void ReadFields(const Json::Value& section, const std::array<RecordField<Record, Field>, N>& fields,
                Record& record) {
    for (const auto& f : fields) {
        const Json::Value& value = MemberOf(section, f.member);
        record.*f.field = f.truth ? static_cast<Field>(FlagOf(value)) : static_cast<Field>(IntOf(value));
    }
}

// Writes every field into `section` member by member, so members the program does not know stay.
template <class Record, class Field, size_t N>
void WriteFields(Json::Value& section, const std::array<RecordField<Record, Field>, N>& fields,
                 const Record& record) {
    for (const auto& f : fields) {
        const Field v = record.*f.field;
        ObjectMember(section, f.member) =
            f.truth ? FlagValue(v != 0) : Json::Value(static_cast<Json::Int>(v));
    }
}

} // namespace talonyx
