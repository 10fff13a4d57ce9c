// The trace: one JSON object per line, fields in order, numbers printed the same on every run.
#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/data/load_error.h"
#include "platform/data/trace_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace engine {
namespace {

// A double that equals a float's value is expected in that float's shortest digits: 0.1f widened
// is 0.10000000149011612 but comes out as 0.1. 1.0 / 3 matches no float, so it needs sixteen
// digits.
TEST(TraceWriter, WritesFieldsInOrderWithStableNumbers) {
    Scene scene;
    std::ostringstream out;
    TraceWriter trace(scene, out);
    std::vector<int32_t> items{3, -1, 2};
    // Typed as a vector pointer so that the field is of the same kind as items, only null. It is
    // expected as null, like the NaN, for which JSON has no number.
    const std::vector<int32_t>* none = nullptr;
    trace.Event("score", {{"points", int64_t{12}},
                          {"fromFloat", static_cast<double>(0.1f)},
                          {"third", 1.0 / 3},
                          {"whole", 2.0},
                          {"huge", 1e300},
                          {"nan", std::nan("")},
                          {"text", std::string_view("a\"b\\\n\x01")},
                          {"pos", Vec3{1.5f, -0.25f, 1e-7f}},
                          {"items", &items},
                          {"none", none},
                          {"ok", true}});
    trace.Flush();
    EXPECT_EQ(out.str(), "{\"f\":0,\"ev\":\"score\",\"points\":12,\"fromFloat\":0.1,"
                         "\"third\":0.3333333333333333,\"whole\":2,\"huge\":1e+300,\"nan\":null,"
                         "\"text\":\"a\\\"b\\\\\\n\\u0001\",\"pos\":[1.5,-0.25,1e-07],"
                         "\"items\":[3,-1,2],\"none\":null,\"ok\":true}\n");
}

TEST(TraceWriter, ExtraFieldsFollowEveryLine) {
    Scene scene;
    std::ostringstream out;
    TraceWriter trace(scene, out);
    // Set before the first event, because the callback adds its field to each line as that line is
    // written, after the event's own fields.
    trace.SetExtraFields([](TraceLine& line) { line.Add("dist", 12.5); });
    // Tap and KeyDown are given their frame number, so f is 3 and 4 though no frame has run.
    // TimeScale and Save take none and show the scene's 0.
    trace.Tap(3, {270, 800.5f});
    trace.KeyDown(4, Key::RightArrow);
    trace.TimeScale(0.5f);
    std::vector<int32_t> status{2, 0};
    trace.Save("ItemStatus", &status);
    trace.Save("BestScore", int64_t{40});
    trace.Flush();
    EXPECT_EQ(out.str(), "{\"f\":3,\"ev\":\"tap\",\"x\":270,\"y\":800.5,\"dist\":12.5}\n"
                         "{\"f\":4,\"ev\":\"key\",\"key\":\"right\",\"dist\":12.5}\n"
                         "{\"f\":0,\"ev\":\"timescale\",\"value\":0.5,\"dist\":12.5}\n"
                         "{\"f\":0,\"ev\":\"save\",\"key\":\"ItemStatus\",\"value\":[2,0],"
                         "\"dist\":12.5}\n"
                         "{\"f\":0,\"ev\":\"save\",\"key\":\"BestScore\",\"value\":40,"
                         "\"dist\":12.5}\n");
}

TEST(TraceWriter, PlacedObjectsAreTracedUntilTheyGo) {
    Scene scene;
    std::ostringstream out;
    TraceWriter trace(scene, out);
    // The observer is set before the ball is made, yet no place line is expected for the ball:
    // Create leaves none, Instantiate does.
    scene.SetObserver(&trace);
    Object& ball = scene.Create("Ball");
    ball.SetTag("Player");
    Collider::AddSphere(ball, {}, 0.5f, true);
    Template wall{"Wall", {}};
    wall.root.tag = "Obstacle";
    wall.root.scale = {2, 1, 1};
    wall.root.build.push_back([](Object& self, Object&) { Collider::AddBox(self, {}, {1, 1, 1}); });
    // The child has no line of its own, neither when placed nor when destroyed; the root's line
    // stands for the whole tree.
    wall.root.children.push_back({"Top", "", true, {0, 1, 0}, {}, {1, 1, 1}, {}, {}});
    Object& placed = scene.Instantiate(wall, {0.25f, 0, 0}, {});
    // Taken while the object still exists: the second frame removes it, and the reference must not
    // be used after that.
    std::string id = TraceWriter::Id(placed.Id());
    FixedClock clock(1.0 / 60);
    scene.RunFrame(clock); // the contact begins
    scene.Destroy(placed);
    scene.RunFrame(clock); // removed at the end of this frame, the child without a line
    // The writer is declared after the scene and so is destroyed first; the scene must not keep a
    // pointer to it.
    scene.SetObserver(nullptr);
    trace.Flush();
    EXPECT_EQ(out.str(), "{\"f\":0,\"ev\":\"place\",\"id\":\"" + id +
                             "\",\"kind\":\"Wall\",\"pos\":[0.25,0,0],\"scale\":[2,1,1]}\n"
                             "{\"f\":1,\"ev\":\"contact\",\"tag\":\"Obstacle\",\"id\":\"" +
                             id +
                             "\"}\n"
                             "{\"f\":2,\"ev\":\"destroy\",\"id\":\"" +
                             id + "\"}\n");
}

TEST(TraceWriter, AFileThatCannotBeOpenedIsNamed) {
    Scene scene;
    try {
        TraceWriter trace(scene, std::filesystem::path("/nonexistent-dir/trace.jsonl"));
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_STREQ(e.what(), "trace file /nonexistent-dir/trace.jsonl: cannot be opened for "
                               "writing");
    }
}

TEST(TraceWriter, AFailedWriteIsLoggedOnceAndTheRestDropped) {
    Scene scene;
    std::vector<std::string> lines;
    log::SetEchoToStderr(false);
    // The listener stays until the inner block has ended, so a second message from the writer's
    // destructor would be counted too.
    int listener = log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    {
        // On Linux this device opens normally but fails each write as if the disk were full, so
        // the error comes from writing and not from the constructor.
        TraceWriter trace(scene, std::filesystem::path("/dev/full"));
        // About 289 KB of lines, enough to overrun an ordinary stream buffer many times, so a
        // writer that logged each failure would give more than one line.
        for (int i = 0; i < 10000; ++i)
            trace.Event("tick", {{"i", int64_t{i}}});
        EXPECT_FALSE(trace.Flush());
    }
    log::RemoveListener(listener);
    log::SetEchoToStderr(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Trace: writing /dev/full failed; the rest of the trace is dropped");
}

} // namespace
} // namespace engine
