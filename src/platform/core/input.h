#pragma once
// Input for one frame: did the primary pointer (mouse button or touch) go down, where is it, which
// keys went down.
//
// Whoever drives the frame (window backend, input script, autoplay bot) feeds events between
// frames; the frame's input phase latches them, so every behaviour of that frame sees the same
// answer and the next frame starts clean. Screen positions are in pixels, origin top-left.
#include "platform/core/math.h"

#include <cstdint>

namespace engine {

// The keys the game reacts to. `Back` is the phone's back button.
enum class Key : uint8_t {
    RightArrow,
    LeftArrow,
    UpArrow,
    DownArrow,
    Space,
    Enter,
    Escape,
    Back,
    Count
};

class Input {
public:
    bool PointerWentDown() const { return current_.pointerDown; }
    Vec2 PointerPosition() const { return current_.pointer; }
    bool KeyWentDown(Key key) const { return current_.keys & Bit(key); }

    void FeedPointerDown(Vec2 screen) {
        pending_.pointerDown = true;
        pending_.pointer = screen;
    }
    void FeedPointerPosition(Vec2 screen) { pending_.pointer = screen; }
    void FeedKeyDown(Key key) { pending_.keys |= Bit(key); }

    // Takes this frame's pointer press and keys away from everyone after the caller: a device
    // service's screen over the game (an open ad) takes the taps meant for it. The pointer's
    // position stays.
    void Consume() {
        current_.pointerDown = false;
        current_.keys = 0;
    }

    // The frame's input phase: what was fed becomes this frame's input.
    void Latch() {
        current_ = pending_;
        pending_.pointerDown = false;
        pending_.keys = 0;
    }

private:
    static uint32_t Bit(Key key) { return 1u << static_cast<uint32_t>(key); }
    struct State {
        bool pointerDown = false;
        Vec2 pointer;
        uint32_t keys = 0;
    };
    State pending_;
    State current_;
};

} // namespace engine
