// The radar chart's mesh: the hexagon of the first frame with its scale, fan, constant texture
// coordinate and material, the clamped targets, the ease that restarts from what is shown and
// lands on the targets at 0.8 s, and the scripts' call.
#include <gtest/gtest.h>

#include <vector>

#include "core/HostTestSupport.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "widgets/chart/MeshUI.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// This is 3·√3 for a regular hexagon of radius 6, so the corners at (±3, ±kY) and (±6, 0) all lie
// 6 units from the centre.
constexpr float kY = 5.1961527f;

class MeshUITest : public coretest::HostTest {
 protected:
  // The shader is created before the chart because the chart's material is expected to hold this
  // very object. The short step runs the first frame, so each test begins with a built mesh.
  void SetUp() override {
    HostTest::SetUp();
    shader = engine::Object::New<engine::Shader>(MeshUI::kShader);
    go = engine::GameObject::Create("Chart");
    chart = go->AddComponent<MeshUI>();
    player.Step(0.02);
  }
  std::vector<Vector3> Vertices() const { return chart->mesh()->vertices(); }
  // Corners run clockwise from the upper left, in the same order as the chart's values. A value
  // scales its corner from the origin: Corner(1, 0.5) is (1.5, kY / 2, 0).
  static Vector3 Corner(int i, float v) {
    const Vector3 unit[] = {{-3, kY, 0}, {3, kY, 0}, {6, 0, 0}, {3, -kY, 0}, {-3, -kY, 0}, {-6, 0, 0}};
    return unit[i] * v;
  }

  engine::Shader* shader = nullptr;
  engine::GameObject* go = nullptr;
  MeshUI* chart = nullptr;
};

TEST_F(MeshUITest, TheFirstFrameBuildsTheFullHexagonScaledToTheChartsSize) {
  const Vector3 scale = go->transform()->localScale();
  // The unit hexagon is 12 wide but only 2·kY, about 10.39, high, so each axis has its own scale:
  // 214 / 12 = 17.8333 for x and 186 / 10.39 for y.
  EXPECT_FLOAT_EQ(scale.x, 17.833334f);
  EXPECT_FLOAT_EQ(scale.y, 186 / (2 * kY));
  EXPECT_FLOAT_EQ(12 * scale.x, 214);
  EXPECT_FLOAT_EQ(2 * kY * scale.y, 186);
  ASSERT_NE(chart->mesh(), nullptr);
  const std::vector<Vector3> v = Vertices();
  ASSERT_EQ(v.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], Corner(i, 1)) << i;
  EXPECT_EQ(v[6], Vector3(0, 0, 0)) << "the centre of the first build";
  EXPECT_EQ(chart->mOrigin, Vector3(0.5f, 0.5f, 0));
  // Vertex 6 is the shared centre of the fan, and the last triangle closes the ring from corner 5
  // back to corner 0.
  EXPECT_EQ(chart->mesh()->triangles(), (std::vector<int>{6, 0, 1, 6, 1, 2, 6, 2, 3, 6, 3, 4, 6, 4, 5, 6, 5, 0}));
  EXPECT_EQ(chart->mesh()->uv(), std::vector<Vector2>(7, Vector2(0, 0)));
  auto* filter = go->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->sharedMesh(), chart->mesh());
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->shader(), shader);
  // Idle: nothing changes.
  player.Step(0.1);
  EXPECT_EQ(Vertices(), v);
}

TEST_F(MeshUITest, NewValuesAreClampedAndReachedExactlyAfterEightTenthsOfASecond) {
  // One input per rule: -0.2 is raised to 0, 1.7 is lowered to 1, and the seventh number is
  // ignored.
  chart->SetPointValue({0.5f, -0.2f, 1.7f, 0.25f, 0, 0.9f, 42});
  EXPECT_EQ(chart->mTarValue, (std::array<float, 6>{0.5f, 0, 1, 0.25f, 0, 0.9f}));
  // The first step of 0.1 s: an eighth of the way.
  player.Step(0.1);
  EXPECT_NEAR(chart->mValue[0], 1 - 0.5f / 8, 1e-5);
  // Faster first, slower later: each step goes its share of what is left.
  const float before = chart->mValue[0];
  player.Step(0.1);
  // The share is elapsed time over 0.8 s, applied to what is left: 0.9375 moves a quarter of the
  // way to 0.5 and gives 0.828. A straight line from the start would give 0.875.
  EXPECT_NEAR(chart->mValue[0], before + (0.5f - before) * 0.25f, 1e-5);
  for (int i = 0; i < 5; ++i) player.Step(0.1);
  // At 0.7 s the share is 7/8, so a small remainder is still there. The eighth step has a share of
  // 1, which is why exact equality is expected next.
  EXPECT_NE(chart->mValue, chart->mTarValue);
  player.Step(0.1);  // 0.8 s
  EXPECT_EQ(chart->mValue, chart->mTarValue);
  const std::vector<Vector3> v = Vertices();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], Corner(i, chart->mTarValue[i])) << i;
  EXPECT_EQ(v[1], Vector3(0, 0, 0)) << "a value of 0 puts its corner at the origin";
  EXPECT_EQ(v[6], Vector3(0.5f, 0.5f, 0)) << "the centre after the first frame";
  EXPECT_FALSE(chart->bUpdate);
  player.Step(0.1);
  EXPECT_EQ(Vertices(), v) << "the chart stops changing";
}

TEST_F(MeshUITest, ACallDuringTheEaseRestartsItFromTheValuesShown) {
  chart->SetPointValue({0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 4; ++i) player.Step(0.1);
  // Four steps leave 7/8 · 6/8 · 5/8 · 4/8 of the starting 1, about 0.205.
  const float shown = chart->mValue[2];
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 1);
  chart->SetPointValue({1, 1, 1, 1, 1, 1});
  EXPECT_EQ(chart->mValue[2], shown) << "the values shown stay";
  player.Step(0.1);
  // If the elapsed time carried over from the first ease, this step would cover 5/8 of the
  // distance instead of 1/8.
  EXPECT_NEAR(chart->mValue[2], shown + (1 - shown) / 8, 1e-5) << "a new 0.8 s from there";
  for (int i = 0; i < 7; ++i) player.Step(0.1);
  EXPECT_EQ(chart->mValue[2], 1);
}

TEST_F(MeshUITest, TheScriptsSetTheValuesAndTooFewAreRefused) {
  StartHost();
  Eval("function setChart(c) c:SetPointValue({0.2, 0.4, 0.6, 0.8, 1, 0.5}) end");
  ASSERT_TRUE(host->luaState->CallFunction("setChart", static_cast<engine::Object*>(chart)));
  EXPECT_EQ(chart->mTarValue, (std::array<float, 6>{0.2f, 0.4f, 0.6f, 0.8f, 1, 0.5f}));
  EXPECT_TRUE(chart->bUpdate);
  int errors = 0;
  engine.logMessageReceived += [&](const std::string&, const std::string&, engine::LogType type) {
    errors += type == engine::LogType::Error;
  };
  // Two values are fewer than the six corners, so the call logs one error and writes none of them:
  // the first target stays 0.2 and does not become 0.1.
  chart->SetPointValue({0.1f, 0.1f});
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(chart->mTarValue[0], 0.2f) << "the targets stay";
}

}  // namespace
