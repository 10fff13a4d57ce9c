#pragma once
// What the last drawn frame cost, for benchmarks, tests and an on-screen debug readout.

namespace engine {

struct FrameStats {
    int drawCalls = 0;        // GL draw calls issued, sky and text included
    int meshInstances = 0;    // boxes, spheres and sprites drawn
    int glyphsDrawn = 0;      // glyph quads drawn across all labels
    int glyphsRasterized = 0; // glyphs newly rendered into the atlas for this frame's labels
    int glyphsAhead = 0;      // glyphs rendered this frame ahead of use (Renderer::PrepareGlyphs)
    int atlasResets = 0;      // times the glyph atlas filled up and was started afresh
    bool atlasGrown = false;  // the glyph atlas's texture was made full height in this frame
    float gpuWaitMs = 0;      // time spent waiting for the frame before last to finish (the fence)
    int newDrawStates = 0;    // program-and-switch sets first drawn with (see GlState::NoteDraw)
    unsigned int glError = 0; // first OpenGL error seen this frame, 0 if none
};

} // namespace engine
