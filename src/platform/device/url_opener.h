#pragma once
// The platform's "open a web address": hands an address to the system browser.
//
// Addresses come from settings. Only "https:", "http:" and "file:" addresses are opened; an
// address without a scheme names a file below the assets dir (the game's own pages ship
// there) and is opened as a "file:" address. Anything else is refused with a log line, so a
// mistyped or hostile setting never starts another program.
//
// Every request is a `url` line in the trace (`url`, then `ok`: false when refused or when
// the system could not open it) and a log line.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Scene;

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address went to the system (headless: when it would have).
    bool Open(std::string_view address);

protected:
    UrlOpener(Scene& scene, std::filesystem::path assetsDir)
        : scene_(scene), assetsDir_(std::move(assetsDir)) {}
    // Opens an address that has passed the checks.
    virtual bool OpenChecked(const std::string& url) = 0;

private:
    Scene& scene_;
    std::filesystem::path assetsDir_;
};

// The checked, absolute form of `address` ("file://" + an absolute path for a file of the
// assets dir), or "" when it is refused.
std::string ResolveAddress(std::string_view address, const std::filesystem::path& assetsDir);

// In a window: the system's browser, through SDL.
std::unique_ptr<UrlOpener> MakeSystemUrlOpener(Scene& scene, std::filesystem::path assetsDir);
// Headless: nothing is opened; the trace and the log say what would have been.
std::unique_ptr<UrlOpener> MakeHeadlessUrlOpener(Scene& scene, std::filesystem::path assetsDir);

} // namespace engine
