// The quick JSON reader against the general parser: every text it takes gives the very document
// the general parser gives (the kind of every number included), every text the general parser
// refuses is declined, and the game's own files are taken.
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/plain_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using engine::ReadPlainJson;
using engine::SameDocument;
using nlohmann::json;

constexpr int kDepth = engine::JsonDocument::kMaxDepth;

// The comparison the tests below and the fuzz target rely on tells apart what == does not.
TEST(PlainJson, SameDocumentTellsKindsAndBitsApart) {
    EXPECT_TRUE(SameDocument(json::parse(R"({"a": [1, -2, 0.5, "x", null]})"),
                             json::parse(R"({"a": [1, -2, 0.5, "x", null]})")));
    const std::pair<json, json> apart[] = {
        {json(1u), json(1)},
        {json(1u), json(1.0)},
        {json(0.0), json(-0.0)},
        {json::parse("[1, 2]"), json::parse("[1, 3]")},
        {json::parse("[1]"), json::parse("[1, 1]")},
        {json::parse(R"({"a": 1})"), json::parse(R"({"b": 1})")},
        {json::parse(R"({"a": [1]})"), json::parse(R"({"a": [1.0]})")},
    };
    for (const auto& [a, b] : apart)
        EXPECT_FALSE(SameDocument(a, b)) << a.dump() << " " << b.dump();
}

TEST(PlainJson, TakesWhatTheGeneralParserReadsAndBuildsTheSameDocument) {
    const char* const texts[] = {
        "{}",
        "[]",
        " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n",
        R"({"z": 1, "a": 2, "m": {"y": [true, false, null], "b": ""}})",
        // Whole numbers: unsigned when not negative, signed when negative, a double past 64 bits.
        "[0, 7, -0, -1, 18446744073709551615, 18446744073709551616]",
        "[-9223372036854775808, -9223372036854775809, 123456789012345678901234567890]",
        // Other numbers are doubles, including a whole one written with a point or an exponent.
        "[1.0, -0.0, 0.5, 1e2, 1E+2, 2.5e-3, -1.25E-10, 1e-400, 1.7976931348623157e308]",
        R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac", "\ud83d\ude00", "\u0000x", "a\u001fb"])",
        "[\"é € 😀\", \"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf\"]",
        "\"just a string\"",
        "-12.5",
        "true",
        "null",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::optional<json> taken = ReadPlainJson(text, kDepth);
        ASSERT_TRUE(taken.has_value());
        EXPECT_TRUE(SameDocument(*taken, json::parse(text))) << taken->dump();
    }
}

TEST(PlainJson, DeclinesEveryTextTheGeneralParserRefuses) {
    const char* const texts[] = {"",
                                 " ",
                                 "{",
                                 "[",
                                 "[1,]",
                                 "{\"a\":1,}",
                                 "{\"a\" 1}",
                                 "{a:1}",
                                 "{\"a\":}",
                                 "[1 2]",
                                 "1 2",
                                 "{} x",
                                 "01",
                                 "-01",
                                 "1.",
                                 ".5",
                                 "-",
                                 "+1",
                                 "1e",
                                 "1e+",
                                 "0x10",
                                 "tru",
                                 "nul",
                                 "True",
                                 "NaN",
                                 "Infinity",
                                 "1e999",
                                 "[-1e999]",
                                 "/* note */ 1",
                                 "[1] // note",
                                 "\"abc",
                                 R"("\x")",
                                 R"("\u12")",
                                 R"("\u12G4")",
                                 R"("\ud800")",
                                 R"("\udc00")",
                                 R"("\ud800\u0041")",
                                 R"("\ud800x")",
                                 "\"a\x01\"",
                                 "\"tab\there\"",
                                 "\"\x80\"",
                                 "\"\xc0\xaf\"",
                                 "\"\xc1\xbf\"",
                                 "\"\xe0\x80\xaf\"",
                                 "\"\xed\xa0\x80\"",
                                 "\"\xf0\x80\x80\xaf\"",
                                 "\"\xf4\x90\x80\x80\"",
                                 "\"\xf5\x80\x80\x80\"",
                                 "\"\xe2\x82\"",
                                 "\"\xe2\x82x\"",
                                 "\"\xff\""};
    for (const char* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_FALSE(ReadPlainJson(text, kDepth).has_value());
        EXPECT_ANY_THROW({
            json parsed = json::parse(text);
            (void)parsed;
        });
    }
}

// Texts the general parser reads that the quick reader leaves to it, and what the document
// then is: the general parser's own, or its check's refusal.
TEST(PlainJson, LeavesToTheGeneralParseWhatItDoesNotTakeWhole) {
    const std::string bom = "\xef\xbb\xbf[1]";
    const std::string longNumber = "[0." + std::string(80, '1') + "]";
    EXPECT_FALSE(ReadPlainJson(bom, kDepth));
    EXPECT_FALSE(ReadPlainJson(longNumber, kDepth));
    EXPECT_TRUE(SameDocument(engine::JsonDocument::Parse("bom.json", bom), json::parse(bom)));
    EXPECT_TRUE(SameDocument(engine::JsonDocument::Parse("long.json", longNumber),
                             json::parse(longNumber)));

    // A repeated key, at any depth: the general parse would keep the last; the check refuses.
    const char* repeated = R"({"a": {"b": 1, "c": 2, "b": 3}})";
    EXPECT_FALSE(ReadPlainJson(repeated, kDepth));
    try {
        engine::JsonDocument::Parse("twice.json", repeated);
        ADD_FAILURE() << "a repeated key was taken";
    } catch (const engine::LoadError& e) {
        EXPECT_STREQ(e.what(), "twice.json: /a/b: repeated key");
    }
}

TEST(PlainJson, DeclinesNestingPastItsDepth) {
    EXPECT_TRUE(ReadPlainJson("[[{\"a\": 1}]]", 3));
    EXPECT_FALSE(ReadPlainJson("[[{\"a\": [1]}]]", 3));
    EXPECT_FALSE(ReadPlainJson("[[[[]]]]", 3));
    EXPECT_TRUE(ReadPlainJson("[[[]]]", 3));
}

// The quick reader is what the game's own files take; a change that made it decline them would
// cost every start the general parse without any test noticing.
TEST(PlainJson, TakesEveryFileTheGameShips) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_ASSETS_DIR)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        const std::string text =
            engine::JsonDocument::ReadText(entry.path(), entry.path().string());
        std::optional<json> taken = ReadPlainJson(text, kDepth);
        ASSERT_TRUE(taken.has_value());
        EXPECT_TRUE(SameDocument(*taken, json::parse(text)));
        ++files;
    }
    EXPECT_GE(files, 8); // the manifest, settings and the scene's files
}

} // namespace
