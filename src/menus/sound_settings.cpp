/*
 * Holds the two sound switches and keeps saved state, audio and the visible sprites in step:
 * Created reads the saved values and applies them, each toggle flips its flag and then saves,
 * applies and shows it, and FrameStep picks the music loop.
 */
#include "menus/sound_settings.h"

#include "platform/audio/audio.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "services/scene_access.h"

namespace game {
namespace {

// Index 1 is the "on" look. With `on` true, entry 0 gets false and entry 1 gets true; with `on`
// false it is the reverse. An empty list does nothing.
void ShowVariant(const std::vector<engine::Handle>& sprites, bool on) {
    for (size_t i = 0; i < sprites.size(); ++i)
        SetObjectActive(sprites[i], (i == 1) == on);
}

} // namespace

SoundSettings::SoundSettings() {
    Expose("ToggleSound", [this] { ToggleSound(); });
    Expose("ToggleMusic", [this] { ToggleMusic(); });
}

void SoundSettings::Created() {
    engine::Store& store = SavedState(scene());
    soundEnabled = store.Get(keys::SoundEnabled, 1) != 0;
    musicEnabled = store.Get(keys::MusicEnabled, 1) != 0;
    engine::Audio& audio = engine::Audio::Of(scene());
    audio.SetSoundEnabled(soundEnabled);
    audio.SetMusicEnabled(musicEnabled);
    ShowSwitches();
}

void SoundSettings::FrameStep() {
    const GameController* gc = GameController::gameCInstance;
    // Without a controller this counts as between rounds, so the menus' loop is chosen.
    bool inRound = gc && !gc->gameOver;
    engine::Audio::Of(scene()).Music(inRound ? runMusic : menuMusic);
}

void SoundSettings::ToggleSound() {
    soundEnabled = !soundEnabled;
    SavedState(scene()).Set(keys::SoundEnabled, soundEnabled ? 1 : 0);
    engine::Audio::Of(scene()).SetSoundEnabled(soundEnabled);
    ShowSwitches();
}

void SoundSettings::ToggleMusic() {
    musicEnabled = !musicEnabled;
    SavedState(scene()).Set(keys::MusicEnabled, musicEnabled ? 1 : 0);
    engine::Audio::Of(scene()).SetMusicEnabled(musicEnabled);
    ShowSwitches();
}

void SoundSettings::ShowSwitches() {
    ShowVariant(soundSprites, soundEnabled);
    ShowVariant(musicSprites, musicEnabled);
}

} // namespace game
