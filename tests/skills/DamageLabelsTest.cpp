// The damage and experience label pools over a template from a real bundle in the resource cache,
// and buff icons flying to the screen in front of a main camera, on frames the tests choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "resource/ResourceManager.h"
#include "skills/BuffFly.h"
#include "skills/UIDamageLabelMgr.h"
#include "ui/UiTestSupport.h"

namespace {

using engine::Vector3;

constexpr const char* kLabel = "GUIResource/UIPrefab/singleLabel.prefab";

class DamageLabelsTest : public uitest::UiTest {
 protected:
  // The pools take their template from the cache and do not load it, so the bundle must be loaded
  // and settled before a test creates a pool.
  void SetUp() override {
    UiTest::SetUp();
    engine::TemplateBuilder b("singleLabel");
    b.Child("num").Component("UILabel").Field("text", "0");
    Single(kLabel, b.ToText());
    rm->Load(kLabel, true, engine::Variant(), AsyncLoadCallBack());
    ASSERT_TRUE(Settle());
    ASSERT_NE(rm->LoadFromCache(kLabel), nullptr);
    parent = engine::GameObject::Create("labels");
    labels = UIDamageLabelMgr::Instance();
  }
  // One frame of 0.25 s, then the countdown.
  void Frame() {
    player->Step(0.25);
    labels->OnUpdate();
  }

