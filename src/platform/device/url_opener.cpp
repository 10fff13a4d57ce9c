/*
 * Turns an address from the game into a checked URL and passes it to the backend. Open calls
 * ResolveAddress first, and an empty result means refusal, so OpenChecked receives just addresses
 * that came through the checks. Both outcomes are logged and, when the scene has a trace, recorded
 * there. The headless backend accepts every checked URL without opening it.
 */
#include "platform/device/url_opener.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <cctype>

namespace engine {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Looks at the characters before the first colon: "mailto:x" has a scheme, while "a/b:c" has none
// because of the slash.
bool HasScheme(std::string_view address) {
    size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        auto c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool Printable(std::string_view address) {
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        // Compared as unsigned, so UTF-8 bytes from 0x80 up pass instead of counting as negative.
        if (u < 0x21 || u == 0x7f) return false; // no spaces, controls or line breaks
    }
    return !address.empty();
}

class HeadlessUrlOpener final : public UrlOpener {
public:
    HeadlessUrlOpener(Scene& scene, std::filesystem::path assetsDir)
        : UrlOpener(scene, std::move(assetsDir)) {}
    bool OpenChecked(const std::string&) override { return true; }
};

} // namespace

std::string ResolveAddress(std::string_view address, const std::filesystem::path& assetsDir) {
    if (!Printable(address)) return "";
    if (StartsWith(address, "https://") || StartsWith(address, "http://") ||
        StartsWith(address, "file://"))
        return std::string(address);
    // Comes after the accepted prefixes, so what is refused here includes "http:x", which lacks
    // the slashes.
    if (HasScheme(address)) return "";
    std::filesystem::path relative(address);
    if (relative.is_absolute()) return "";
    for (const auto& part : relative) {
        // Compares whole path parts: "a/../b" is refused, "a..b" is not.
        if (part == "..") return ""; // stays inside the assets dir
    }
    std::filesystem::path file = std::filesystem::absolute(assetsDir / relative).lexically_normal();
    return "file://" + file.string();
}

bool UrlOpener::Open(std::string_view address) {
    std::string url = ResolveAddress(address, assetsDir_);
    bool ok = false;
    if (url.empty()) {
        log::Line("open address: refused \"" + std::string(address) +
                  "\" (only https:, http:, file: or a file of the assets dir)");
    } else {
        log::Line("open address: " + url);
        ok = OpenChecked(url);
    }
    if (TraceSink* trace = scene_.trace())
        trace->Event("url", {{"url", url.empty() ? address : std::string_view(url)}, {"ok", ok}});
    return ok;
}

std::unique_ptr<UrlOpener> MakeHeadlessUrlOpener(Scene& scene, std::filesystem::path assetsDir) {
    return std::make_unique<HeadlessUrlOpener>(scene, std::move(assetsDir));
}

} // namespace engine
