// Every kind of bad scene data stops the load with one message naming the file and the JSON path,
// and never crashes.
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"

#include "scene_fixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// One row of the table: the texts to load and the message they must produce.
struct Case {
    // Kept as a bare pointer, so it has to be a string literal. It also becomes the name of the
    // test and must stay unique once spaces and punctuation have turned into underscores.
    const char* what;
    // Loaded together as one scene. In the rows about duplicates across files, the later file is
    // the one the message blames, and it names the earlier one.
    std::vector<SceneSource> files;
    // Compared in full, so a change to the wording, path or column in the loader's text has to be
    // made here too.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// One file, "main.json".
std::vector<SceneSource> Main(std::string text) {
    return {{"main.json", std::move(text)}};
}

// A scene with a "Menu" object (Probe with a handler) and `component` on an object "Thing".
std::vector<SceneSource> WithComponent(const std::string& component) {
    // The component is pasted in as raw JSON, so it must be a complete object. Thing comes first,
    // which puts the tested component at /objects/0/components/0, and its references to Menu point
    // forward in the file. Menu's own Probe has a speed because that field is required; without it
    // the load would stop there even when Thing is valid.
    return Main(R"({"objects": [{"name": "Thing", "components": [)" + component +
                R"(]}, {"name": "Menu", "children": [{"name": "Title"}],
                        "components": [{"type": "Probe", "speed": 1}]}]})");
}

// Gives depth opening brackets and as many closing ones, so Nested(2) is [[]]. The "too deep" row
// puts Nested(63) inside two objects, which makes 65 levels. Its 15 characters of prefix put the
// 63rd bracket, the first one past level 64, at column 15 + 63 = 78.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

