/*
 * Decides what should be heard and passes it to the attached device, or to the silent one. The
 * wanted loop is remembered apart from the music switch, so it survives switching music off and
 * attaching a device late.
 */
#include "platform/audio/audio.h"

#include "platform/core/scene.h"
#include "platform/core/trace.h"

namespace engine {

Audio& Audio::Of(Scene& scene) {
    Audio& audio = scene.Service<Audio>();
    audio.scene_ = &scene;
    return audio;
}

void Audio::Attach(AudioDevice* device) {
    device_ = device;
    // Goes to the device directly, not through StartMusic, so a loop already traced when it was
    // asked for is not traced twice.
    if (device_ && musicEnabled_ && !music_.empty()) device_->PlayMusic(music_, kMusicFadeSeconds);
}

void Audio::Play(std::string_view name) {
    if (!soundEnabled_) return;
    if (scene_ && scene_->trace()) scene_->trace()->Event("sound", {{"name", name}});
    Device().PlaySound(name);
}

void Audio::Music(std::string_view name) {
    if (music_ == name) return;
    music_ = std::string(name);
    if (musicEnabled_) StartMusic();
}

void Audio::SetMusicEnabled(bool enabled) {
    if (enabled == musicEnabled_) return;
    musicEnabled_ = enabled;
    if (music_.empty()) return; // no loop asked for yet: nothing to stop or start
    if (!enabled) {
        if (scene_ && scene_->trace()) scene_->trace()->Event("music", {{"what", "stop"}});
        // music_ is kept, so switching on again restarts the same loop.
        Device().StopMusic(kMusicFadeSeconds / 2);
    } else {
        StartMusic();
    }
}

void Audio::StartMusic() {
    if (scene_ && scene_->trace())
        scene_->trace()->Event("music", {{"what", "play"}, {"name", music_}});
    Device().PlayMusic(music_, kMusicFadeSeconds);
}

} // namespace engine
