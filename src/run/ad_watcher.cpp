/*
 * Follows one full-screen test ad at a time, deciding as it opens whether to tap it closed. Watch
 * has to run while no ad is up as well, since only then is open_ cleared and the next ad given its
 * own decision.
 */
#include "run/ad_watcher.h"

#include "platform/ads/ad_setup.h"
#include "platform/data/settings.h"
#include "run/bot_tap.h"

namespace game {

namespace {
constexpr uint64_t kStreamSalt = 0xc105ea7ea71eULL;
constexpr double kWatchBeforeClosing = 1; // real seconds
} // namespace

AdWatcher::AdWatcher(uint64_t seed) : random_(seed ^ kStreamSalt) {}

bool AdWatcher::Watch(engine::Scene& scene) {
    const engine::TestAdScreen* ad = engine::TestAdScreenOf(scene);
    if (!ad || !ad->open) {
        open_ = false;
        return false;
    }
    if (!open_) { // a new ad: decide once
        open_ = true;
        watched_ = 0;
        double chance = scene.Service<engine::Settings>().GetNumber("ads_test_bot_close_early", 0);
        // The draw comes last, so other kinds of ad, or a chance of 0, use up no random number.
        closeEarly_ =
            ad->kind == engine::AdKind::Rewarded && chance > 0 && random_.Value() < chance;
    }
    watched_ += scene.time().UnscaledDeltaTime();
    if (closeEarly_ && ad->closeShown && watched_ >= kWatchBeforeClosing) {
        BotTap(scene, ad->closePoint);
        closeEarly_ = false;
        ++closedEarly_;
    }
    return true;
}

} // namespace game
