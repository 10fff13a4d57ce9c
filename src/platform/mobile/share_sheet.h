#pragma once
// The system's own share sheet, where the platform has one beside the share's files: in a
// browser, the page's share sheet (navigator.share with the picture as a file) where the browser
// offers one, else a download of the picture. A desktop has none: its share is the files in the
// data dir and the message on the clipboard (DesktopShare).
#include "platform/mobile/mobile_services.h"

#include <cstdint>
#include <vector>

namespace engine {

// True where the platform has a sheet of its own (a browser).
bool HasShareSheet();
// Hands the PNG `picture` and the message to the system's sheet. False where there is none.
// Main thread only.
bool HandToShareSheet(const std::vector<std::uint8_t>& picture, const ShareContent& content);

} // namespace engine
