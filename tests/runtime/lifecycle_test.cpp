/*
 * Checks the shutdown order, the quit code and the centring of a window without starting the real
 * runtime. Shutdown receives its steps as callbacks that append their names to a shared trace,
 * which is then compared with the expected order. The trace is global because the exit routine
 * takes no argument, so each test that uses it must clear it first.
 */
#include "runtime/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/start_position.h"

namespace {

std::vector<std::string> g_trace;
void ExitRoutine() { g_trace.push_back("exit-routine"); }

rt::ShutdownSteps TracedSteps() {
  return {[] { g_trace.push_back("destroy-windows"); }, [] { g_trace.push_back("unload-libraries"); },
          [] { g_trace.push_back("ole-uninitialise"); }};
}

// What the slot holds when the shutdown starts. The roads that lead there
// (the end service, the loop ending) are driven for real in end_roads_test.
enum class Road { RoutineRegistered, Fatal, NoRoutine };

struct RoadCase {
  Road road;
  std::vector<std::string> expected;
};

std::string RoadName(const ::testing::TestParamInfo<RoadCase>& info) {
  // Indexed by the enum's value, so the names must keep the order of Road.
  static const char* const kNames[] = {"RoutineRegistered", "Fatal", "NoRoutine"};
  return kNames[static_cast<int>(info.param.road)];
}

class ShutdownRoadTest : public ::testing::TestWithParam<RoadCase> {};

TEST_P(ShutdownRoadTest, RunsTheStepsInOrderAndTheExitRoutineAtMostOnce) {
  g_trace.clear();
  rt::Lifecycle life;
  if (GetParam().road != Road::NoRoutine) life.RegisterExitRoutine(&ExitRoutine);
  // The fatal case registers the routine first and then drops it, so its steps must equal those of
  // a run that never had one.
  if (GetParam().road == Road::Fatal) life.ForgetExitRoutine();
  life.Shutdown(TracedSteps());
  life.Shutdown(TracedSteps());  // a second end changes nothing
  EXPECT_EQ(g_trace, GetParam().expected);
  EXPECT_FALSE(life.EventsEnabled());
}

const std::vector<std::string> kWithRoutine = {"destroy-windows", "exit-routine", "unload-libraries",
                                               "ole-uninitialise"};
const std::vector<std::string> kWithoutRoutine = {"destroy-windows", "unload-libraries", "ole-uninitialise"};

INSTANTIATE_TEST_SUITE_P(Roads, ShutdownRoadTest,
                         ::testing::Values(RoadCase{Road::RoutineRegistered, kWithRoutine},
                                           RoadCase{Road::Fatal, kWithoutRoutine},
                                           RoadCase{Road::NoRoutine, kWithoutRoutine}),
                         RoadName);

rt::Lifecycle* g_reentrant = nullptr;
// Calls Shutdown while the outer Shutdown is still running this routine. The trace must hold each
// step once, so the inner call may neither repeat the routine nor run the remaining steps a second
// time.
void EndAgainFromTheExitRoutine() {
  g_trace.push_back("exit-routine");
  g_reentrant->Shutdown(TracedSteps());
}

TEST(Lifecycle, AnEndRequestedFromInsideTheExitRoutineDoesNotRunItAgain) {
  g_trace.clear();
  rt::Lifecycle life;
  g_reentrant = &life;
  life.RegisterExitRoutine(&EndAgainFromTheExitRoutine);
  life.Shutdown(TracedSteps());
  EXPECT_EQ(g_trace, kWithRoutine);
}

TEST(Lifecycle, TheFirstQuitDecidesTheCode) {
  rt::Lifecycle life;
  EXPECT_FALSE(life.QuitPending());
  life.PostQuit(3);
  // A later code of 0 must not replace the 3 already posted.
  life.PostQuit(0);
  EXPECT_TRUE(life.QuitPending());
  EXPECT_EQ(life.QuitCode(), 3);
}

struct ScreenCase {
  int width, height;
  rt::Point origin;
};

class StartPositionTest : public ::testing::TestWithParam<ScreenCase> {};

// The origin is half the difference between screen and window size, here 1046 by 700. Width 1024
// gives -22 / 2 = -11. Odd negative differences round towards zero: 1045 gives -1 / 2 = 0 and 1043
// gives -3 / 2 = -1, where an arithmetic shift would give -1 and -2.
TEST_P(StartPositionTest, CentresBySignedTruncatingDivision) {
  EXPECT_EQ(rt::CentredOrigin(GetParam().width, GetParam().height, 1046, 700), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(Screens, StartPositionTest,
                         ::testing::Values(ScreenCase{1024, 768, {-11, 34}}, ScreenCase{1280, 800, {117, 50}},
                                           ScreenCase{1920, 1080, {437, 190}}, ScreenCase{1045, 699, {0, 0}},
                                           ScreenCase{1043, 697, {-1, -1}}, ScreenCase{800, 600, {-123, -50}},
                                           ScreenCase{1047, 701, {0, 0}}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
