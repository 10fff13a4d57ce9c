#include "platform/mobile/desktop_share.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/mobile/read_whole_file.h"

#include <sys/stat.h>

namespace engine {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

DesktopShare::DesktopShare(Scene& scene, const DesktopServicesConfig& config,
                           std::shared_ptr<DiskWorker> worker)
    : scene_(scene), writes_(!config.dataDir.empty() && !config.writesNothing),
      worker_(std::move(worker)) {
    if (!config.dataDir.empty()) folder_ = config.dataDir / kSharesFolder;
}

std::optional<Image> DesktopShare::CaptureScreen() {
    const DesktopScreen& screen = scene_.Service<DesktopScreen>();
    if (!screen.capture) return std::nullopt;
    return screen.capture();
}

namespace {

// Runs on the worker: the folder, the text, then the picture (or the removal of an old one).
std::string WriteShare(const std::filesystem::path& folder, const std::string& name,
                       const std::string& text, const std::optional<Image>& picture) {
    std::error_code made;
    if (std::filesystem::create_directories(folder, made)) chmod(folder.c_str(), 0700);
    std::string error;
    if (!ReplaceFile(folder / (name + ".txt"), text, error)) return error;
    std::filesystem::path png = folder / (name + ".png");
    if (!picture) {
        std::error_code gone;
        std::filesystem::remove(png, gone);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    if (!picture->EncodePng(bytes)) return "cannot encode the picture of " + png.string();
    if (!WriteWholeFile(png, bytes, error)) return error;
    return {};
}

} // namespace

void DesktopShare::Share(const Image* picture, const ShareContent& content) {
    log::Line("share: " + content.message);
    if (const auto& clipboard = scene_.Service<DesktopScreen>().setClipboard) {
        clipboard(content.message);
        log::Line("share: the message is on the clipboard");
    }
    if (!IsPlainFileName(content.fileName)) {
        log::Line("share: \"" + content.fileName + "\" is not a plain file name; nothing written");
        return;
    }
    if (!writes_) return;
    std::optional<Image> copy;
    if (picture && picture->Width() > 0 && picture->Height() > 0) copy = *picture;
    std::string text = content.message + "\n";
    if (!content.subject.empty()) text = content.subject + "\n\n" + text;
    worker_->Queue([folder = folder_, name = content.fileName, text = std::move(text),
                    copy = std::move(copy), answers = &scene_.answers()] {
        std::string error = WriteShare(folder, name, text, copy);
        std::string where = (folder / name).string();
        answers->Post([error, where, picture = copy.has_value()] {
            if (!error.empty())
                log::Line("share: " + error);
            else
                log::Line("share: wrote " + where + (picture ? ".png and " : ".txt (no picture)") +
                          (picture ? where + ".txt" : ""));
        });
    });
}

} // namespace engine
