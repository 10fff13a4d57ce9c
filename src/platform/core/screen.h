#pragma once
// The screen the game draws on: its size in pixels and its density.
//
// The window backend keeps it in step with the drawable size; the headless backend sets a
// virtual screen from the command line. A height of 0 means "no screen yet": code that fits
// cameras to the screen skips the fit.
namespace engine {

struct Screen {
    int width = 540;
    int height = 960;
    float dpi = 160; // pixels per inch; one dp is dpi / 160 pixels

    float DpToPixels(float dp) const { return dp * dpi / 160.0f; }
};

} // namespace engine
