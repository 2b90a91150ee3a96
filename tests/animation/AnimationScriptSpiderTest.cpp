/*
 * Tests the script that hangs a spider monster on a thread, moving it between a pause, a climb and
 * a descent until it is ended. The fixture loads a monster on flat ground, and Start attaches the
 * script either already hanging or at the opening spit. Tests then set a height or a state's end
 * time directly and step the world, checking state, height, clip and the two ends of the thread.
 * Height is measured from the ground, and waits end on the first frame past a given moment, so
 * positions in mid-move are compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/AnimationPorts.h"
#include "animation/AnimationScriptSpider.h"
#include "animation/ClipFixtures.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Random.h"
#include "roles/RoleTestWorld.h"

using engine::Vector3;
using namespace roletest;
using Spider = AnimationScriptSpider;

namespace {

constexpr float kGround = 1;

// A flat ground at height 1 over x and z in [-100, 100].
void Ground() {
  // Builds two triangles that share a diagonal. Their corners are ordered so that the cross
  // product of the edges points up, making the upper side the front.
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices({Vector3(-100, kGround, -100), Vector3(100, kGround, -100), Vector3(100, kGround, 100),
                      Vector3(-100, kGround, 100)});
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  engine::GameObject* go = engine::GameObject::Create("ground");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// An effect pool that keeps the thread's delivery until the test hands it over.
class HeldEffects : public IAnimationEffects {
 public:
  std::function<void(engine::GameObject*)> arrived;
  std::vector<std::string> deleted;
  // Holds one callback, so a second request would replace the first. Nothing is delivered until a
  // test calls arrived itself.
  void LoadEffect(const std::string&, Arrived done) override { arrived = std::move(done); }
  void DeleteEffect(const std::string& path, engine::GameObject*) override { deleted.push_back(path); }
};

// A shown spider monster on the ground at (3, 1, 4): its description "spider.txt" has the bone
// "chest" and the clips "normalstand", "tusi" (1 s), "paqiang", "paqiang_xiahua" and "paqiang_stand".
class AnimationScriptSpiderTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;  // no visibility tick: the spider stays shown as the tests set it
    Ground();
    // 31 keys over one second. The spit's duration is read from this clip, so changing its length
    // changes the timings expected of the opening state.
    res.assets["tusi.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 1, 0}, true, 31, 1), "tusi.clip");
    config.roles["spider.txt"] =
        Description(Columns({"spider", "hero_bone.prefab", "root", "normalstand|tusi|paqiang|paqiang_xiahua|paqiang_stand",
                             "ns.clip|tusi.clip|ns.clip|ns.clip|ns.clip", "body.txt"}));
    spider = RoleObject::CreateMonster("spider.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
    spider->transform()->set_position(Vector3(3, kGround, 4));
    spider->IsInScreen = spider->ShowRole = true;
    spider->IsLoadNow = true;
    spider->LoadSurface("spider.txt");
    Step();
    // A fatal failure in SetUp keeps the test body from running on a monster that has not loaded.
    ASSERT_EQ(spider->IsLoading, BaseObject::LoadingType::Finish);
  }
  // With create true the spider starts in its pause, already in the air; with false it starts on
  // the ground with the spit. Returns null if the role holds no spider script.
  Spider* Start(bool create) {
    spider->AddAnimationScript(Spider::kScriptId, create);
    return dynamic_cast<Spider*>(spider->AnimationScript.get());
  }
  float Height() const { return spider->transform()->position().y - kGround; }
  void SetHeight(float h) { spider->transform()->set_position(Vector3(3, kGround + h, 4)); }
  // Ends on the first frame strictly later than the given time, so it may overshoot by up to one
  // frame.
  void StepPast(float time) {
    while (engine::Time::time() <= time) Step();
  }

  RoleObject* spider = nullptr;
};

TEST_F(AnimationScriptSpiderTest, TheFactoryKnowsOnlyTheSpiderAndReusesItOnTheObject) {
  EXPECT_EQ(AnimationScriptBase::GetScript(2, spider->gameObject()), nullptr);
  EXPECT_EQ(AnimationScriptBase::GetScript(0, spider->gameObject()), nullptr);
  EXPECT_EQ(AnimationScriptBase::GetScript(1, nullptr), nullptr);
  AnimationScriptBase* first = AnimationScriptBase::GetScript(1, spider->gameObject());
  ASSERT_NE(dynamic_cast<Spider*>(first), nullptr);
  // Asking again returns the component already on the object, so a spider never carries two
  // scripts moving it at once.
  EXPECT_EQ(AnimationScriptBase::GetScript(1, spider->gameObject()), first);
}

TEST_F(AnimationScriptSpiderTest, ASpiderCreatedInTheStateHangsOnItsThreadAtARandomHeight) {
  Spider* s = Start(true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state, Spider::State::Stand);
  EXPECT_EQ(s->GroundPosition, Vector3(3, kGround, 4));
  // The height and the length of the pause are drawn at random, so the checks are on ranges. No
  // frame has passed since Start, which lets the remaining time stand for the whole pause.
  EXPECT_GE(Height(), 0);
  EXPECT_LE(Height(), s->MaxHeight);
  EXPECT_EQ(spider->MonsterAnimStateAnimName, "paqiang_stand");
  EXPECT_GE(s->StateEndTime - engine::Time::time(), s->StandTime.x);
  EXPECT_LE(s->StateEndTime - engine::Time::time(), s->StandTime.y);
  Step();
  EXPECT_TRUE(spider->IsPlaying("paqiang_stand"));
  // The thread, on the line renderer the spider was given, from 15 above the ground to the chest.
  ASSERT_NE(s->Line.get(), nullptr);
  ASSERT_EQ(s->Line->positionCount(), 2);
  EXPECT_EQ(s->Line->GetPosition(0), Vector3(3, kGround + 15, 4));
  EXPECT_EQ(s->Line->GetPosition(1), spider->FindBone("chest")->position());
  EXPECT_EQ(s->Line->gameObject()->layer(), ConstDefine::Layer::EffectBlend);
}

TEST_F(AnimationScriptSpiderTest, AfterItsPauseASpiderNearTheTopDescendsAndOneNearTheGroundClimbs) {
  Spider* s = Start(true);
  struct Case {
    float height;
    Spider::State next;
  } cases[] = {{7.5f, Spider::State::Down}, {0.5f, Spider::State::Up}};
  for (const Case& c : cases) {
    // A single draw could give the expected state by luck. Repeating it shows that near either
    // limit the direction is forced.
    for (int draw = 0; draw < 20; ++draw) {  // whatever the coin says
      SetHeight(c.height);
      s->BeginStand();
      // Makes the pause end on the next frame, without waiting for its random length.
      s->StateEndTime = engine::Time::time();
      Step();
      ASSERT_EQ(s->state, c.next) << "at " << c.height << " m, draw " << draw;
    }
  }
}

TEST_F(AnimationScriptSpiderTest, AClimbStopsAtTheHighestPointAndTakesItsLengthOverTheSpeed) {
  Spider* s = Start(true);
  SetHeight(7);
  // Equal limits leave nothing to chance: the climb asks for exactly 3. From 7 that would reach
  // 10, so it is cut to 1 to stop at 8, and the time follows the shortened distance.
  s->UpLenght = engine::Vector2(3, 3);
  s->BeginUp();
  const float start = s->StateStartTime;
  EXPECT_FLOAT_EQ(s->StateEndTime - start, 1);
  EXPECT_EQ(s->EndPosition, Vector3(3, kGround + 8, 4));
  Step();
  EXPECT_TRUE(spider->IsPlaying("paqiang"));
  StepPast(start + 0.5f);
  EXPECT_NEAR(Height(), 7.5f, 0.03f);
  StepPast(start + 1);
  EXPECT_EQ(s->state, Spider::State::Stand);
  // Exact, not approximate: on finishing, the spider is placed on the end position, so the frame's
  // overshoot does not add to the height.
  EXPECT_FLOAT_EQ(Height(), 8);
}

TEST_F(AnimationScriptSpiderTest, TheSpitShootsTheThreadUpThenTheSpiderClimbs) {
  Spider* s = Start(false);
  EXPECT_EQ(s->state, Spider::State::Begin);
  EXPECT_FLOAT_EQ(s->StateEndTime - s->StateStartTime, 1);  // the length of "tusi"
  const float start = s->StateStartTime;
  Step();
  EXPECT_TRUE(spider->IsPlaying("tusi"));
  ASSERT_NE(s->Line.get(), nullptr);
  EXPECT_EQ(s->Line->GetPosition(0), Vector3(3, kGround + 0.5f, 4));  // not yet shot
  StepPast(start + 0.75f);
  // The thread stays at 0.5 for the first half of the spit, then its upper end rises 14.5 in the
  // second half. At 0.75 s that is 0.5 + 14.5 * 0.25 * 2 = 7.75 above the ground. The real frame
  // time is used because the wait overshoots.
  EXPECT_NEAR(s->Line->GetPosition(0).y, kGround + 0.5f + 14.5f * (engine::Time::time() - start - 0.5f) * 2, 1e-3f);
  StepPast(start + 1.0f);
  EXPECT_EQ(s->state, Spider::State::Up);
  EXPECT_EQ(s->Line->GetPosition(0), Vector3(3, kGround + 15, 4));
}

TEST_F(AnimationScriptSpiderTest, TheEndSlidesToTheGroundRemovesTheScriptAndTheSpiderStands) {
  Spider* s = Start(true);
  SetHeight(6);
  s->OnEnd();
  EXPECT_TRUE(s->IsEnd);
  EXPECT_EQ(s->state, Spider::State::Down);
  // Clearing the name releases the role from the hanging clip, so it can return to its normal
  // stand once the script is gone.
  EXPECT_EQ(spider->MonsterAnimStateAnimName, "");
  const float start = s->StateStartTime;
  StepPast(start + 0.4f);
  // The slide from 6 takes 0.8 s, so half the time leaves half the height.
  EXPECT_NEAR(Height(), 3, 0.2f);
  StepPast(start + 0.8f);
  // The script is gone from both the role and its object, so s is not used from here on.
  EXPECT_EQ(spider->AnimationScript.get(), nullptr);
  EXPECT_EQ(spider->gameObject()->GetComponent<Spider>(), nullptr);
  EXPECT_FLOAT_EQ(Height(), 0);
  Step();
  EXPECT_TRUE(spider->IsPlaying("normalstand"));
}

TEST_F(AnimationScriptSpiderTest, AHiddenSpiderDoesNotMoveAndALateThreadAfterTheReleaseIsIgnored) {
  HeldEffects effects;
  // Installed before the script starts, so that the request for the thread comes to this pool.
  AnimationPorts::SetEffects(&effects);
  Spider* s = Start(true);
  SetHeight(4);
  s->UpLenght = engine::Vector2(2, 2);
  s->BeginUp();
  spider->ShowRole = false;
  Step(10);
  // Ten frames pass without movement while hidden. The climb resumes when the spider is shown
  // again.
  EXPECT_FLOAT_EQ(Height(), 4);
  spider->ShowRole = true;
  Step(10);
  EXPECT_GT(Height(), 4);
  spider->DestroyAnimationScript();  // the model is released
  EXPECT_TRUE(s->isDestroy);
  // The effect is given back by its path even though no thread was ever delivered.
  EXPECT_EQ(effects.deleted, std::vector<std::string>{s->ResPath});
  ASSERT_TRUE(effects.arrived);
  engine::GameObject* late = engine::GameObject::Create("late_thread");
  engine::GameObject::Create("line")->transform()->SetParent(late->transform(), false);
  // The delivery arrives after the release. The script must not take hold of the object, so both
  // of its handles stay null.
  effects.arrived(late);
  EXPECT_EQ(s->Line.get(), nullptr);
  EXPECT_EQ(s->LineGo.get(), nullptr);
  // The pool is a local object, so the port must let go of it before the test returns.
  AnimationPorts::SetEffects(nullptr);
}

}  // namespace
