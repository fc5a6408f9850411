#include "profiles/json_text.h"

#include <json/writer.h>
#include <optional>
#include <string_view>

namespace talonyx {
namespace {

// The writer turns what is not UTF-8 into U+FFFD and cuts member names at a NUL. Such bytes travel
// through it as a pair of code points it escapes faithfully, and are put back into its text: a mark
// (U+10FFFF) then U+10FE00 + the byte. A real U+10FFFF becomes the mark twice.
constexpr char32_t kMark = 0x10FFFF;
constexpr char32_t kByteBase = 0x10FE00;
// How the writer escapes them (UTF-16 surrogate pairs, lower-case hex).
constexpr std::string_view kMarkText = "\\udbff\\udfff";
constexpr std::string_view kByteTextPrefix = "\\udbff\\ude";

// The length of the well-formed UTF-8 sequence at `i` (and its code point), or 0.
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n = 0;
    char32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void AppendUtf8(std::string& out, char32_t cp) { // cp >= 0x10000: only the marks are appended
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// `s` with the bytes the writer would change replaced by marks; nullopt when it has none.
std::optional<std::string> Marked(std::string_view s, bool memberName) {
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = Utf8SequenceAt(s, i, cp);
        if (n == 0 || (memberName && cp == 0)) {
            AppendUtf8(out, kMark);
            AppendUtf8(out, kByteBase + static_cast<unsigned char>(s[i]));
            changed = true;
            ++i;
            continue;
        }
        if (cp == kMark) {
            AppendUtf8(out, kMark);
            changed = true;
        }
        out.append(s, i, n);
        i += n;
    }
    if (!changed) return std::nullopt;
    return out;
}

std::string_view Bytes(const Json::Value& v) {
    const char* begin = nullptr;
    const char* end = nullptr;
    return v.getString(&begin, &end) ? std::string_view(begin, size_t(end - begin)) : std::string_view();
}

// A comment that ends in blanks makes the writer take the line as indented already and put what
// follows into the comment; without them it starts a new line.
std::optional<std::string> ClosedComment(const std::string& comment) {
    const size_t end = comment.find_last_not_of(" \t");
    if (end + 1 == comment.size()) return std::nullopt;
    return comment.substr(0, end == std::string::npos ? 0 : end + 1);
}

std::optional<Json::Value> MarkedChildren(const Json::Value& value, bool& marks);

// `value` with every string and member name marked and every comment closed; nullopt when nothing
// needs it. Comments are written as they are: only the marks of strings are put back afterwards.
std::optional<Json::Value> MarkedTree(const Json::Value& value, bool& marks) {
    std::optional<Json::Value> result = MarkedChildren(value, marks);
    for (auto place : {Json::commentBefore, Json::commentAfterOnSameLine, Json::commentAfter}) {
        if (!value.hasComment(place)) continue;
        if (auto closed = ClosedComment(value.getComment(place))) {
            if (!result) result = value;
            result->setComment(*closed, place);
        }
    }
    return result;
}

std::optional<Json::Value> MarkedChildren(const Json::Value& value, bool& marks) {
    if (value.isString()) {
        auto text = Marked(Bytes(value), false);
        if (!text) return std::nullopt;
        marks = true;
        Json::Value copy = value;
        copy.copyPayload(Json::Value(*text)); // keeps the comments
        return copy;
    }
    std::optional<Json::Value> result;
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            auto child = MarkedTree(value[i], marks);
            if (!child) continue;
            if (!result) result = value;
            (*result)[i] = std::move(*child);
        }
    } else if (value.isObject()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const char* end = nullptr;
            const char* begin = it.memberName(&end);
            auto name = Marked(std::string_view(begin, size_t(end - begin)), true);
            auto child = MarkedTree(*it, marks);
            if (!name && !child) continue;
            if (name) marks = true;
            if (!result) result = value;
            // A marked name always holds the mark, which no unmarked name does: it cannot meet another.
            if (name) result->removeMember(begin, end, nullptr);
            Json::Value& slot = (*result)[name ? *name : std::string(begin, end)];
            slot = child ? std::move(*child) : *it;
        }
    }
    return result;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The writer's text with the marked bytes put back: a byte that is not UTF-8 as itself, a NUL of a
// member name as the escape the reader turns back into it.
std::string Unmarked(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const std::string_view t = text;
    for (size_t i = 0; i < t.size();) {
        if (t[i] != '\\') {
            out += t[i++];
            continue;
        }
        if (t.substr(i).starts_with(kMarkText)) {
            const std::string_view next = t.substr(i + kMarkText.size());
            if (next.starts_with(kMarkText)) {
                out += kMarkText;
                i += 2 * kMarkText.size();
                continue;
            }
            if (next.starts_with(kByteTextPrefix) && next.size() >= kByteTextPrefix.size() + 2) {
                const int hi = HexDigit(next[kByteTextPrefix.size()]);
                const int lo = HexDigit(next[kByteTextPrefix.size() + 1]);
                if (hi >= 0 && lo >= 0) {
                    const int byte = hi * 16 + lo;
                    if (byte == 0)
                        out += "\\u0000";
                    else
                        out += static_cast<char>(byte);
                    i += kMarkText.size() + kByteTextPrefix.size() + 2;
                    continue;
                }
            }
        }
        // Any other escape is copied whole, so that an escaped backslash is never read as the start of one.
        out.append(t.substr(i, 2));
        i += 2;
    }
    return out;
}

} // namespace

std::string StyledJsonText(const Json::Value& value) {
    Json::StyledWriter writer;
    bool marks = false;
    const auto marked = MarkedTree(value, marks);
    if (!marked) return writer.write(value);
    return marks ? Unmarked(writer.write(*marked)) : writer.write(*marked);
}

} // namespace talonyx