// A new row should break one thing and keep the rest valid: the load stops at the first problem it
// meets, so a second mistake could hide the one under test. Numbers in the expected paths are
// array indexes from 0, so colors/1/1 is the second channel of the second colour.
std::vector<Case> Cases() {
    // The filler alone is kMaxBytes long and the JSON around it adds 22 bytes, so the text is just
    // over the limit while still being well-formed.
    const std::string big =
        R"({"data": {"blob": ")" + std::string(JsonDocument::kMaxBytes, 'x') + "\"}}";
    // Some rows differ only in the stage that refuses them. 1e999 does not fit a double and fails
    // as invalid JSON, with no path; 1e39 fits a double but not a float, so the field reports it.
    // 3000000000 is above the largest 32-bit int, 2147483647. In a template, "Shadw" is looked up
    // among the template's own objects, while the leading slash of "/Menu" sends the lookup to the
    // scene.
    return {
        {"broken JSON", Main(R"({"objects": [})"),
         "main.json: line 1, column 14: syntax error while parsing value - unexpected '}'; "
         "expected '[', '{', or a literal"},
        {"empty file", Main(""),
         "main.json: line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"number too large", Main(R"({"tuning": {"speed": 1e999}})"),
         "main.json: invalid JSON: number overflow parsing '1e999'"},
        {"top level not an object", Main("[]"), "main.json: /: expected an object, got an array"},
        {"unknown top-level key", Main(R"({"objcts": []})"), "main.json: /objcts: unknown field"},
        {"repeated key", Main(R"({"objects": [{"name": "A", "name": "B"}]})"),
         "main.json: /objects/0/name: repeated key"},
        {"too deep", Main(R"({"data": {"x": )" + Nested(63) + "}}"),
         "main.json: line 1, column 78: nested deeper than 64 levels"},
        {"too big", Main(big),
         "main.json: larger than 8 MiB (" + std::to_string(big.size()) + " bytes)"},
        {"missing name", Main(R"({"objects": [{"tag": "A"}]})"),
         "main.json: /objects/0/name: missing field"},
        {"bad name", Main(R"({"objects": [{"name": "A/B"}]})"),
         "main.json: /objects/0/name: a name must be non-empty, not \".\" and without \"/\""},
        {"unknown node field", Main(R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})"),
         "main.json: /objects/0/positon: unknown field"},
        {"position not a vector", Main(R"({"objects": [{"name": "A", "position": [1, 2]}]})"),
         "main.json: /objects/0/position: expected [x, y, z], got an array"},
        {"scale of the wrong type", Main(R"({"objects": [{"name": "A", "scale": "big"}]})"),
         "main.json: /objects/0/scale: expected [x, y, z], got a string"},
        {"sibling names repeat",
         Main(R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}]})"),
         "main.json: /objects/0/children/1/name: another object beside it is already named \"B\""},
        {"unknown component type", WithComponent(R"({"type": "Prob"})"),
         "main.json: /objects/0/components/0/type: unknown component type \"Prob\""},
        {"component without type", WithComponent(R"({"speed": 1})"),
         "main.json: /objects/0/components/0/type: missing field"},
        {"missing field", WithComponent(R"({"type": "Probe"})"),
         "main.json: /objects/0/components/0/speed: missing field"},
        {"wrong type", WithComponent(R"({"type": "Probe", "speed": "fast"})"),
         "main.json: /objects/0/components/0/speed: expected a number, got a string"},
        {"null is not a number", WithComponent(R"({"type": "Probe", "speed": null})"),
         "main.json: /objects/0/components/0/speed: expected a number, got null"},
        {"unknown field", WithComponent(R"({"type": "Probe", "speed": 1, "sped": 2})"),
         "main.json: /objects/0/components/0/sped: unknown field"},
        {"int with a fraction", WithComponent(R"({"type": "Probe", "speed": 1, "count": 2.5})"),
         "main.json: /objects/0/components/0/count: expected a whole number, got 2.5"},
        {"int out of range", WithComponent(R"({"type": "Probe", "speed": 1, "count": 3000000000})"),
         "main.json: /objects/0/components/0/count: number out of range: 3000000000"},
        {"float out of range", WithComponent(R"({"type": "Probe", "speed": 1e39})"),
         "main.json: /objects/0/components/0/speed: number out of range: 1e+39"},
        {"list element of the wrong type",
         WithComponent(R"({"type": "Probe", "speed": 1, "levels": [1, "2"]})"),
         "main.json: /objects/0/components/0/levels/1: expected a whole number, got a string"},
        {"malformed hex colour",
         WithComponent(R"({"type": "Probe", "speed": 1, "tint": "#12345"})"),
         "main.json: /objects/0/components/0/tint: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" "
         "or [r, g, b, a] in 0..1), got \"#12345\""},
        {"colour channel out of range",
         WithComponent(R"({"type": "Probe", "speed": 1, "colors": [[0, 0, 0], [1, 2, 0, 1]]})"),
         "main.json: /objects/0/components/0/colors/1/1: colour channel out of 0..1: 2"},
        {"unknown object in the scene",
         WithComponent(R"({"type": "Probe", "speed": 1, "target": "Menu/Titel"})"),
         "main.json: /objects/0/components/0/target: no object \"Menu/Titel\" in the scene"},
        {"malformed object path",
         WithComponent(R"({"type": "Probe", "speed": 1, "target": "Menu//Title"})"),
         "main.json: /objects/0/components/0/target: malformed object path \"Menu//Title\""},
        {"unknown template", WithComponent(R"({"type": "Probe", "speed": 1, "spawn": "Crat"})"),
         "main.json: /objects/0/components/0/spawn: unknown template \"Crat\""},
        {"unknown handler",
         WithComponent(
             R"({"type": "Probe", "speed": 1, "onTap": {"target": "Menu", "handler": "Pok"}})"),
         "main.json: /objects/0/components/0/onTap/handler: unknown handler \"Pok\" on \"Menu\""},
        {"handler on an object without behaviours",
         WithComponent(
             R"({"type": "Probe", "speed": 1, "onTap": {"target": "Menu/Title", "handler": "Poke"}})"),
         "main.json: /objects/0/components/0/onTap/handler: unknown handler \"Poke\" on "
         "\"Menu/Title\""},
        {"unknown binding target",
         WithComponent(
             R"({"type": "Probe", "speed": 1, "onTap": {"target": "Men", "handler": "Poke"}})"),
         "main.json: /objects/0/components/0/onTap/target: no object \"Men\" in the scene"},
        {"unknown binding field",
         WithComponent(
             R"({"type": "Probe", "speed": 1, "onTap": {"target": "Menu", "handler": "Poke", "args": 1}})"),
         "main.json: /objects/0/components/0/onTap/args: unknown field"},
        {"binding argument of the wrong type",
         WithComponent(
             R"({"type": "Probe", "speed": 1, "onTap": {"target": "Menu", "handler": "Poke", "arg": [1]}})"),
         "main.json: /objects/0/components/0/onTap/arg: expected a boolean, number or string, got "
         "an array"},
        {"unknown data section",
         WithComponent(R"({"type": "Probe", "speed": 1, "section": "txt"})"),
         "main.json: /objects/0/components/0: no data section \"txt\""},
        {"unknown object in a template",
         Main(R"({"templates": {"Ball": {"children": [{"name": "Shadow"}],
                  "components": [{"type": "Probe", "speed": 1, "target": "Shadw"}]}}})"),
         "main.json: /templates/Ball/components/0/target: no object \"Shadw\" in template "
         "\"Ball\""},
        {"template points at a missing scene object",
         Main(
             R"({"templates": {"Ball": {"components": [{"type": "Probe", "speed": 1, "target": "/Menu"}]}}})"),
         "main.json: /templates/Ball/components/0/target: no object \"Menu\" in the scene"},
        {"tuning value not a number", Main(R"({"tuning": {"speed": "fast"}})"),
         "main.json: /tuning/speed: expected a number, got a string"},
        {"root name repeats across files",
         {{"a.json", R"({"objects": [{"name": "Menu"}]})"},
          {"b.json", R"({"objects": [{"name": "Menu"}]})"}},
         "b.json: /objects/0/name: a root object named \"Menu\" is already in a.json"},
        {"template defined twice",
         {{"a.json", R"({"templates": {"Ball": {}}})"},
          {"b.json", R"({"templates": {"Ball": {}}})"}},
         "b.json: /templates/Ball: template \"Ball\" is already defined in a.json"},
        {"data section defined twice",
         {{"a.json", R"({"data": {"texts": {}}})"}, {"b.json", R"({"data": {"texts": {}}})"}},
         "b.json: /data/texts: data section \"texts\" is already defined in a.json"},
        {"unread key of a section", Main(R"({"data": {"texts": {"title": "Hi", "subtitle": "x"}},
                  "objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1, "section": "texts"}]}]})"),
         "main.json: /data/texts/subtitle: unknown field"},
        {"collider with a negative radius",
         WithComponent(R"({"type": "SphereCollider", "radius": -1})"),
         "main.json: /objects/0/components/0/radius: a radius cannot be negative"},
    };
}

