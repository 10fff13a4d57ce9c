// The saved-state key catalogue, the player's whole persistent format: every key with its type
// and its default, held against the key names and types the code reads and writes through, and
// a launch that finds every key at its default stored plays exactly as one that finds nothing.
#include "platform/core/log.h"
#include "run/run_setup.h"
#include "services/saved_keys.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace game {
namespace {

using engine::StoredValue;
using AnyKey = std::variant<engine::IntKey, engine::LongKey, engine::FloatKey, engine::IntArrayKey>;

struct Entry {
    const char* name; // as the catalogue spells it
    AnyKey code;      // the key the code uses
    StoredValue byDefault;
};

const std::vector<int32_t> kNoBalls(100, 0);

const Entry kCatalogue[] = {
    {"RoundsPlayed", keys::RoundsPlayed, int32_t{0}},
    {"CurrentLevel", keys::CurrentLevel, int32_t{1}},
    {"MaxLevelReached", keys::MaxLevelReached, int32_t{1}},
    {"AdCounter", keys::AdCounter, int32_t{0}},
    {"GemCount", keys::GemCount, int32_t{0}},
    {"SavedScore", keys::SavedScore, int32_t{0}},
    {"BestScore", keys::BestScore, int32_t{0}},
    {"BestScore_Endless", keys::BestScore_Endless, int32_t{0}},
    {"OpenedGameCounter", keys::OpenedGameCounter, int32_t{0}},
    {"TapticEnabled", keys::TapticEnabled, int32_t{0}},
    {"GDPR", keys::GDPR, int32_t{0}},
    {"DidShowGDPR", keys::DidShowGDPR, int32_t{0}},
    {"NotificationsEnabledEventSent", keys::NotificationsEnabledEventSent, int32_t{0}},
    {"FirstPlayTime", keys::FirstPlayTime, int64_t{0}},
    {"DidSendD1RetentionEvent", keys::DidSendD1RetentionEvent, int32_t{0}},
    {"DidSendD3RetentionEvent", keys::DidSendD3RetentionEvent, int32_t{0}},
    {"DidSendD7RetentionEvent", keys::DidSendD7RetentionEvent, int32_t{0}},
    {"TotalPlayTime", keys::TotalPlayTime, 0.0f},
    {"DidSend5MinPlayTime", keys::DidSend5MinPlayTime, int32_t{0}},
    {"DidSend30MinPlayTime", keys::DidSend30MinPlayTime, int32_t{0}},
    {"DidSend60MinPlayTime", keys::DidSend60MinPlayTime, int32_t{0}},
    {"DidSend180MinPlayTime", keys::DidSend180MinPlayTime, int32_t{0}},
    {"ItemStatus", keys::ItemStatus, kNoBalls},
};

// The value type a key carries.
template <typename V>
V ValueOf(engine::TypedKey<V>);

std::string_view NameOf(const AnyKey& key) {
    return std::visit([](const auto& k) { return k.name; }, key);
}

TEST(SavedKeys, TheCodeUsesEveryKeyOfTheCatalogueByItsNameAndType) {
    for (const Entry& e : kCatalogue) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(NameOf(e.code), e.name);
        EXPECT_EQ(e.code.index(), e.byDefault.index()) << "the key's type";
    }
}

std::string Text(const StoredValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                std::string out = "[";
                for (int32_t x : v)
                    out += std::to_string(x) + ",";
                return out + "]";
            } else {
                return std::to_string(v);
            }
        },
        value);
}

// What a launch does: every write in order, then what the menus show, after a minute of the bot
// playing round after round by tapping the screens.
std::vector<std::string> Launch(std::unique_ptr<engine::Store> store) {
    engine::log::SetEchoToStderr(false);
    test::GameSceneOptions options;
    options.store = std::move(store);
    test::GameScene s(std::move(options));
    std::vector<std::string> seen;
    s.store().SetWriteListener([&seen](std::string_view key, const StoredValue& value) {
        seen.push_back(std::string(key) + "=" + Text(value));
    });
    s.Load();
    RunOptions run;
    run.autoplay = true;
    run.autoplayMiss = 0.05;
    EXPECT_EQ(ConfigureRun(s.scene, run), "");
    s.Seconds(60);
    for (const Entry& e : kCatalogue) {
        // An absent key reads as the catalogue's default.
        std::string value = std::visit(
            [&](const auto& key) {
                using K = std::decay_t<decltype(key)>;
                if constexpr (std::is_same_v<K, engine::IntArrayKey>) {
                    return Text(s.store().Get(key, 0, 100));
                } else {
                    using V = decltype(ValueOf(key));
                    return Text(s.store().Get(key, std::get<V>(e.byDefault)));
                }
            },
            e.code);
        seen.push_back(std::string("end ") + e.name + "=" + value);
    }
    return seen;
}

// Every reader's default is the catalogue's: with each key stored at its default, the launch
// writes the same values in the same order and ends with the same saved state as a fresh one.
TEST(SavedKeys, EveryKeyStoredAtItsDefaultPlaysAsAFreshInstall) {
    std::vector<std::string> fresh = Launch(nullptr);
    std::unique_ptr<engine::Store> defaults = engine::Store::InMemory();
    for (const Entry& e : kCatalogue) {
        std::visit(
            [&](const auto& key) {
                using K = std::decay_t<decltype(key)>;
                if constexpr (std::is_same_v<K, engine::IntArrayKey>) {
                    defaults->Set(key, std::get<std::vector<int32_t>>(e.byDefault));
                } else {
                    using V = std::decay_t<decltype(ValueOf(key))>;
                    defaults->Set(key, std::get<V>(e.byDefault));
                }
            },
            e.code);
    }
    EXPECT_EQ(Launch(std::move(defaults)), fresh);
    EXPECT_GT(fresh.size(), std::size(kCatalogue) + 10) << "the launch played and saved";
}

} // namespace
} // namespace game
