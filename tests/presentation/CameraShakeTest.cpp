/*
 * Checks the camera shakes frame by frame on a bare object, without the follow camera. A shake is
 * started through its component or a clip event, the player is stepped at 30 frames a second, and
 * the object's local position is compared with the expected swings. The cases cover which of two
 * shakes wins, how a shake ends and where it leaves the object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation/CallLuaFunc.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "presentation/CameraShake.h"

namespace {

using engine::Vector3;
constexpr float kFrame = 1.0f / 30;

class CameraShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<engine::Engine>();
    player = std::make_unique<engine::Player>(*engine);
    player->Step(kFrame);
    object = engine::GameObject::Create("Main Camera");
  }
  // The player was built on a reference to the engine, so it has to go first.
  void TearDown() override {
    player.reset();
    engine.reset();
  }
  // The local x of each frame for `seconds`.
  std::vector<float> Run(float seconds) {
    std::vector<float> xs;
    for (float t = 0; t < seconds; t += kFrame) {
      player->Step(kFrame);
      xs.push_back(object->transform()->localPosition().x);
    }
    return xs;
  }

  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  engine::GameObject* object = nullptr;
};

// A shake lasts its count times the time per swing, and that product decides who wins: 10 × 0.1 =
// 1 s refuses 3 × 0.2 = 0.6 s but gives way to 5 × 0.2 = 1 s.
TEST_F(CameraShakeTest, ALongerShakeRefusesAShorterOneAndOnlyTheLatestIdStopsIt) {
  auto* shake = object->AddComponent<CameraShake>();
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(CameraShake::Instance.get(), shake);
  using M = CameraShake::CameraShakeMode;
  EXPECT_EQ(shake->Shake(10, 0.1f, 0.3f, M::Random), 1);  // 1 s
  EXPECT_EQ(shake->Shake(3, 0.2f, 0.3f, M::Random), -1);
  EXPECT_EQ(shake->Shake(5, 0.2f, 0.3f, M::vertical), 2);  // as long: replaces it
  // Neither the id of a replaced shake nor the -1 of a refused one may stop the current shake.
  shake->EndShake(1);
  shake->EndShake(-1);
  EXPECT_TRUE(shake->enabled());
  Run(0.5f);
  EXPECT_NE(object->transform()->localPosition(), Vector3::zero());
  shake->EndShake(2);
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(object->transform()->localPosition(), Vector3::zero());
  // A shake left to run out ends exactly at rest, rotation included.
  object->transform()->set_localEulerAngles(Vector3(0, 5, 0));
  // The id is 3 because the refused shake used none up. It lasts 0.3 s, well within the 0.5 s run.
  EXPECT_EQ(shake->Shake_Lua(3, 0.1f, 0.5f, 4), 3);
  Run(0.5f);
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(object->transform()->localPosition(), Vector3::zero());
  EXPECT_EQ(object->transform()->localRotation(), engine::Quaternion::identity());
  // Comparing the squared length with zero leaves no room for a tolerance in the vector
  // comparison.
  EXPECT_EQ(object->transform()->localPosition().sqrMagnitude(), 0.0f);
}

// Four swings of 0.2 s take 0.8 s, so the 1 s run also includes frames at rest. Each swing loses a
// quarter of the intensity.
TEST_F(CameraShakeTest, AHorizontalShakeStartsAtRestAndItsSwingsShrink) {
  auto* shake = object->AddComponent<CameraShake>();
  shake->Shake(4, 0.2f, 1, CameraShake::CameraShakeMode::Horizontal);
  EXPECT_EQ(object->transform()->localPosition(), Vector3::zero());
  const std::vector<float> xs = Run(1.0f);
  // The first frame is a quarter of a swing past the rest point toward the right.
  EXPECT_GT(xs.front(), 0);
  EXPECT_LT(xs.front(), 0.5f);
  // The swing ends, in order: right × 1, left × 0.75, right × 0.5, and back to rest.
  std::vector<float> ends;
  // Exact comparison works because a swing's end is hit exactly and 1, 0.75 and 0.5 have exact
  // float values. A value held over several frames is counted once.
  for (float x : xs)
    if ((x == 1 || x == -0.75f || x == 0.5f) && (ends.empty() || ends.back() != x)) ends.push_back(x);
  EXPECT_EQ(ends, (std::vector<float>{1, -0.75f, 0.5f}));
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(xs.back(), 0);
}

TEST_F(CameraShakeTest, AShortShakeMovesAroundWhereTheObjectStoodAndLeavesItThere) {
  object->transform()->set_localPosition(Vector3(2, 0, 0));
  auto* shake = object->AddComponent<ShortCameraShake>();
  EXPECT_FALSE(shake->enabled());
  shake->Shake(4, 0.2f, 1, ShortCameraShake::CameraShakeMode::Horizontal);
  std::vector<float> xs = Run(0.35f);
  bool swungRight = false;
  // The object stood at x = 2, so a full swing of 1 to the right reaches 3.
  for (float x : xs) swungRight = swungRight || x == 3;
  EXPECT_TRUE(swungRight);
  shake->Shake(1, 0.1f, 1, ShortCameraShake::CameraShakeMode::Random);  // shorter: ignored
  shake->EndShake(true);
  // Read after the shake was ended, so the frames that follow show whether anything still moves
  // the object.
  const Vector3 left = object->transform()->localPosition();
  Run(0.2f);
  EXPECT_EQ(object->transform()->localPosition(), left);
}

TEST_F(CameraShakeTest, AClipEventShakesTheMainCameraOnlyWhenItHasItsShakeComponent) {
  auto* events = engine::GameObject::Create("beacon")->AddComponent<CallLuaFunc>();
  // Both early calls must pass quietly and leave the count of accepted shakes at 0.
  events->shake("2");  // no main camera
  object->set_tag("MainCamera");
  object->AddComponent<engine::Camera>();
  events->shake("2");  // a main camera without its shake
  EXPECT_EQ(CameraShake::Accepted.value(), 0);
  auto* shake = object->AddComponent<CameraShake>();
  // The text holds swing count, seconds per swing, intensity and mode, separated by spaces.
  events->shake("3 0.05 0.3 1");
  EXPECT_EQ(CameraShake::Accepted.value(), 1);
  EXPECT_TRUE(shake->enabled());
  EXPECT_EQ(shake->swings.shakeCount, 3);
  EXPECT_FLOAT_EQ(shake->swings.perShakeTime, 0.05f);
  EXPECT_FLOAT_EQ(shake->swings.shakeIntensity, 0.3f);
  EXPECT_EQ(shake->swings.shakeMode, 1);
}

}  // namespace