  engine::GameObject* parent = nullptr;
  std::shared_ptr<UIDamageLabelMgr> labels;
};

TEST_F(DamageLabelsTest, APoolIsMadeOnceOfHiddenCopiesUnderItsParent) {
  // A count of 0 leaves the list null rather than empty, so the call with 3 still finds no pool
  // and makes one. The call with 5 then leaves those three labels alone.
  labels->CreateSingleLabelList(parent, kLabel, 0);
  EXPECT_FALSE(labels->mSingleDamageLabelList) << "no pool of no labels";
  labels->CreateSingleLabelList(parent, kLabel, 3);
  labels->CreateSingleLabelList(parent, kLabel, 5);
  ASSERT_TRUE(labels->mSingleDamageLabelList);
  ASSERT_EQ(labels->mSingleDamageLabelList->size(), 3u) << "a second create with another count changes nothing";
  for (const UIDamageLabel& l : *labels->mSingleDamageLabelList) {
    ASSERT_TRUE(l.obj.get());
    EXPECT_FALSE(l.obj->activeSelf());
    EXPECT_EQ(l.obj->transform()->parent(), parent->transform());
  }
  labels->CreateDoubleLabelList(parent, "GUIResource/UIPrefab/none.prefab", 2);
  EXPECT_FALSE(labels->mDoubleDamageLabelList) << "a template that is not cached makes no pool";
  EXPECT_TRUE(HasError("none.prefab"));
  EXPECT_EQ(labels->GetFreeDoubleLabel(0, 1), nullptr);
  EXPECT_EQ(labels->GetFreeExpLabel(1), nullptr);
}

TEST_F(DamageLabelsTest, ADelayedLabelShowsAfterItsDelayAndHidesAfterItsVisibleTime) {
  labels->CreateSingleLabelList(parent, kLabel, 2);
  // At 0.25 s a frame, the first label's 0.5 s run out at the second update, the same one in which
  // the other uses up its 0.5 s delay. That one then shows for 1 s, four updates, and hides at the
  // sixth.
  engine::GameObject* now = labels->GetFreeSingleLabel(0, 0.5f);
  engine::GameObject* later = labels->GetFreeSingleLabel(0.5f, 1);
  ASSERT_TRUE(now && later);
  EXPECT_NE(now, later);
  EXPECT_TRUE(now->activeSelf()) << "no delay shows at once";
  std::string shown;
  for (int frame = 1; frame <= 6; ++frame) {
    Frame();
    shown += std::string(now->activeSelf() ? "1" : "0") + (later->activeSelf() ? "1" : "0") + " ";
  }
  EXPECT_EQ(shown, "10 01 01 01 01 00 ")
      << "the delayed label shows after the second update and hides at the sixth";
  EXPECT_EQ(labels->GetFreeSingleLabel(0, 1), now) << "free labels are handed out again in creation order";
}

TEST_F(DamageLabelsTest, WithEveryLabelInUseTheFirstIsTakenOver) {
  labels->CreateSingleLabelList(parent, kLabel, 2);
  // Both labels get 3 s, so neither is free when the third request comes, and the first in the
  // list is reused with the new delay and visible time.
  engine::GameObject* first = labels->GetFreeSingleLabel(0, 3);
  labels->GetFreeSingleLabel(0, 3);
  EXPECT_EQ(labels->GetFreeSingleLabel(0.5f, 1), first);
  EXPECT_FALSE(first->activeSelf()) << "taken over with a delay, it waits again";
  EXPECT_FLOAT_EQ(labels->mSingleDamageLabelList->front().visableTime, 1);

  // The entry stays in the list with a dead reference, and the countdown has to get past it. After
  // five frames, 1.25 s, the second label still has 1.75 s left, so no living label is free and
  // the request falls to the first entry, whose object is gone.
  engine::Object::DestroyImmediate((*labels->mSingleDamageLabelList)[0].obj.get());
  Frame();
  Frame();
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(labels->GetFreeSingleLabel(0, 1), nullptr) << "a destroyed label is skipped, the first is taken over";
}

TEST_F(DamageLabelsTest, ExperienceLabelsHaveNoDelayAndClearDropsEveryPool) {
  labels->CreateExpLabelList(parent, kLabel, 1);
  // The first request would end after 0.5 s, exactly the two frames below. The second sets 2 s on
  // the same label, so it is still showing.
  engine::GameObject* exp = labels->GetFreeExpLabel(0.5f);
  ASSERT_TRUE(exp);
  EXPECT_TRUE(exp->activeSelf());
  EXPECT_EQ(labels->GetFreeExpLabel(2), exp);
  Frame();
  Frame();
  EXPECT_TRUE(exp->activeSelf()) << "taking it over restarted its visible time";
  labels->Clear();
  EXPECT_FALSE(labels->mExpLabelList);
  player->Step(0.25);
  EXPECT_EQ(engine::GameObject::Find("singleLabel(Clone)"), nullptr);
  labels->CreateExpLabelList(parent, kLabel, 2);
  ASSERT_TRUE(labels->mExpLabelList);
  EXPECT_EQ(labels->mExpLabelList->size(), 2u) << "a cleared pool can be made again";
}

// ---- buff flyers ----

class BuffFlyTest : public DamageLabelsTest {
 protected:
  void SetUp() override {
    DamageLabelsTest::SetUp();
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    cam = camObject->AddComponent<engine::Camera>();
  }
  BuffFly* Flyer(Vector3 at, Vector3 scale = Vector3(1, 1, 1)) {
    engine::GameObject* go = engine::GameObject::Create("buff");
    go->transform()->set_position(at);
    go->transform()->set_localScale(scale);
    return go->AddComponent<BuffFly>();
  }
  engine::Camera* cam = nullptr;
  std::vector<std::string> calls;
};

TEST_F(BuffFlyTest, AfterItsWaitTheFlyerGoesUnderTheCameraAndGrowsWithItsDistance) {
  ASSERT_EQ(engine::Camera::main(), cam);
  BuffFly* fly = Flyer(Vector3(0, 0, 30), Vector3(2, 2, 2));
  // The numbers are wait, move time and linger time. After a wait the end point is read as a
  // viewport point: (0.5, 0.5) at a depth of 30 lies at (0, 0, 30) before the camera, where the
  // flyer already is, so its speed comes out as 0.
  fly->InitMsg(0.1f, 0.5f, 1, Vector3(0.5f, 0.5f, 0),
               [this](engine::GameObject* go) { calls.push_back("wait:" + go->name()); },
               [this](engine::GameObject* go) { calls.push_back("arrived:" + go->name()); });
  player->Step(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"wait:buff"}));
  EXPECT_EQ(fly->transform()->parent(), cam->transform());
  EXPECT_FLOAT_EQ(fly->mObjToCam, 30);
  EXPECT_NEAR(fly->mEndPos.z, 30, 1e-3) << "the screen centre at the icon's depth, in the camera's space";
  EXPECT_NEAR(fly->mSpeed, 0, 1e-3);
  player->Step(0.1);
  EXPECT_NEAR(fly->transform()->localScale().x, 4, 1e-3) << "30 units away: twice the base scale";
  // At a speed of 0 the step does not carry the flyer away from the position set by hand, so it
  // measures exactly this distance. Over the base scale of 2, the readings 4 and 3 fit a factor of
  // 1 + (distance - 10) / 20; the nearer point gives 1.
  fly->transform()->set_localPosition(Vector3(0, 0, 20));
  player->Step(0.1);
  EXPECT_NEAR(fly->transform()->localScale().x, 3, 1e-3) << "20 units: one and a half times";
  fly->transform()->set_localPosition(Vector3(0, 0, 9));
  player->Step(0.1);
  EXPECT_NEAR(fly->transform()->localScale().x, 2, 1e-3) << "under 10 units: the base scale";
  // The move has used 0.3 s of its 0.5 s, and this step takes it to 0.55 s, past its end. The four
  // steps after it use up the 1 s linger exactly, so the object is still there until one more
  // step.
  player->Step(0.25);
  EXPECT_EQ(calls.back(), "arrived:buff");
  for (int i = 0; i < 4; ++i) player->Step(0.25);
  ASSERT_TRUE(engine::GameObject::Find("buff")) << "it lingers for its delete time";
  player->Step(0.1);
  EXPECT_EQ(engine::GameObject::Find("buff"), nullptr) << "destroyed in the first step after its linger";
}

