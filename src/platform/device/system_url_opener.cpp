// The system's browser, through SDL.
#include "platform/core/log.h"
#include "platform/device/url_opener.h"

#include <SDL.h>

namespace engine {
namespace {

class SystemUrlOpener final : public UrlOpener {
public:
    SystemUrlOpener(Scene& scene, std::filesystem::path assetsDir)
        : UrlOpener(scene, std::move(assetsDir)) {}
    bool OpenChecked(const std::string& url) override {
        // SDL_OpenURL returns 0 once the request is handed over, so true says nothing about
        // whether the page loaded.
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        // SDL_GetError holds the message of the latest SDL failure on this thread, so it is read
        // before any other SDL call.
        log::Line("open address: the system could not open " + url + ": " + SDL_GetError());
        return false;
    }
};

} // namespace

std::unique_ptr<UrlOpener> MakeSystemUrlOpener(Scene& scene, std::filesystem::path assetsDir) {
    return std::make_unique<SystemUrlOpener>(scene, std::move(assetsDir));
}

} // namespace engine
