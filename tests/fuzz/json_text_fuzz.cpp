// Whatever JSON the program reads, it writes back so that it reads back the same: strings and member
// names byte for byte, whatever their encoding, and nothing cut or merged.
#include <cstddef>
#include <cstdint>
#include <json/reader.h>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "profiles/json_text.h"

namespace {

bool Parse(const std::string& text, Json::Value& value, bool comments = true) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = comments;
    builder["stackLimit"] = 200; // as the program reads its files
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace talonyx;
    const std::string input(reinterpret_cast<const char*>(data), size);
    Json::Value value;
    if (!Parse(input, value)) return 0;
    // Also as a member name and inside a document, where the writer takes other paths.
    Json::Value document(Json::objectValue);
    document["v"] = value;
    if (value.isString()) document[value.asString()] = 1;
    for (const Json::Value* original : {&value, &document}) {
        const std::string text = StyledJsonText(*original);
        Json::Value again;
        talonyx::fuzz::Check(Parse(text, again), "what was written parses");
        talonyx::fuzz::Check(again == *original, "what was written reads back the same");
        // Comments may move between rounds (the reader attaches them to other values); the rest may not.
        Json::Value bare;
        talonyx::fuzz::Check(Parse(text, bare, false), "what was written parses without its comments");
        const std::string bareText = StyledJsonText(bare);
        Json::Value bareAgain;
        talonyx::fuzz::Check(Parse(bareText, bareAgain, false) && StyledJsonText(bareAgain) == bareText,
                             "a second round writes the same bytes");
    }
    return 0;
}
