#pragma once
// The share sheet on the desktop: the picture as `shares/<file name>.png` in the data dir beside
// `shares/<file name>.txt` holding the message (and the subject, when there is one), and the
// message on the clipboard where there is a window. Headless there is no picture: the message
// alone is logged and written, and no image file is left that belongs to an earlier share.
//
// The PNG is encoded and both files are written on the disk worker, each replaced whole, so a
// share never makes a frame wait and never leaves an empty or broken file.
#include "platform/mobile/desktop_services.h"
#include "platform/mobile/disk_worker.h"

#include "platform/data/data_dir_files.h"

#include <memory>

namespace engine {

inline constexpr std::string_view kSharesFolder = data_dir_files::kShares;

class DesktopShare final : public ScreenShare {
public:
    DesktopShare(Scene& scene, const DesktopServicesConfig& config,
                 std::shared_ptr<DiskWorker> worker);

    std::optional<Image> CaptureScreen() override;
    void Share(const Image* picture, const ShareContent& content) override;

private:
    Scene& scene_;
    std::filesystem::path folder_;
    bool writes_;
    std::shared_ptr<DiskWorker> worker_;
};

// A share's file name must be a plain name: letters, digits, '_', '-' and '.', not starting
// with '.', at most 64 characters.
bool IsPlainFileName(std::string_view name);

} // namespace engine
