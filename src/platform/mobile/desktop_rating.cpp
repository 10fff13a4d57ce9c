/*
 * Decides whether a review request may open the rating card by comparing the wall clock with the
 * time of the last showing. That time is read at construction, set when a card is shown and then
 * written by the disk worker. The player's answer comes later through a callback and has no effect
 * on the next decision.
 */
#include "platform/mobile/desktop_rating.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/mobile/leaderboard_screen.h"
#include "platform/mobile/rating_card.h"
#include "platform/mobile/read_whole_file.h"

#include <nlohmann/json.hpp>

namespace engine {

DesktopRating::DesktopRating(Scene& scene, const DesktopServicesConfig& config,
                             std::shared_ptr<DiskWorker> worker)
    : scene_(scene), writes_(!config.dataDir.empty() && !config.writesNothing),
      coolingOffMs_(config.ratingCoolingOffDays * 24 * 60 * 60 * 1000), clock_(config.wallClock),
      worker_(std::move(worker)) {
    if (config.dataDir.empty()) return;
    file_ = config.dataDir / kRatingFile;
    std::string error;
    std::optional<std::string> text = ReadWholeFile(file_, error);
    if (!text) {
        if (!error.empty()) log::Line("rating: " + error);
        return;
    }
    // The last argument turns exceptions off: broken text gives a value that is no object, so it
    // lands in the else branch and no time is set.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("last_shown_ms") &&
        doc["last_shown_ms"].is_number_integer())
        lastShownMs_ = doc["last_shown_ms"].get<int64_t>();
    else
        log::Line("rating: " + file_.string() + " is broken; the card may show again");
}

void DesktopRating::RequestReview() {
    int64_t now = clock_();
    // At 122 days the period is 10,540,800,000 ms. With no stored time nothing holds the card
    // back.
    if (lastShownMs_ && static_cast<double>(now - *lastShownMs_) < coolingOffMs_) {
        log::Line("rating: not shown, the card was shown on " + DateText(*lastShownMs_) +
                  " (cooling-off period " +
                  std::to_string(static_cast<int64_t>(coolingOffMs_ / 86'400'000)) + " days)");
        return;
    }
    // The card is looked up before the time is stored, so a scene without one does not use up the
    // period.
    RatingCard* card = scene_.Service<MobileViews>().ratingCard;
    if (!card) {
        log::Line("rating: the scene has no rating card");
        return;
    }
    lastShownMs_ = now;
    Keep();
    log::Line("rating: card shown");
    card->Show([scene = &scene_](int stars) {
        log::Line(stars > 0 ? "rating: " + std::to_string(stars) + " of 5 stars"
                            : std::string("rating: closed without a rating"));
        if (TraceSink* trace = scene->trace())
            trace->Event("service", {{"what", "rating_answer"}, {"stars", int64_t{stars}}});
    });
}

void DesktopRating::Keep() {
    if (!writes_) return;
    // Reads the optional without a check, so the time must be set before Keep is called.
    std::string text = nlohmann::json{{"last_shown_ms", *lastShownMs_}}.dump() + "\n";
    worker_->Queue([file = file_, text = std::move(text), answers = &scene_.answers()] {
        std::string error;
        if (!ReplaceFile(file, text, error))
            answers->Post([error] { log::Line("rating: " + error); });
    });
}

} // namespace engine
