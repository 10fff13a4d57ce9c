// Pumps of the service answers: a turn in every service-answers phase, before that phase's
// answers, whose own posts wait for the next phase; removed, they run no more.
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(ServicePumps, RunEveryPhaseBeforeItsAnswersAndTheirPostsWaitAFrame) {
    Scene scene;
    FixedClock clock(1.0 / 64);
    std::vector<std::string> heard;
    scene.answers().Post([&] { heard.push_back("answer " + std::to_string(scene.Frame())); });
    int id = scene.answers().AddPump([&] {
        heard.push_back("pump " + std::to_string(scene.Frame()));
        if (scene.Frame() == 1)
            scene.answers().Post(
                [&] { heard.push_back("posted " + std::to_string(scene.Frame())); });
    });
    scene.RunFrame(clock);
    scene.RunFrame(clock);
    scene.answers().RemovePump(id);
    scene.RunFrame(clock);
    EXPECT_EQ(heard, (std::vector<std::string>{"pump 1", "answer 1", "pump 2", "posted 2"}));
}

} // namespace
} // namespace engine
