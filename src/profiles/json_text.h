#pragma once
#include <string>

#include <json/value.h>

namespace talonyx {

// `value` in the styled layout the data files have always had (three-space indentation, members in
// ascending name order), with every string and member name kept byte for byte: bytes that are not
// UTF-8 (a name typed in another encoding) are written as they are rather than turned into U+FFFD,
// and a NUL in a member name is written as \u0000 rather than cutting the name. The reader gives
// back what was written.
std::string StyledJsonText(const Json::Value& value);

} // namespace talonyx
