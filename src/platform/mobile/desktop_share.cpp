/*
 * Captures the drawn frame and shares a picture with its message. The log and clipboard are served
 * at once on the calling thread; encoding and file writes follow in one worker job that carries
 * its own copies. The job posts its outcome to the scene's answers, where it is logged and the
 * picture goes on to a share sheet.
 */
#include "platform/mobile/desktop_share.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/mobile/read_whole_file.h"
#include "platform/mobile/share_sheet.h"

#include <sys/stat.h>

namespace engine {

// A slash and a leading dot are both refused, so the name can only mean an entry directly inside
// the folder: "score_1" passes, "../x" does not. The 64 characters do not include the extension
// added later.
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
    // Headless the function is empty, and calling an empty std::function throws.
    if (!screen.capture) return std::nullopt;
    return screen.capture();
}

namespace {

// Runs on the worker: the folder, the text, then the picture (or the removal of an old one).
std::string WriteShare(const std::filesystem::path& folder, const std::string& name,
                       const std::string& text, const std::vector<std::uint8_t>* png) {
    std::error_code made;
    // True only when the folder was newly made, so an existing one keeps its permissions. A
    // failure is not reported here.
    if (std::filesystem::create_directories(folder, made)) chmod(folder.c_str(), 0700);
    std::string error;
    if (!ReplaceFile(folder / (name + ".txt"), text, error)) return error;
    std::filesystem::path file = folder / (name + ".png");
    if (!png) {
        std::error_code gone;
        // The error_code form keeps a failed removal from throwing; the result is ignored.
        std::filesystem::remove(file, gone);
        return {};
    }
    if (!WriteWholeFile(file, *png, error)) return error;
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
    // The job may run after the caller's picture is gone, so it gets a copy. A picture with no
    // width or height counts as none.
    std::optional<Image> copy;
    if (picture && picture->Width() > 0 && picture->Height() > 0) copy = *picture;
    // With nothing to write and no share sheet to hand a picture to, the worker has no job.
    if (!writes_ && !(copy && HasShareSheet())) return;
    std::string text = content.message + "\n";
    // Subject "A" with message "B" gives "A", an empty line, then "B".
    if (!content.subject.empty()) text = content.subject + "\n\n" + text;
    worker_->Queue([folder = folder_, writes = writes_, content, text = std::move(text),
                    copy = std::move(copy), answers = &scene_.answers()] {
        std::vector<std::uint8_t> png;
        std::string error;
        std::string where = (folder / content.fileName).string();
        // An encoding error also skips the writes below, so an earlier share of the same name
        // keeps both its files.
        if (copy && !copy->EncodePng(png)) error = "cannot encode the picture of " + where + ".png";
        if (writes && error.empty())
            error = WriteShare(folder, content.fileName, text, copy ? &png : nullptr);
        // A failed write does not hold back the share sheet: the picture is already encoded and is
        // still handed over.
        answers->Post([error, where, writes, content, png = std::move(png)] {
            if (!error.empty())
                log::Line("share: " + error);
            else if (writes)
                log::Line("share: wrote " + where +
                          (png.empty() ? ".txt (no picture)" : ".png and " + where + ".txt"));
            // Where the system has a share sheet of its own (a browser), it gets the picture too.
            if (!png.empty()) HandToShareSheet(png, content);
        });
    });
}

} // namespace engine
