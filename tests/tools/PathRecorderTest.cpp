#include "tools/editors/BirdFlyCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/ControlPorts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/math/LayerMask.h"

using namespace engine;
using editors::BirdFlyCamera;
namespace fs = std::filesystem;

namespace {

// Frames of 1/64 s: a sample comes 33 frames (0.515625 s) after the one before.
constexpr double kFrame = 1.0 / 64;
constexpr int kSampleFrames = 33;
constexpr int kPlayerLayer = 14;

// A walker with the recorder on it; the engine's data folder is a fresh temporary one.
class PathRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayerMask::SetLayerName(kPlayerLayer, "Player");
    walker = GameObject::Create("MainPlayer");
    walker->transform()->set_position({1.5f, 20, -3});
    recorder = walker->AddComponent<BirdFlyCamera>();
  }
  void TearDown() override { fs::remove_all(root); }
  static EngineConfig Config(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    EngineConfig cfg;
    cfg.profile.persistentDataPath = dir.string();
    return cfg;
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) player.Step(kFrame);
  }
  std::string File() const {
    std::ifstream in(root / "bird.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Markers() const {
    std::vector<std::string> names;
    if (GameObject* parent = GameObject::Find("ObjectParentPoint"))
      for (int i = 0; i < parent->transform()->childCount(); ++i)
        names.push_back(parent->transform()->GetChild(i)->gameObject()->name());
    return names;
  }

  fs::path root = fs::temp_directory_path() /
                  ("mm_bird_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine engine{Config(root)};
  Player player{engine};
  GameObject* walker = nullptr;
  BirdFlyCamera* recorder = nullptr;
};

TEST_F(PathRecorderTest, StandingStillTenSecondsGivesTwentySamplesAndOnePoint) {
  Step(20 * kSampleFrames + 10);
  EXPECT_EQ(recorder->Points.size(), 20u);
  EXPECT_EQ(recorder->End(), 1);
  EXPECT_EQ(File(), "1.5;20;-3");
  // The one cube is named by the index of the first sample, on the player layer.
  ASSERT_EQ(Markers(), (std::vector<std::string>{"0"}));
  GameObject* cube = GameObject::Find("ObjectParentPoint")->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(cube->transform()->position(), Vector3(1.5f, 20, -3));
  EXPECT_EQ(cube->layer(), kPlayerLayer);
}

TEST_F(PathRecorderTest, EndWritesAgainWithTheNewerPointsAndASecondSetOfCubes) {
  Step(kSampleFrames);
  walker->transform()->set_position({2, 20.25f, -3.5f});
  Step(kSampleFrames);
  EXPECT_EQ(recorder->End(), 2);
  EXPECT_EQ(File(), "1.5;20;-3|2;20.25;-3.5");
  walker->transform()->set_position({-0.125f, 1e-5f, 1234567});
  Step(kSampleFrames);
  EXPECT_EQ(recorder->End(), 3);
  // General number format, '|' between points, nothing after the last.
  EXPECT_EQ(File(), "1.5;20;-3|2;20.25;-3.5|-0.125;1E-05;1234567");
  EXPECT_EQ(Markers().size(), 5u);
}

TEST_F(PathRecorderTest, WithoutSamplesTheFileIsWrittenEmpty) {
  {
    std::ofstream old(root / "bird.txt");
    old << "1;2;3";
  }
  EXPECT_EQ(recorder->End(), 0);
  EXPECT_TRUE(fs::exists(root / "bird.txt"));
  EXPECT_EQ(File(), "");
}

TEST(PathTextTest, PointsNearTheLastKeptOneAndTheOriginFirstAreDropped) {
  struct Case {
    std::vector<Vector3> points;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{0, 0, 0}, {0.01f, 0, 0}}, ""},                        // at the origin, never written first
      {{{0, 0, 0}, {1, 0, 0}, {1.02f, 0, 0}, {0, 0, 0}}, "1;0;0|0;0;0"},  // 0.02² is not more than 0.001
      {{{0.04f, 0, 0}}, "0.04;0;0"},
  };
  for (const Case& c : cases) EXPECT_EQ(BirdFlyCamera::PathText(c.points), c.text);
}

TEST_F(PathRecorderTest, MarkersComeBackUnderANewParentWhenTheOldOneWasDestroyed) {
  Step(kSampleFrames);
  Object::DestroyImmediate(GameObject::Find("ObjectParentPoint"));
  EXPECT_EQ(recorder->End(), 1);
  EXPECT_EQ(Markers(), (std::vector<std::string>{"0"}));
}

}  // namespace

namespace {

// The main-player controller's recorder hooks: a fresh recorder replaces the earlier one at once,
// and the end has it write the points it sampled itself.
TEST_F(PathRecorderTest, TheControllersHooksPutAFreshRecorderOnThePlayerAndHaveItWrite) {
  Step(kSampleFrames);
  ControlPorts::BirdFly().Begin(*walker);
  BirdFlyCamera* fresh = walker->GetComponent<BirdFlyCamera>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->Points.empty());
  walker->transform()->set_position({2, 20.25f, -3.5f});
  Step(kSampleFrames);
  ControlPorts::BirdFly().End(*walker);
  EXPECT_EQ(File(), "2;20.25;-3.5");
}

}  // namespace
