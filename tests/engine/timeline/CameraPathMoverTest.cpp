/*
 * Steps a CameraPathMover along a BezierPath through the engine's Player and checks where the
 * moved object ends up. The fixture puts path and mover on one object and leaves the mover's own
 * path unset, so the mover has to find the path beside it; the last test points it at another
 * object's path. Time enters as whole frames of a fixed step, so each expected position follows
 * from frames * step / duration. Evaluate is also called directly, without stepping.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/timeline/CameraPathMover.h"
#include "engine/timeline/TimelineTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

class CameraPathMoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTimelineTypes();
    flag = GameObject::Create("Flag");
    path = flag->AddComponent<BezierPath>();
    // One straight segment of 10 units, covered in 2 s: x grows by 5 per second played.
    path->points = {Vector3(0, 1, 0), Vector3(10, 1, 0)};
    mover = flag->AddComponent<CameraPathMover>();
    mover->duration = 2;
  }
  float X() const { return flag->transform()->position().x; }

  Engine engine;
  Player player{engine};
  GameObject* flag = nullptr;
  BezierPath* path = nullptr;
  CameraPathMover* mover = nullptr;
};

TEST_F(CameraPathMoverTest, MovesAlongAStraightPathInGameTime) {
  mover->Play();
  EXPECT_TRUE(mover->isPlaying());
  player.RunFrames(30, kFrame);  // 1 s of 2
  EXPECT_NEAR(X(), 5, 1e-3);
  EXPECT_NEAR(flag->transform()->position().y, 1, 1e-6);
  EXPECT_NEAR(mover->normalizedTime(), 0.5f, 1e-4);

  mover->Pause();
  EXPECT_FALSE(mover->isPlaying());
  player.RunFrames(15, kFrame);
  EXPECT_NEAR(X(), 5, 1e-3) << "a paused mover holds its object";

  mover->Play();
  // 1 s was played before the pause, so these 1.5 s bring the total to 2.5 s of 2; x must stop at
  // 10, not 12.5.
  player.RunFrames(45, kFrame);  // past the end
  EXPECT_NEAR(X(), 10, 1e-4);
  EXPECT_FALSE(mover->isPlaying()) << "a mover without loop stops at the end";

  mover->Stop();
  EXPECT_EQ(mover->time(), 0);
  EXPECT_NEAR(X(), 10, 1e-4) << "Stop rewinds but leaves the object";
  mover->Play();
  player.RunFrames(15, kFrame);
  EXPECT_NEAR(X(), 2.5f, 1e-3);
}

TEST_F(CameraPathMoverTest, ALoopWrapsToTheStart) {
  mover->loop = true;
  mover->Play();
  player.RunFrames(75, kFrame);  // 2.5 s: a quarter into the second lap
  EXPECT_TRUE(mover->isPlaying());
  // time() counts on across laps, while normalizedTime() wraps: 2.5 / 2 = 1.25, of which 0.25
  // remains.
  EXPECT_NEAR(mover->time(), 2.5f, 1e-3);
  EXPECT_NEAR(mover->normalizedTime(), 0.25f, 1e-3);
  EXPECT_NEAR(X(), 2.5f, 1e-2);
}

TEST_F(CameraPathMoverTest, HandlesBendTheSegments) {
  struct Case {
    std::vector<Vector3> points, handles;
    float t;
    Vector3 expected;
  };
  // Handles are offsets from their points, mirrored on the arriving side: p1 = (0, 0, 5) and p2 =
  // (10, 0, 0) - (0, 0, -5) = (10, 0, 5), so z = (15 + 15) / 8 = 3.75.
  const Case cases[] = {
      // Mirrored handles: the midpoint is (p0 + 3 p1 + 3 p2 + p3) / 8.
      {{Vector3(0, 0, 0), Vector3(10, 0, 0)}, {Vector3(0, 0, 5), Vector3(0, 0, -5)}, 0.5f, Vector3(5, 0, 3.75f)},
      // Three points: each segment takes half of t; no handles, straight segments.
      {{Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)}, {}, 0.75f, Vector3(10, 0, 5)},
      {{Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)}, {}, 2.0f, Vector3(10, 0, 10)},  // clamped
      {{Vector3(3, 4, 5)}, {}, 0.3f, Vector3(3, 4, 5)},
      {{}, {}, 0.3f, Vector3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    path->points = c.points;
    path->handles = c.handles;
    Vector3 p = path->Evaluate(c.t);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4);
  }
}

TEST_F(CameraPathMoverTest, APathOnAnotherObjectAndAnEmptyPath) {
  GameObject* other = GameObject::Create("Route");
  auto* route = other->AddComponent<BezierPath>();
  route->points = {Vector3(0, 0, 0), Vector3(0, 0, 8)};
  mover->path = route;
  mover->Play();
  player.RunFrames(30, kFrame);
  EXPECT_NEAR(flag->transform()->position().z, 4, 1e-3);
  // The mover is still playing, 1 s into 2. Evaluate gives the origin for no points, so applying
  // its result would pull the object back from z = 4.
  route->points.clear();
  Vector3 before = flag->transform()->position();
  player.RunFrames(5, kFrame);
  EXPECT_EQ(flag->transform()->position(), before) << "an empty path leaves the object where it is";
}

}  // namespace
