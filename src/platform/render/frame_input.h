#pragma once
// What the player and the system did since the previous frame, as plain data.
#include <array>
#include <cstddef>

#include "platform/core/input.h"
#include "platform/core/math.h"

namespace engine {

struct FrameInput {
    // The primary pointer (left mouse button, or the first finger when no other finger is
    // down) went down this frame, at pointerDownPosition. Positions are in drawable pixels with
    // the origin at the top-left corner.
    bool pointerWentDown = false;
    Vec2 pointerDownPosition;
    // Where the primary pointer is (or was last seen), and whether it is held down now.
    Vec2 pointerPosition;
    bool pointerHeld = false;

    std::array<bool, static_cast<std::size_t>(Key::Count)> keysWentDown{};

    bool focusGained = false;
    bool focusLost = false;
    // Whether the game is in front at the end of these events: false while the window is
    // minimised, hidden or out of focus (or the app is in the background), and in a batch that
    // went away and came back.
    bool inFront = true;
    bool quitRequested = false; // the window was closed (or the system asked the app to quit)
    bool resized = false;       // the drawable size changed this frame

    bool KeyWentDown(Key key) const { return keysWentDown[static_cast<std::size_t>(key)]; }
};

} // namespace engine
