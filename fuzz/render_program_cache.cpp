// Fuzzes the kept shader programs' file as the renderer reads it before handing a binary to the
// driver.
//
// Checks, beyond not crashing or overflowing: a file read with no problem holds no more programs
// or bytes than the bounds allow, and writes back to the very same bytes; a file with a problem
// gives no program at all.
#include "platform/render/program_cache.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The driver the corpus files were made for.
    const std::string driver = "Vendor\nRenderer\n4.5\ndesktop";
    std::string problem;
    const engine::ProgramCache cache = engine::ProgramCache::Parse(bytes, driver, problem);
    if (!problem.empty()) {
        Check(cache.Entries().empty());
        return 0;
    }
    Check(cache.Entries().size() <= engine::ProgramCache::kMostEntries);
    for (const engine::ProgramCache::Entry& e : cache.Entries())
        Check(e.bytes.size() <= engine::ProgramCache::kLargestBinary);
    if (!cache.Entries().empty()) {
        const std::vector<std::uint8_t> again = cache.Serialize();
        Check(std::string_view(reinterpret_cast<const char*>(again.data()), again.size()) == bytes);
    }
    return 0;
}
