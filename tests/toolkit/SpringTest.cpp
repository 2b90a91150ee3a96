// The toolkit's springs: a panel sprung toward a local position with its clip offset moving the
// other way, and a plain position sprung locally, in world space or on real time; bad strengths
// and targets refused, hitches clamped, destroyed panels left alone, and the scripts' view.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "lua/State.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISpringPanel.h"
#include "toolkit/UISpringPosition.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using namespace toolkit;

namespace {

constexpr double kFrame = 1.0 / 60;

std::optional<std::string> ReadSupportChunk(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/luasupport/" + name + ".bytes", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SpringTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(message);
    };
    panelGo = AddChild("Panel", rootGo);
    panel = panelGo->AddComponent<UIPanel>();
    panel->set_clipping(UIPanel::Clipping::SoftClip);
  }
  // Frames of 1/60 s until the spring disables itself; the frame it did so in (1-based), or 0.
  template <class Spring>
  int FramesToLand(Spring* spring, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step(1, kFrame);
      if (!spring->enabled()) return frame;
    }
    return 0;
  }

  GameObject* panelGo = nullptr;
  UIPanel* panel = nullptr;
  std::vector<std::string> errors;
};

TEST_F(SpringTest, APanelSpringsTowardItsTargetWithTheClipOffsetMovingTheOtherWay) {
  int finished = 0;
  UISpringPanel* sp = UISpringPanel::Begin(panelGo, Vector3(0, -100, 0), 8);
  ASSERT_NE(sp, nullptr);
  sp->onFinished = [&] { ++finished; };
  Step(1, kFrame);
  // One frame covers 1 - e^(-8/60) = 0.124827 of the way.
  const Vector3 p = panelGo->transform()->localPosition();
  EXPECT_NEAR(p.y + 100, 87.517f, 1e-3f);
  EXPECT_NEAR(panel->clipOffset().y, -p.y, 1e-4f);
  EXPECT_EQ(panel->clipOffset().x, 0);

  // Less than 0.01 is left first in frame 70: it lands there, exactly, and says so once.
  for (int frame = 2; frame < 70; ++frame) {
    Step(1, kFrame);
    ASSERT_TRUE(sp->enabled()) << "frame " << frame;
  }
  EXPECT_GT(std::fabs(panelGo->transform()->localPosition().y + 100), 0.01f);
  Step(1, kFrame);
  EXPECT_FALSE(sp->enabled());
  EXPECT_EQ(panelGo->transform()->localPosition(), Vector3(0, -100, 0));
  EXPECT_NEAR(panel->clipOffset().y, 100, 1e-3f);
  EXPECT_EQ(finished, 1);
  Step(10, kFrame);
  EXPECT_EQ(finished, 1);

  // Begin again retargets the same spring and clears the old handler.
  UISpringPanel* again = UISpringPanel::Begin(panelGo, Vector3(0, 0, 0), 8);
  EXPECT_EQ(again, sp);
  EXPECT_TRUE(sp->enabled());
  EXPECT_FALSE(static_cast<bool>(sp->onFinished));
  EXPECT_EQ(FramesToLand(sp), 70);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SpringTest, APositionSpringsLocallyInWorldSpaceAndOnRealTimeWhenAsked) {
  GameObject* parent = AddChild("Parent", rootGo);
  parent->transform()->set_localPosition(Vector3(50, 0, 0));
  GameObject* go = AddChild("Plain", parent);

  // Local: the same rule as the panel's.
  int finished = 0;
  UISpringPosition* sp = UISpringPosition::Begin(go, Vector3(0, -100, 0), 8);
  ASSERT_NE(sp, nullptr);
  sp->onFinished = [&] { ++finished; };
  Step(1, kFrame);
  EXPECT_NEAR(go->transform()->localPosition().y + 100, 87.517f, 1e-3f);
  EXPECT_EQ(FramesToLand(sp), 69);  // frame 70 of the spring
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, -100, 0));
  EXPECT_EQ(finished, 1);

  // World space: the target is a world position.
  const Vector3 world = go->transform()->position() + parent->transform()->TransformVector(Vector3(0, 100, 0));
  sp = UISpringPosition::Begin(go, world, 8);
  sp->worldSpace = true;
  ASSERT_GT(FramesToLand(sp), 0);
  EXPECT_NEAR((go->transform()->position() - world).magnitude(), 0, 1e-4f);
  EXPECT_NEAR(go->transform()->localPosition().y, 0, 1e-2f);

  // Game time stands still at a time scale of 0; real time does not.
  engine::Time::set_timeScale(0);
  sp = UISpringPosition::Begin(go, Vector3(0, -100, 0), 8);
  sp->worldSpace = false;
  const Vector3 before = go->transform()->localPosition();
  Step(5, kFrame);
  EXPECT_EQ(go->transform()->localPosition(), before);
  sp->ignoreTimeScale = true;
  Step(1, kFrame);
  EXPECT_NEAR(go->transform()->localPosition().y - before.y, -100 * 0.124827f, 1e-2f);
  EXPECT_GT(FramesToLand(sp), 0);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, -100, 0));
  engine::Time::set_timeScale(1);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SpringTest, StrengthsAndTargetsSpringsCannotRunAtAreRefusedWithAnError) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float strength;
    Vector3 target;
  };
  const std::vector<Case> bad = {{nan, {0, 1, 0}}, {inf, {0, 1, 0}}, {-1, {0, 1, 0}}, {8, {0, nan, 0}}, {8, {inf, 0, 0}}};
  for (const Case& c : bad) {
    errors.clear();
    EXPECT_EQ(UISpringPanel::Begin(panelGo, c.target, c.strength), nullptr);
    EXPECT_EQ(UISpringPosition::Begin(panelGo, c.target, c.strength), nullptr);
    EXPECT_EQ(errors.size(), 2u) << c.strength;
  }
  EXPECT_EQ(panelGo->GetComponent<UISpringPanel>(), nullptr);
  EXPECT_EQ(panelGo->GetComponent<UISpringPosition>(), nullptr);
  // No object, and for the panel spring an object without a panel.
  errors.clear();
  EXPECT_EQ(UISpringPanel::Begin(nullptr, Vector3(0, 0, 0), 8), nullptr);
  EXPECT_EQ(UISpringPosition::Begin(nullptr, Vector3(0, 0, 0), 8), nullptr);
  EXPECT_EQ(UISpringPanel::Begin(AddChild("NoPanel", rootGo), Vector3(0, 0, 0), 8), nullptr);
  EXPECT_EQ(errors.size(), 3u);

  // A strength set afterwards to one that would fling the object stops the spring instead.
  UISpringPosition* sp = UISpringPosition::Begin(panelGo, Vector3(0, 100, 0), 8);
  ASSERT_NE(sp, nullptr);
  errors.clear();
  sp->strength = -5;
  Step(1, kFrame);
  EXPECT_FALSE(sp->enabled());
  EXPECT_EQ(panelGo->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(errors.size(), 1u);
  // Strength 0 is a spring that does not move.
  sp = UISpringPosition::Begin(panelGo, Vector3(0, 100, 0), 0);
  Step(3, kFrame);
  EXPECT_TRUE(sp->enabled());
  EXPECT_EQ(panelGo->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(SpringTest, AHitchCountsForOneSecondAndADestroyedPanelStopsItsSpring) {
  // Strength 1 over a 5 s frame: one second's worth, 1 - e^-1 of the way.
  UISpringPanel* sp = UISpringPanel::Begin(panelGo, Vector3(0, -100, 0), 1);
  Step(1, 5.0);
  EXPECT_NEAR(panelGo->transform()->localPosition().y, -100 * (1 - std::exp(-1.0f)), 1e-2f);
  EXPECT_TRUE(sp->enabled());
  GameObject* plain = AddChild("Plain", rootGo);
  UISpringPosition* pos = UISpringPosition::Begin(plain, Vector3(100, 0, 0), 1);
  pos->ignoreTimeScale = true;  // game time has its own cap on a frame
  Step(1, 5.0);
  EXPECT_NEAR(plain->transform()->localPosition().x, 100 * (1 - std::exp(-1.0f)), 1e-2f);
  EXPECT_TRUE(pos->enabled());

  // The panel goes while the spring runs: nothing moves and nothing breaks.
  const Vector3 before = panelGo->transform()->localPosition();
  engine::Object::DestroyImmediate(panel);
  Step(3, kFrame);
  EXPECT_EQ(panelGo->transform()->localPosition(), before);
  EXPECT_FALSE(sp->enabled());

  // A handler that destroys the object it sprang.
  UISpringPosition* last = UISpringPosition::Begin(plain, Vector3(100, 0, 0), 1000);
  last->onFinished = [plain] { engine::Object::DestroyImmediate(plain); };
  Step(2, kFrame);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SpringTest, ScriptsBeginSpringsAndHearThemFinish) {
  auto state = lua::State::Create();
  state->SetLoader(&ReadSupportChunk);
  state->Bind();
  state->Start();
  state->DoString("function Keep(p, g) panelGo, plainGo = p, g end");
  GameObject* plain = AddChild("Plain", rootGo);
  state->CallFunction("Keep", panelGo, plain);
  state->DoString(R"(
    done = {}
    local sp = UISpringPanel.Begin(panelGo, Vector3.New(0, -100, 0), 8)
    sp.onFinished = function() done[#done + 1] = 'panel' end
    local pos = UISpringPosition.Begin(plainGo, Vector3.New(10, 0, 0), 8)
    pos.ignoreTimeScale = true
    pos.worldSpace = false
    pos.onFinished = function() done[#done + 1] = 'position' end
    strength = sp.strength
  )");
  Step(80, kFrame);
  lua::Results r = state->DoString("return #done, done[1], done[2], strength, UISpringPanel.Begin(panelGo, Vector3.New(0, 0, 0), 0/0)");
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0].ToInt64(), 2);
  EXPECT_EQ(r[1].ToString(), "position");  // the nearer target lands first
  EXPECT_EQ(r[2].ToString(), "panel");
  EXPECT_EQ(r[3].ToDouble(), 8);
  EXPECT_TRUE(r.size() < 5 || r[4].IsNil());
  EXPECT_EQ(panelGo->transform()->localPosition(), Vector3(0, -100, 0));
  EXPECT_EQ(plain->transform()->localPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(errors.size(), 1u);
  state.reset();
}

}  // namespace
