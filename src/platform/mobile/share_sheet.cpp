#include "platform/mobile/share_sheet.h"

namespace engine {

bool HandToShareSheet(const std::vector<std::uint8_t>&, const ShareContent&) {
    return false; // a desktop has no share sheet of its own
}

bool HasShareSheet() {
    return false;
}

} // namespace engine
