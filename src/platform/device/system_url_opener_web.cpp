// In the browser: a new tab. The assets' own pages (a privacy notice) are served beside the page
// under "assets/" (tools/web copies them there), so a file of the assets dir opens as that
// address relative to the page; any other file of this machine does not exist for a browser.
#include "platform/core/log.h"
#include "platform/device/url_opener.h"

#include <emscripten.h>

namespace engine {
namespace {

// True when the browser opened the tab (false: a pop-up blocker refused it). The new tab gets
// no handle back to the game's page.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    var tab = window.open(UTF8ToString(url), '_blank');
    if (!tab) return 0;
    try {
        tab.opener = null;
    } catch (e) {
    }
    return 1;
});
// clang-format on

class BrowserUrlOpener final : public UrlOpener {
public:
    BrowserUrlOpener(Scene& scene, std::filesystem::path assetsDir)
        : UrlOpener(scene, assetsDir),
          assetsPrefix_("file://" +
                        (std::filesystem::absolute(assetsDir) / "").lexically_normal().string()) {}

    bool OpenChecked(const std::string& url) override {
        std::string address = url;
        if (address.rfind("file://", 0) == 0) {
            if (address.rfind(assetsPrefix_, 0) != 0) {
                log::Line("open address: a browser cannot open " + url + " (not a page file)");
                return false;
            }
            address = "assets/" + address.substr(assetsPrefix_.size());
        }
        if (OpenInNewTab(address.c_str()) != 0) return true;
        log::Line("open address: the browser refused a new tab for " + address);
        return false;
    }

private:
    std::string assetsPrefix_;
};

} // namespace

std::unique_ptr<UrlOpener> MakeSystemUrlOpener(Scene& scene, std::filesystem::path assetsDir) {
    return std::make_unique<BrowserUrlOpener>(scene, std::move(assetsDir));
}

} // namespace engine
