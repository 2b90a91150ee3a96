// Cutscene-actor displays (name and bubble over a cutscene model, facing the active shot camera,
// the bubble scaled by the distance) and time bubbles (countdowns and count-ups as bubble text),
// with the real scene manager, roles, timeline components and a font of fixed metrics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTextWorld.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineItem.h"
#include "engine/timeline/TimelineTrack.h"
#include "hud/BubbleConent.h"
#include "hud/BubbleTime.h"
#include "presentation/CutsceneModels.h"
#include "roles/BaseObjectTab.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Vector3;
using namespace hudtest;

namespace {

constexpr float kEps = 1e-4f;

class BubbleConentTest : public HudTextWorld {
 protected:
  void SetUp() override {
    HudTextWorld::SetUp();
    auto styles = std::make_shared<FontStyleConfig>();
    styles->LoadConfig(
        "ID\tFontSize\tOutlineInfo\tgradientTop\tgradientBottom\tEmotionSize\r\n"
        "1\t30\t\t255|255|0\t255|255|255\t30\r\n"
        "9\t30\t\t255|255|0\t255|255|255\t30\r\n");
    FontStyleConfig::Instance = styles;
  }

  // A description with a body 1.8 high and 0.9 deep, its head-name height 2.
  static std::shared_ptr<BaseObjectTab> Description(float height = 1.8f, float depth = 0.9f) {
    auto tab = std::make_shared<BaseObjectTab>();
    tab->BodyRadius = Vector3(1, height, depth);
    tab->HeadNameHeight = 2;
    return tab;
  }
  // An actor at the origin under `parent` with its display made.
  staticRoleObject* Actor(GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create("actor");
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* actor = go->AddComponent<staticRoleObject>();
    actor->RoleTab = Description();
    actor->CreateHeadNameAndBubble();
    return actor;
  }
  engine::Camera* CameraObject(const char* name, const Vector3& at) {
    auto* camera = GameObject::Create(name)->AddComponent<engine::Camera>();
    camera->transform()->set_position(at);
    return camera;
  }
  // A cutscene with one shot track of two shots; the second shot's camera is active.
  engine::Cutscene* CutsceneWithShots(engine::Camera*& inactive, engine::Camera*& active) {
    auto* cutscene = GameObject::Create("cutscene")->AddComponent<engine::Cutscene>();
    GameObject* group = GameObject::Create("group");
    group->transform()->SetParent(cutscene->transform(), false);
    group->AddComponent<engine::GlobalTrackGroup>();
    GameObject* track = GameObject::Create("shots");
    track->transform()->SetParent(group->transform(), false);
    track->AddComponent<engine::ShotTrack>();
    inactive = CameraObject("shot 1", Vector3(0, 1.8f, -20));
    active = CameraObject("shot 2", Vector3(0, 1.8f, -10));
    inactive->gameObject()->SetActive(false);
    for (engine::Camera* c : {inactive, active}) {
      GameObject* shot = GameObject::Create("shot");
      shot->transform()->SetParent(track->transform(), false);
      shot->AddComponent<engine::CameraShot>()->shotCamera = c;
    }
    return cutscene;
  }
};

TEST_F(BubbleConentTest, ActorsModelCreatesItsDisplay) {
  staticRoleObject* actor = Actor();
  auto* d = dynamic_cast<BubbleConent*>(actor->HeadNameObj.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->parentRoleObject.get(), actor);
  EXPECT_EQ(d->gameObject()->name(), "HeadName");
  EXPECT_NEAR(d->transform()->localPosition().y, 2, kEps);
  EXPECT_EQ(d->gameObject()->layer(), ConstDefine::Layer::Player);
  ASSERT_TRUE(d->Root && d->BubbleRoot);
  EXPECT_EQ(d->BubbleRoot->gameObject()->layer(), ConstDefine::Layer::Player);
  // Not registered: the manager's font rebuilds do not reach it.
  EXPECT_TRUE(manager->allHeadName.empty());
  // Body sizes: its own description, the mount's while riding, the defaults without one.
  EXPECT_NEAR(actor->BodyRadius(), 0.9f, kEps);
  EXPECT_NEAR(actor->BodyHeight(), 1.8f, kEps);
  actor->IsRideHorse = true;
  EXPECT_NEAR(actor->BodyRadius(), 1.5f, kEps);
  auto* horse = GameObject::Create("horse")->AddComponent<staticHorseObject>();
  horse->RoleTab = Description(2.5f, 3);
  actor->Horse = horse;
  EXPECT_NEAR(actor->BodyRadius(), 3, kEps);
  EXPECT_NEAR(actor->BodyHeight(), 2.5f, kEps);
  auto* bare = GameObject::Create("bare")->AddComponent<staticRoleObject>();
  EXPECT_NEAR(bare->BodyRadius(), 0.7f, kEps);
  bare->CreateHeadNameAndBubble();  // no description: no display
  EXPECT_FALSE(bare->HeadNameObj);
}

TEST_F(BubbleConentTest, BubbleScaleFollowsTheDistanceToTheShotCamera) {
  engine::Camera *inactive = nullptr, *active = nullptr;
  engine::Cutscene* cutscene = CutsceneWithShots(inactive, active);
  staticRoleObject* actor = Actor(cutscene->gameObject());
  auto* d = dynamic_cast<BubbleConent*>(actor->HeadNameObj.get());
  d->ShowBubble("hello", 30, 0);
  // The display sits at the body height; r = 0.9 + 0.1, so the camera at m stands m + 1 away.
  const struct {
    float m, scale;
  } cases[] = {{9, 2.4f}, {12, 2.4f}, {4, 1.0f}, {10.5f, 2.1f}, {7.5f, 7.5f / 4}, {20, 4}};
  for (const auto& c : cases) {
    active->transform()->set_position(Vector3(0, 1.8f, -(c.m + 1)));
    player->Step(0.1f);
    EXPECT_EQ(d->ShowCamera(), active) << c.m;
    EXPECT_NEAR(d->BubbleRoot->localScale().x, c.scale, 1e-3f) << c.m;
  }
  // Facing the shot camera; the bubble root pulled 1 toward it and raised by 0.4.
  EXPECT_NEAR(d->transform()->position().y, 1.8f, kEps);
  const Vector3 root = d->BubbleRoot->position();
  EXPECT_NEAR(root.z, -1, 1e-3f);
  EXPECT_NEAR(root.y, 1.8f + 0.4f, 1e-3f);
  // The bubble objects stand 0.45 above the bubble root and are never lowered at the screen top.
  EXPECT_NEAR(d->BubbleGlyphs.obj->transform()->localPosition().y, 0.45f, kEps);
  // A shot height set by the bubble moves the display at the next placement.
  d->ShowBubble("again", 30, 3);
  player->Step(0.1f);
  EXPECT_NEAR(d->transform()->localPosition().y, 3, kEps);
}

TEST_F(BubbleConentTest, WithoutACutsceneTheMainCameraIsFaced) {
  engine::Camera* main = CameraObject("Main Camera", Vector3(0, 1.8f, -10));
  main->gameObject()->set_tag("MainCamera");
  staticRoleObject* actor = Actor();
  actor->SetRoleScale(2);
  auto* d = dynamic_cast<BubbleConent*>(actor->HeadNameObj.get());
  d->ShowHeadName("ab", 1);
  EXPECT_TRUE(d->showroleName);
  ASSERT_TRUE(d->TextMesh);
  EXPECT_EQ(d->TextMesh->vertices().size(), 8u);
  // A name alone does not place the display: it keeps where it was made.
  player->Step(0.1f);
  EXPECT_TRUE(d->Root->gameObject()->activeSelf());
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  EXPECT_NEAR(d->transform()->localPosition().y, 2, kEps);
  d->ShowBubble("hello", 1, 0);
  player->Step(0.1f);
  EXPECT_EQ(d->ShowCamera(), main);
  EXPECT_TRUE(d->BubbleRoot->gameObject()->activeSelf());
  // Body height 1.8 times the actor's scale.
  EXPECT_NEAR(d->transform()->localPosition().y, 3.6f, kEps);
  // Riding: the mount's head-name height.
  auto* horse = GameObject::Create("horse")->AddComponent<staticHorseObject>();
  horse->RoleTab = [] {
    auto t = std::make_shared<BaseObjectTab>();
    t->HeadNameHeight = 2.5f;
    return t;
  }();
  actor->IsRideHorse = true;
  actor->Horse = horse;
  player->Step(0.1f);
  EXPECT_NEAR(d->transform()->localPosition().y, 5, kEps);
  // The bubble ends on time and its root goes off; the name root stays.
  Seconds(1);
  EXPECT_FALSE(d->bShowBubble);
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  EXPECT_TRUE(d->Root->gameObject()->activeSelf());
  // Ending it early clears the wish as well.
  d->ShowBubble("x", 10, 0);
  d->HideBubbleTextEmotion();
  EXPECT_FALSE(d->bShowBubble);
}

class BubbleTimeTest : public BubbleConentTest {
 protected:
  // The texts the display's bubble showed while frames of `dt` ran for `seconds`, and whether
  // the timer stopped.
  std::vector<std::string> Shown(HeadName* d, BubbleTime* timer, float seconds, float dt = 0.1f) {
    std::vector<std::string> texts;
    const auto note = [&] {
      if (!d->IsBubbleShowing()) return;
      const std::string t = d->BubbleTextUtf8();
      if (texts.empty() || texts.back() != t) texts.push_back(t);
    };
    note();
    for (float at = 0; at < seconds && !timer->mStop; at += dt) {
      player->Step(dt);
      note();
    }
    return texts;
  }
  static std::string Time(int s) { return UITools::FormatTimeString(s, false); }
};

TEST_F(BubbleTimeTest, CountdownShowsTheRemainingWholeSecondsAndEndsAfterZero) {
  RoleObject* r = NamedPlayer(2, "");
  HeadName* d = DisplayOf(r);
  ASSERT_TRUE(d);
  auto* timer = r->gameObject()->AddComponent<BubbleTime>();
  timer->SetTimeValue(d, 3.5f, TimeChangeType::SubTime);
  const std::vector<std::string> shown = Shown(d, timer, 10);
  EXPECT_EQ(shown, (std::vector<std::string>{Time(4), Time(3), Time(2), Time(1)}));
  EXPECT_TRUE(timer->mStop);
  EXPECT_FALSE(d->IsBubbleShowing());
  // It stops one frame after reaching 0.
  timer->SetTimeValue(d, 0.35f, TimeChangeType::SubTime);
  for (int i = 0; i < 4; ++i) player->Step(0.1f);
  EXPECT_EQ(timer->mTimeValue, 0);
  EXPECT_FALSE(timer->mStop);
  player->Step(0.1f);
  EXPECT_TRUE(timer->mStop);
  // A second countdown on the same role starts again from its own value.
  timer->SetTimeValue(d, 2, TimeChangeType::SubTime);
  EXPECT_FALSE(timer->mStop);
  EXPECT_EQ(Shown(d, timer, 10), (std::vector<std::string>{Time(2), Time(1)}));
  // Stopped, it shows nothing more.
  timer->SetTimeValue(d, 5, TimeChangeType::SubTime);
  timer->StopTimer();
  Seconds(2);
  EXPECT_EQ(d->BubbleTextUtf8(), Time(5));
}

TEST_F(BubbleTimeTest, CountUpShowsItsTotalUntilItEnds) {
  RoleObject* r = NamedPlayer(2, "");
  HeadName* d = DisplayOf(r);
  auto* timer = r->gameObject()->AddComponent<BubbleTime>();
  timer->SetTimeValue(d, 10, TimeChangeType::AddTime);
  const float start = engine::Time::time();
  EXPECT_EQ(Shown(d, timer, 20, 0.25f), (std::vector<std::string>{Time(10)}));
  EXPECT_TRUE(timer->mStop);
  EXPECT_NEAR(engine::Time::time() - start, 10.25f, 0.05f);
  // Without a display it does nothing.
  auto* loose = GameObject::Create("loose")->AddComponent<BubbleTime>();
  loose->SetTimeValue(nullptr, 3, TimeChangeType::SubTime);
  Seconds(1);
  EXPECT_NEAR(loose->mTimeValue, 3, kEps);
}

}  // namespace
