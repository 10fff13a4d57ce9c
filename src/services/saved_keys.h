#pragma once
// Every key the game saves between launches, with its type. These keys, types and defaults are
// the whole persistent format: there is no save file besides them.
//
// Each key is always used with the type given here. The default each reader passes is written
// beside its key; it stays at the read site (`store.Get(keys::CurrentLevel, 1)`), the comment
// only lets callers see it. Flags are ints: 1 is set, 0 or absent is not set. No key is ever
// deleted on its own; only the store's delete-all removes keys.
#include "platform/store/typed_key.h"

namespace game::keys {

// Progress and scores, written by the run state's end-of-run save, read at its start-up load.
inline constexpr engine::IntKey RoundsPlayed{"RoundsPlayed"};           // default 0
inline constexpr engine::IntKey CurrentLevel{"CurrentLevel"};           // default 1
inline constexpr engine::IntKey MaxLevelReached{"MaxLevelReached"};     // default 1
inline constexpr engine::IntKey AdCounter{"AdCounter"};                 // default 0
inline constexpr engine::IntKey GemCount{"GemCount"};                   // default 0
inline constexpr engine::IntKey SavedScore{"SavedScore"};               // default 0
inline constexpr engine::IntKey BestScore{"BestScore"};                 // default 0
inline constexpr engine::IntKey BestScore_Endless{"BestScore_Endless"}; // default 0
// Cycles 1, 2, 3, 1, ...: written once per launch by the run state's first run step.
inline constexpr engine::IntKey OpenedGameCounter{"OpenedGameCounter"}; // default 0

// Settings and consent, written by the menus and the consent screen.
inline constexpr engine::IntKey TapticEnabled{"TapticEnabled"}; // default 0
// The sound and music switches of the settings column: 1 on, 0 off.
inline constexpr engine::IntKey SoundEnabled{"SoundEnabled"}; // default 1
inline constexpr engine::IntKey MusicEnabled{"MusicEnabled"}; // default 1
inline constexpr engine::IntKey GDPR{"GDPR"};                 // default 0
// NOTE: readers test this one for any non-zero value, not for equality with 1.
inline constexpr engine::IntKey DidShowGDPR{"DidShowGDPR"}; // default 0

// Once-only markers and counters of the engagement services' analytics.
inline constexpr engine::IntKey NotificationsEnabledEventSent{
    "NotificationsEnabledEventSent"}; // default 0
// Network time in whole milliseconds since 1900-01-01 00:00 UTC; written while it is still 0.
inline constexpr engine::LongKey FirstPlayTime{"FirstPlayTime"};                    // default 0
inline constexpr engine::IntKey DidSendD1RetentionEvent{"DidSendD1RetentionEvent"}; // default 0
inline constexpr engine::IntKey DidSendD3RetentionEvent{"DidSendD3RetentionEvent"}; // default 0
inline constexpr engine::IntKey DidSendD7RetentionEvent{"DidSendD7RetentionEvent"}; // default 0
// Accumulated real seconds of play over all launches.
inline constexpr engine::FloatKey TotalPlayTime{"TotalPlayTime"};               // default 0
inline constexpr engine::IntKey DidSend5MinPlayTime{"DidSend5MinPlayTime"};     // default 0
inline constexpr engine::IntKey DidSend30MinPlayTime{"DidSend30MinPlayTime"};   // default 0
inline constexpr engine::IntKey DidSend60MinPlayTime{"DidSend60MinPlayTime"};   // default 0
inline constexpr engine::IntKey DidSend180MinPlayTime{"DidSend180MinPlayTime"}; // default 0

// Ball shop: the state of each ball by item index (0 locked, 1 unlocked, 2 equipped, 3 unlocked
// and never equipped since), always written whole; it keeps the length first written (100).
inline constexpr engine::IntArrayKey ItemStatus{"ItemStatus"}; // default: 100 elements, each 0

} // namespace game::keys
