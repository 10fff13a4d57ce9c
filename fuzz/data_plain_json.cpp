// Feeds arbitrary bytes to the quick JSON reader and the general parser side by side. Whatever the
// quick reader takes, the general parser must read too, to the very same document (the kind and
// bits of every number included); it must never crash, hang or leak.
#include "platform/data/json_document.h"
#include "platform/data/plain_json.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<nlohmann::json> taken =
        engine::ReadPlainJson(text, engine::JsonDocument::kMaxDepth);
    if (!taken) return 0;
    nlohmann::json general;
    try {
        general = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        std::abort(); // taken, yet the general parser refuses it
    }
    if (!engine::SameDocument(*taken, general)) std::abort();
    return 0;
}
