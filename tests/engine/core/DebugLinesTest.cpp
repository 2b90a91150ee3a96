// Debug lines kept on game time, and the editor's gizmo pass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Gizmos.h"
#include "engine/core/Player.h"
#include "engine/log/CapturedLog.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

// Members initialise in declaration order, so the engine exists before the player built on it and
// before Current() is asked for its lines. Keep that order.
class DebugLinesTest : public ::testing::Test {
 protected:
  Engine engine;
  Player player{engine};
  DebugLines& lines = DebugLines::Current();
};

TEST_F(DebugLinesTest, ALineLivesForItsDurationOfGameTime) {
  player.RunFrames(30, kFrame);
  ASSERT_NEAR(engine.time.time, 1.0, 1e-9);
  Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 2, 3), Color::red(), 0.1f, false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].end, Vector3(1, 2, 3));
  EXPECT_EQ(lines[0].color, Color::red());
  EXPECT_FALSE(lines[0].depthTest);
  for (int frame = 31; frame <= 32; ++frame) {  // 1.0333, 1.0667
    player.Step(kFrame);
    EXPECT_EQ(lines.size(), 1u) << "frame " << frame;
  }
  // Nothing is checked after this step, because the clock is counted in thirtieths and 0.1f is not
  // exactly 0.1, so rounding decides whether the line is still there.
  player.Step(kFrame);  // about 1.1: the expiry boundary, either way
  player.Step(kFrame);  // 1.1333
  EXPECT_EQ(lines.size(), 0u);
}

// Each count is taken just after drawing. Copies aged 0, 1/30 and 2/30 s are alive for certain,
// which gives the lower bound of 3; the one aged 3/30 s sits on the expiry boundary and may make a
// fourth.
TEST_F(DebugLinesTest, ALineIssuedEveryFrameHoldsAtMostFourCopies) {
  std::size_t most = 0;
  for (int frame = 0; frame < 90; ++frame) {
    player.Step(kFrame);
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), Color::white(), 0.1f);
    most = std::max(most, lines.size());
  }
  EXPECT_LE(most, 4u);
  EXPECT_GE(most, 3u);
}

TEST_F(DebugLinesTest, ANoneOrBadDurationLivesForTheFrameItWasIssuedIn) {
  player.Step(kFrame);
  for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(0, 1, 0), Color::white(), duration);
  Debug::DrawLine(Vector3(0, 0, 0), Vector3(0, 0, 1));
  Debug::DrawRay(Vector3(1, 1, 1), Vector3(0, 2, 0));
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i].duration, 0) << i;
  EXPECT_TRUE(lines[3].depthTest);
  // A ray is kept as a line whose end is start plus direction: (1, 1, 1) + (0, 2, 0) gives (1, 3,
  // 1).
  EXPECT_EQ(lines[4].end, Vector3(1, 3, 1));
  player.Step(kFrame);
  EXPECT_EQ(lines.size(), 0u);
}

TEST_F(DebugLinesTest, LongLinesAreCappedOldestFirstWithOneWarning) {
  logtest::CapturedLog log;
  const std::size_t n = DebugLines::kMaxLines + 2;
  for (std::size_t i = 0; i < n; ++i)
    Debug::DrawLine(Vector3(static_cast<float>(i), 0, 0), Vector3(0, 0, 0), Color::white(), 1000.0f);
  ASSERT_EQ(lines.size(), DebugLines::kMaxLines);
  EXPECT_EQ(lines[0].start.x, 2.0f);
  EXPECT_EQ(lines[DebugLines::kMaxLines - 1].start.x, static_cast<float>(n - 1));
  EXPECT_EQ(log.Count(LogType::Warning, "the oldest make room"), 1);
  // Expiry after the cap keeps the order of what survives.
  player.Step(kFrame);
  // One step expires none of the 1000 s lines, so the list is still full and this line pushes out
  // x = 2, leaving 3 in front and -1 at the back.
  Debug::DrawLine(Vector3(-1, 0, 0), Vector3(0, 0, 0), Color::white(), 0.0f);
  EXPECT_EQ(lines.size(), DebugLines::kMaxLines);
  EXPECT_EQ(lines[0].start.x, 3.0f);
  EXPECT_EQ(lines[DebugLines::kMaxLines - 1].start.x, -1.0f);
}

// Draws one gizmo of each kind in its own colour, and counts its passes.
class GizmoDrawer : public Behaviour {
  MM_OBJECT(GizmoDrawer, Behaviour)
 public:
  void OnDrawGizmos() override {
    ++passes;
    // Set once per pass; the colour then applies to the four shapes that follow.
    Gizmos::set_color(Color::green());
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Gizmos::DrawWireCube(Vector3(0, 1, 0), Vector3(2, 2, 2));
    Gizmos::DrawCube(Vector3(0, 2, 0), Vector3(1, 1, 1));
    Gizmos::DrawSphere(Vector3(0, 3, 0), 0.5f);
  }
  int passes = 0;
};

TEST_F(DebugLinesTest, GizmosAreDrawnOnlyInTheEditorsPass) {
  auto* drawer = GameObject::Create("Drawer")->AddComponent<GizmoDrawer>();
  player.RunFrames(3, kFrame);
  EXPECT_EQ(drawer->passes, 0) << "the phone profile has no gizmo pass";

  engine.profile.isEditor = true;
  player.RunFrames(3, kFrame);
  EXPECT_EQ(drawer->passes, 3);
  const GizmoRecord& record = GizmoRecord::Current();
  // Three passes ran but four commands are kept, not twelve: the record holds the latest frame
  // alone.
  ASSERT_EQ(record.commands.size(), 4u);
  using Kind = GizmoCommand::Kind;
  EXPECT_EQ(record.commands[0].kind, Kind::Line);
  EXPECT_EQ(record.commands[0].b, Vector3(1, 0, 0));
  EXPECT_EQ(record.commands[1].kind, Kind::WireCube);
  EXPECT_EQ(record.commands[2].kind, Kind::Cube);
  EXPECT_EQ(record.commands[3].kind, Kind::Sphere);
  EXPECT_EQ(record.commands[3].radius, 0.5f);
  for (const GizmoCommand& c : record.commands) EXPECT_EQ(c.color, Color::green());

  drawer->set_enabled(false);
  player.Step(kFrame);
  EXPECT_EQ(drawer->passes, 3);
  // A frame in which nothing draws still clears the record, so no shapes linger from the frame
  // before.
  EXPECT_TRUE(GizmoRecord::Current().commands.empty());

  logtest::CapturedLog log;
  Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(0, 1, 0));
  EXPECT_EQ(log.Count(LogType::Error, "Gizmos.DrawLine: gizmos can only be drawn inside OnDrawGizmos"), 1);
  EXPECT_TRUE(GizmoRecord::Current().commands.empty());
}

}  // namespace
