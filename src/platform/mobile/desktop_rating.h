#pragma once
// The store-rating request on the desktop: the scene's rating card, shown as a phone's rating
// dialog is, at most once within the cooling-off period (a setting). When it was last shown is
// kept in `rating.json` in the data dir; the answer is logged and traced.
#include "platform/mobile/desktop_services.h"
#include "platform/mobile/disk_worker.h"

#include "platform/data/data_dir_files.h"

#include <memory>
#include <optional>

namespace engine {

inline constexpr std::string_view kRatingFile = data_dir_files::kRating;

class DesktopRating final : public StoreRating {
public:
    DesktopRating(Scene& scene, const DesktopServicesConfig& config,
                  std::shared_ptr<DiskWorker> worker);

    void RequestReview() override;

    std::optional<int64_t> LastShownMs() const { return lastShownMs_; }

private:
    void Keep();

    Scene& scene_;
    std::filesystem::path file_;
    bool writes_;
    double coolingOffMs_;
    WallClock clock_;
    std::shared_ptr<DiskWorker> worker_;
    std::optional<int64_t> lastShownMs_;
};

} // namespace engine