// Has no state of its own; it ties the Case parameter to the test and the table below.
class SceneLoaderErrors : public testing::TestWithParam<Case> {};

// Runs once per row with its own empty Scene, so names from one row cannot clash with those of
// another.
TEST_P(SceneLoaderErrors, StopWithOneMessageNamingTheFileAndPlace) {
    const Case& c = GetParam();
    Scene scene;
    // Only LoadError is caught. An exception of another type leaves the test body, and GoogleTest
    // by default reports that as a failure too.
    try {
        test::LoadTexts(scene, c.files);
        // Reached only when nothing was thrown; it records the failure and leaves the test.
        FAIL() << "loaded: " << c.what;
    } catch (const LoadError& e) {
        // One side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(e.what(), c.message) << c.what;
    }
}

// ValuesIn copies the rows, so the temporary vector that Cases() returns need not outlive this
// statement.
INSTANTIATE_TEST_SUITE_P(Table, SceneLoaderErrors, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "broken JSON" becomes broken_JSON. It also refuses two
                             // rows whose names come out the same.
                             std::string name;
                             // isalnum is undefined for negative values, which a plain char can
                             // hold for bytes above 127, hence the cast.
                             for (char ch : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Two objects and 62 arrays make exactly 64 levels, the deepest nesting allowed. Together with the
// "too deep" row, one level more, this pins the limit from both sides.
TEST(SceneLoaderLimits, NestingAtTheLimitLoads) {
    Scene scene;
    EXPECT_NO_THROW(test::LoadTexts(scene, Main(R"({"data": {"x": )" + Nested(62) + "}}")));
}

TEST(SceneLoaderLimits, DeepNestingIsRefusedBeforeParsing) {
    // A million levels would overflow a recursive parser or destructor; the scan refuses it first.
    Scene scene;
    // Two million bytes stay below the size limit, so the refusal does not come from the file
    // being too big. Only the type of the exception is checked, not its text.
    EXPECT_THROW(test::LoadTexts(scene, Main(Nested(1'000'000))), LoadError);
}

// Names from the data reach error lines; their control characters are shown, never sent.
TEST(LoadErrorText, ControlCharactersAreEscapedAndLineBreaksKept) {
    // The escape byte, the bell and DEL each become a visible \x and two hex digits, while the
    // printable characters around them, even the rest of the terminal sequence, stay as they are.
    EXPECT_EQ(EscapeControls("unknown template \"\x1b[2J\x07x\x7f\""),
              "unknown template \"\\x1b[2J\\x07x\\x7f\"");
    // The bytes c2 9b are the UTF-8 form of U+009B, a control character outside ASCII, and are
    // shown as one code point. The bytes c3 a9 are an ordinary accented letter and pass unchanged,
    // so the check has to decode the pair and not judge single bytes.
    EXPECT_EQ(EscapeControls("csi \xc2\x9b and \xc3\xa9 stays"), "csi \\u009b and \xc3\xa9 stays");
    // A line feed survives so that a message can span lines; a tab counts as a control character
    // and becomes \x09.
    EXPECT_EQ(EscapeControls("line one\nline two\t"), "line one\nline two\\x09");
}

} // namespace
} // namespace engine
