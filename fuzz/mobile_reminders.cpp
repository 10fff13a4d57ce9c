// Fuzzes the pending-reminders file as `game --reminders` and the desktop scheduler read it.
//
// Checks, beyond not crashing or overflowing: a file that reads writes back to text that reads
// to the same reminders, and every reminder's next firing lies at or after the time asked about
// and less than a day after it (or, for a one-off already past, there is none).
#include "platform/mobile/reminder_file.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Same(const engine::PendingReminder& a, const engine::PendingReminder& b) {
    return a.content.title == b.content.title && a.content.subtitle == b.content.subtitle &&
           a.content.body == b.content.body && a.content.categoryId == b.content.categoryId &&
           a.fireAtMs == b.fireAtMs && a.repeat == b.repeat;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::PendingReminder> read;
    try {
        read = engine::ReadReminders(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::vector<engine::PendingReminder> again =
        engine::ReadReminders(engine::WriteReminders(read));
    Check(again.size() == read.size());
    constexpr int64_t kNow = 1'798'200'000'000, kDay = 86'400'000;
    for (size_t i = 0; i < read.size(); ++i) {
        Check(Same(read[i], again[i]));
        std::optional<int64_t> next = read[i].NextFire(kNow);
        if (!next) {
            Check(read[i].repeat == engine::Repeat::None && read[i].fireAtMs < kNow);
            continue;
        }
        Check(*next >= kNow);
        Check(read[i].fireAtMs > kNow || *next - kNow < kDay);
    }
    return 0;
}
