#pragma once
// A quick reader for the plain JSON the game ships and writes: it builds the very document the
// general parser would build from the same text, several times faster, or declines.
//
// It declines (returns nothing) on anything it does not take whole: an error of any kind, an
// object that repeats a key, nesting deeper than `maxDepth`, a byte-order mark, a number the
// general parser would refuse. The caller then hands the text to the general parser, whose
// messages say what is wrong. So a taken text gives exactly the general parser's document
// (object keys, strings, and the kind and value of every number alike), and a declined one costs
// only the time to the first thing declined.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace engine {

std::optional<nlohmann::json> ReadPlainJson(std::string_view text, int maxDepth);

// Whether two documents are the same in kind and value all the way down, as the reader promises:
// a double equal to its bits (so -0.0 is not 0.0), an unsigned number never a signed one equal to
// it (the library's own == compares numbers across kinds).
bool SameDocument(const nlohmann::json& a, const nlohmann::json& b);

} // namespace engine
