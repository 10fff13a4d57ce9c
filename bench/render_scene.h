/*
 * Fills a caller's draw list from the frame number and screen size alone, keeping no state, so
 * different renderers can be given exactly the same work. Boxes go to the world pass and labels to
 * the UI pass, each with its own camera. A caller can hand in the same list every frame, since it
 * is emptied before it is refilled.
 */
#pragma once
// The frame the render benchmarks draw: a track of 300 boxes under a sky, ten labels (one of
// them a score that changes every frame) and the cameras of a portrait game.
#include <string>

#include "platform/render/draw_list.h"

namespace bench {

inline void FillTrackFrame(engine::DrawList& list, engine::Vec2 screen, int frame) {
    using namespace engine;
    // Meshes and texts are appended below, so without this a reused list would grow by 300 boxes a
    // frame.
    list.Clear();
    list.world.position = {0, 6, -8};
    list.world.rotation = Quat::Euler({25, 0, 0});
    list.world.background = {0.2f, 0.3f, 0.5f, 1};
    list.ui = CameraView::Orthographic(screen.y / 2);
    list.ui.position = {0, 0, -10};
    list.sky = {true, {0.9f, 0.6f, 0.4f, 1}, {0.3f, 0.4f, 0.8f, 1}, std::nullopt};
    // Runs from 0 to 5.9 and starts over. A full cycle of 6.0 is exactly four rows of 1.5, so the
    // rows line up again at the wrap.
    const float scroll = static_cast<float>(frame % 60) * 0.1f;
    // Three boxes to a row: i = 4 is row 1, middle lane, at x = 0 and z = 1.5 - scroll, set lower
    // and paler than its neighbours.
    for (int i = 0; i < 300; ++i) {
        const float z = static_cast<float>(i / 3) * 1.5f - scroll;
        const float x = static_cast<float>(i % 3 - 1) * 2.5f;
        const Color c = i % 3 == 1 ? Color{0.9f, 0.9f, 0.85f, 1} : Color{0.8f, 0.3f, 0.3f, 1};
        list.meshes.Add({MeshKind::Box,
                         RenderPass::World,
                         Mat4::Trs({x, i % 3 == 1 ? -0.5f : 0.5f, z}, {}, {2.4f, 1, 1.4f}),
                         c,
                         {}});
    }
    TextItem& score = list.texts.AddSlot();
    score = {"",
             {1, 1, 1, 1},
             64,
             TextAlign::Center,
             TextBaseline::Middle,
             RenderPass::Ui,
             Mat4::Trs({0, 380, 0}, {}, {1, 1, 1}),
             0,
             0,
             {0, 0, 0, 1},
             {}};
    // Stays between 1000 and 9999, so the score has four digits on every frame.
    score.text = std::to_string(1000 + frame % 9000);
    for (int i = 0; i < 9; ++i) {
        list.texts.Add({"LEVEL " + std::to_string(i + 1),
                        {1, 1, 1, 0.9f},
                        28,
                        TextAlign::Left,
                        TextBaseline::Top,
                        RenderPass::Ui,
                        Mat4::Trs({-250, 300 - 40.0f * static_cast<float>(i), 0}, {}, {1, 1, 1}),
                        0,
                        0,
                        {0, 0, 0, 1},
                        {}});
    }
}

} // namespace bench