TEST_F(BuffFlyTest, WithoutAWaitTheEndPointIsALocalPointAndNoMoveTimeLingersAtOnce) {
  BuffFly* fly = Flyer(Vector3(0, 0, 0));
  // With no wait, 10 units in 2 s give a speed of 5, and 0.2 s moves the flyer by 1. A zero wait
  // does not run the wait callback, and 0.4 s into the move there is no arrival, which the empty
  // call list at the end relies on.
  fly->InitMsg(0, 2, 0.3f, Vector3(10, 0, 0), [this](engine::GameObject*) { calls.push_back("wait"); },
               [this](engine::GameObject*) { calls.push_back("arrived"); });
  player->Step(0.2);
  EXPECT_EQ(fly->transform()->parent(), nullptr);
  EXPECT_NEAR(fly->transform()->localPosition().x, 1, 1e-4) << "at the speed it already has, 5";

  BuffFly* still = Flyer(Vector3(3, 0, 0));
  still->InitMsg(0.1f, 0, 0.3f, Vector3(0.5f, 0.5f, 0), BuffFly::OnWaitEnd(), [this](engine::GameObject*) {
    calls.push_back("still arrived");
  });
  player->Step(0.1);
  player->Step(0.1);
  EXPECT_EQ(still->transform()->parent(), nullptr) << "no wait-end callback: not moved under the camera";
  EXPECT_FLOAT_EQ(still->transform()->position().x, 3);
  EXPECT_EQ(calls, std::vector<std::string>{}) << "no move time: no arrival";
}

TEST_F(BuffFlyTest, TheScriptsMakeTheCallbacksFromLuaFunctions) {
  engine::GameObject* go = Flyer(Vector3(0, 0, 12))->gameObject();
  // The wait ends after one step of 0.05 s and the 0.1 s move after two more, so the four steps
  // cover both callbacks. The script sets mDeleteTime after InitMsg, which was given 0 for it.
  host->luaState->DoString(R"(
    buff_calls = {}
    function StartFly(go)
      local fly = go:GetComponent(typeof(BuffFly))
      fly:InitMsg(0.05, 0.1, 0, Vector3.New(0.5, 0.5, 0),
          BuffFly.OnWaitEnd(function(o) buff_calls[#buff_calls + 1] = 'wait:' .. o.name end),
          BuffFly.OnTransEnd(function(o) buff_calls[#buff_calls + 1] = 'end:' .. o.name end))
      fly.mDeleteTime = 0.2
    end)");
  host->CallFunction("StartFly", go);
  for (int i = 0; i < 4; ++i) player->Step(0.05);
  EXPECT_EQ(Lua("table.concat(buff_calls, ' ')"), "wait:buff end:buff");
  // select(2, ...) drops the success flag of pcall and leaves the error text: a number is refused
  // when the callback is made, not later when it would run.
  EXPECT_EQ(Lua("select(2, pcall(BuffFly.OnWaitEnd, 5))").find("expected function") != std::string::npos, true);
}

}  // namespace
