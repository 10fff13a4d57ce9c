// A process killed at any moment loses no acknowledged write and leaves no damage behind.
#include "kill_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(StoreKill, EveryAcknowledgedWriteSurvivesSigkill) {
    test::TempDir dir;
    const test::KillReport report = test::RunKillRounds(dir.Path(), 10, 100, 20240611);
    EXPECT_EQ(report.kills, 10);
    EXPECT_GT(report.acknowledged, 0);
    EXPECT_EQ(report.failures, 0) << report.firstFailure;
}

} // namespace
} // namespace engine
