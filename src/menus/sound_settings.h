#pragma once
// The player's two sound switches (sound effects, music) and the choice of music loop.
//
// The switches are saved ("SoundEnabled", "MusicEnabled", 1 on by default) and applied to the
// scene's audio in the creation step, before anything can play; each switch shows its state
// through two variant objects (off, on). Between rounds the menus' loop plays, during a round the
// run's loop: the change follows the run controller's `gameOver` flag, so no other behaviour
// needs to know about music.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

#include <string>
#include <vector>

namespace game {

class SoundSettings final : public engine::Behaviour {
public:
    SoundSettings();

    // Scene: the switches' looks, [off, on] each (either list may be empty).
    std::vector<engine::Handle> soundSprites;
    std::vector<engine::Handle> musicSprites;
    // Scene: the loops (file names under the assets' audio folder).
    std::string menuMusic = "music_menu";
    std::string runMusic = "music_run";

    bool soundEnabled = true;
    bool musicEnabled = true;

    void Created() override;
    void FrameStep() override;

    void ToggleSound();
    void ToggleMusic();

private:
    void ShowSwitches();
};

} // namespace game
