// The shooting patterns: a bullet's six events, the check an import passes, and the image of the four.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "devices/shooting_image.h"
#include "profiles/json_file.h"

#include <json/reader.h>

namespace talonyx {
namespace {

const std::filesystem::path kDataFolder = std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";

TEST(ShootingImage, ABulletIsWrittenAsSixEventsAndReadBack) {
    Json::Value document(Json::objectValue);
    document["Name"] = "kept";
    // Bullet 29 is the last of 30, and six events each make 180; 70000 does not fit 16 bits and
    // reads back as 65535.
    WriteBullet(document, 29, {true, false, 300, 7, 70000});
    ASSERT_EQ(document["Events"].size(), 180u);
    EXPECT_TRUE(document["Events"][0].isNull()) << "places nothing set stay null";
    EXPECT_EQ(document["Name"].asString(), "kept");
    EXPECT_EQ(ReadBullet(document, 29), (Bullet{true, false, 300, 7, 65535}));
    // An unwritten bullet reads as the default, and so does any bullet of a null document.
    EXPECT_EQ(ReadBullet(document, 3), Bullet{});
    EXPECT_EQ(ReadBullet(Json::Value(), 0), Bullet{});
}

TEST(ShootingImage, FourDefaultPatternsMake2920Bytes) {
    std::array<Json::Value, kShootingGuns> patterns;
    for (int g = 0; g < kShootingGuns; ++g) {
        patterns[static_cast<size_t>(g)] = ReadJsonFile(kDataFolder / ShootingFileName(g));
        // Each default file must pass the same check an import goes through.
        ASSERT_FALSE(ShootingPatternFault(patterns[static_cast<size_t>(g)])) << g;
    }
    const auto image = BuildShootingImage(patterns);
    ASSERT_TRUE(image);
    // 2920 = 40 + 4 × 720: four patterns of 180 events at four bytes each, plus 40 more bytes.
    ASSERT_EQ(image->size(), 2920u);
    EXPECT_EQ((std::vector<uint8_t>(image->begin(), image->begin() + 28)),
              (std::vector<uint8_t>{0xAA, 0x55, 0x68, 0x0B, 4,    0,    0,    0,    0,    0,   0, 0, 0, 0, 0,
                                    0,    24,   0,    0xEC, 0x02, 0xC0, 0x05, 0x94, 0x08, 180, 0, 0, 0}));
    // Bullet 0 of gun 0: left button down with 10 ms, up.
    EXPECT_EQ((std::vector<uint8_t>(image->begin() + 28, image->begin() + 36)),
              (std::vector<uint8_t>{10, 0, 0x81, 1, 0, 0, 0x01, 1}));

    // A null event is four zero bytes; a document without events a record of 0.
    patterns[1] = Json::Value(Json::objectValue);
    // Writing bullet 1 fills bullets 0 and 1, 12 events, with the unset places null; pattern 2 has
    // no events at all.
    WriteBullet(patterns[1], 1, {});
    patterns[2] = Json::Value();
    const auto sparse = BuildShootingImage(patterns);
    ASSERT_TRUE(sparse);
    // The size follows 40 + 4 × the total event count, here 180 + 12 + 0 + 180.
    EXPECT_EQ(sparse->size(), 40u + 4 * (180 + 12 + 0 + 180));
    EXPECT_EQ((std::vector<uint8_t>((*sparse).begin() + 752, (*sparse).begin() + 756)),
              (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ShootingImage, OnlyShootingPatternsPassTheImportCheck) {
    // Parses the text and discards any error message, returning whatever value the reader
    // produced.
    const auto parse = [](const char* text) {
        Json::Value v;
        Json::CharReaderBuilder builder;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        reader->parse(text, text + std::strlen(text), &v, &errors);
        return v;
    };
    struct Case {
        const char* text;
        bool accepted;
    };
    // Events must be an array whose items are null or objects with an Action and a numeric Button;
    // an empty array passes, and so does a string Delay.
    const Case cases[] = {
        {R"({"Events":[{"Action":"down","Button":1,"Delay":"10","Type":1}, null]})", true},
        {R"({"Events":[]})", true},
        {R"([1,2])", false},
        {R"({"Guid":"x"})", false},
        {R"({"Events":{"Action":"down"}})", false},
        {R"({"Events":[1]})", false},
        {R"({"Events":[{"Action":"down","Button":"a","Delay":1,"Type":1}]})", false},
        {R"({"Events":[{"Button":1,"Delay":1,"Type":1}]})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!ShootingPatternFault(parse(c.text)), c.accepted) << c.text;

    // Setting index kMaxShootingEvents grows the array to one past the limit, so the check rejects
    // it.
    Json::Value huge(Json::objectValue);
    huge["Events"] = Json::Value(Json::arrayValue);
    huge["Events"][static_cast<Json::ArrayIndex>(kMaxShootingEvents)] = Json::Value();
    EXPECT_TRUE(ShootingPatternFault(huge));
    // Four of the largest accepted patterns still fit the image's 16-bit fields; one more event does not.
    Json::Value largest(Json::objectValue);
    // An array of exactly kMaxShootingEvents passes the check, and four of them still build an
    // image.
    largest["Events"][static_cast<Json::ArrayIndex>(kMaxShootingEvents - 1)] = Json::Value();
    EXPECT_FALSE(ShootingPatternFault(largest));
    EXPECT_TRUE(BuildShootingImage({largest, largest, largest, largest}));
    Json::Value more(Json::objectValue);
    more["Events"] = Json::Value(Json::arrayValue);
    // Each pattern has kMaxShootingEvents + 4 events, and the builder refuses four of them on its
    // own, without the import check.
    more["Events"][static_cast<Json::ArrayIndex>(kMaxShootingEvents + 3)] = Json::Value();
    EXPECT_FALSE(BuildShootingImage({more, more, more, more}));
}

} // namespace
} // namespace talonyx
