// Feeds arbitrary bytes to the quick JSON reader and the general parser side by side. Whatever the
// quick reader takes, the general parser must read too, to the very same document (the kind and
// bits of every number included); it must never crash, hang or leak.
#include "platform/data/json_document.h"
#include "platform/data/plain_json.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using nlohmann::json;

bool Same(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::value_t::number_float: {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case json::value_t::array:
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    case json::value_t::object: {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !Same(*it, *jt)) return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<json> taken = engine::ReadPlainJson(text, engine::JsonDocument::kMaxDepth);
    if (!taken) return 0;
    json general;
    try {
        general = json::parse(text);
    } catch (const json::exception&) {
        std::abort(); // taken, yet the general parser refuses it
    }
    if (!Same(*taken, general)) std::abort();
    return 0;
}
