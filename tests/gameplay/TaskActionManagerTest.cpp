// Task-action sequences: the table's action lists, timed starts on live roles, the end of a
// sequence and the UI lock, and movie rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "gameplay/TaskActionConfig.h"
#include "gameplay/TaskActionManager.h"
#include "presentation/MovieClip.h"
#include "roles/RolesPorts.h"
#include "toolkit/UIEventCamera.h"

namespace {

// Role resources answered at once: an effect template for ".prefab" paths, a clip for the rest.
struct InstantRoleRes : IRoleResources {
  void LoadRoleRes(int32_t, const std::string& path, bool, bool, bool, float, bool, LoadRequestType, engine::Variant obj,
                   AsyncLoadCallBack callback) override {
    requested.push_back(path);
    engine::Object* res = nullptr;
    if (path.ends_with(".prefab")) {
      engine::GameObject* templ = engine::GameObject::Create("template " + path);
      templ->SetActive(false);
      templates.emplace_back(templ);
      res = templ;
    } else {
      auto* clip = engine::Object::New<engine::AudioClip>();
      clips.emplace_back(clip);
      res = clip;
    }
    if (callback) callback(std::move(obj), res);
  }
  void ReleaseRes(const std::string& path, int32_t count) override { released.push_back(path + "x" + std::to_string(count)); }
  std::vector<std::string> requested, released;
  std::vector<engine::Ref<engine::GameObject>> templates;
  std::vector<engine::Ref<engine::AudioClip>> clips;
};

class TaskActionManagerTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    gameplaytest::GameplayTest::SetUp();
    RolesPorts::SetRoleRes(&res);
    manager = sceneObject->GetComponent<TaskActionManager>();
    auto* events = engine::GameObject::Create("UICamera");
    events->AddComponent<engine::Camera>();
    uiCamera = events->AddComponent<toolkit::UIEventCamera>();
    table = NewConfigInstance<TaskActionConfig>();
    table->LoadConfig(
        "ID\tIsLock\tAllTime\tMovie\tActionParams\r\n"
        // On the main player: a looping dance, an effect at 0.5 s, a looping sound and a once-only
        // sound at 1 s, and an effect at 3 s, past the sequence's 2 s.
        "1\t1\t2\t\t0;0;1;dance&true|0;0.5;2;Effect/glow.prefab|0;1;3;Sound/hum.wav&1|0;1;3;Sound/ding.wav|0;3;2;Effect/late.prefab\r\n"
        // On the triggering role, unlocked: two effects at the same time.
        "2\t0\t5\t\t-1;0.2;2;Effect/a.prefab|-1;0.2;2;Effect/b.prefab|7;0.2;2;Effect/npc.prefab\r\n"
        "3\t1\t5\tMovie/quest.txt\t0;0;2;Effect/never.prefab\r\n"
        "4\t0\t5\t\t0;0;4;greeting&3|9;1;5;|bad entry\r\n");
    main = MainPlayerAt(engine::Vector3(0, 0, 0));
    main->IsLoading = BaseObject::LoadingType::Finish;
  }
  void TearDown() override {
    RolesPorts::SetRoleRes(nullptr);
    gameplaytest::GameplayTest::TearDown();
  }
  bool Locked() const { return !uiCamera->useMouse && !uiCamera->useTouch; }
  // The objects the sequence placed under `role`, by name.
  std::vector<std::string> Under(RoleObject* role) {
    std::vector<std::string> names;
    engine::Transform* t = role->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      const std::string& name = t->GetChild(i)->gameObject()->name();
      if (name.starts_with("template") || name.starts_with("audio_")) names.push_back(name);
    }
    return names;
  }

  InstantRoleRes res;
  TaskActionManager* manager = nullptr;
  toolkit::UIEventCamera* uiCamera = nullptr;
  std::shared_ptr<TaskActionConfig> table;
  RoleObject* main = nullptr;
};

TEST_F(TaskActionManagerTest, TheTableCutsItsActionsAndKeepsTheGoodOnes) {
  const std::shared_ptr<TaskActionTab> row = table->GetTab(1);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->IsLock);
  EXPECT_FLOAT_EQ(row->AllTime, 2);
  ASSERT_EQ(row->ActionParams.size(), 5u);
  EXPECT_EQ(row->ActionParams[2].Type, TaskActionType::Sound);
  EXPECT_FLOAT_EQ(row->ActionParams[2].Time, 1);
  EXPECT_EQ(row->ActionParams[2].ActionParams, (std::vector<std::string>{"Sound/hum.wav", "1"}));
  EXPECT_EQ(table->GetTab(2)->ActionParams[0].Role, -1);
  const std::shared_ptr<TaskActionTab> four = table->GetTab(4);
  ASSERT_EQ(four->ActionParams.size(), 2u) << "the entry that is no action is left out";
  EXPECT_EQ(four->ActionParams[1].ActionParams, std::vector<std::string>{""});
  EXPECT_TRUE(HasError("\"bad entry\""));
}

TEST_F(TaskActionManagerTest, ASequenceStartsItsActionsOnTimeAndItsEndTakesBackWhatTheyMade) {
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(TaskActionManager::Instance.get(), manager);
  const float start = engine::Time::time();
  manager->BeginTaskAction(1, main);
  EXPECT_TRUE(Locked());
  EXPECT_FLOAT_EQ(manager->StartTime, start);
  Seconds(0.25f);
  EXPECT_TRUE(Under(main).empty());
  Seconds(0.5f);
  EXPECT_EQ(Under(main), std::vector<std::string>{"template effect/glow.prefab(Clone)"});
  engine::GameObject* effect = manager->actionList[1]->ActionGo.get();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->layer(), ConstDefine::Layer::Effect);
  Seconds(0.5f);
  ASSERT_EQ(Under(main).size(), 3u);
  engine::GameObject* hum = manager->actionList[2]->ActionGo.get();
  ASSERT_NE(hum, nullptr);
  EXPECT_EQ(hum->name(), "audio_Sound/hum.wav");
  auto* source = hum->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FLOAT_EQ(source->spatialBlend, 1);
  EXPECT_EQ(source->rolloffMode, engine::AudioRolloffMode::Linear);
  EXPECT_FLOAT_EQ(source->minDistance, 30);
  EXPECT_FLOAT_EQ(source->maxDistance, 50);
  EXPECT_TRUE(source->loop);
  EXPECT_EQ(source->clip(), res.clips[0].get());
  auto* ding = manager->actionList[3]->ActionGo->GetComponent<engine::AudioSource>();
  EXPECT_FALSE(ding->loop);
  EXPECT_EQ(ding->clip(), nullptr) << "played once";

  // Past 2 s the sequence ends: what it made goes at once, the UI unlocks, the late effect never starts.
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(manager->StartTime, TaskActionManager::kIdle);
  EXPECT_TRUE(manager->actionList.empty());
  EXPECT_TRUE(Under(main).empty());
  EXPECT_FALSE(Locked());
  EXPECT_EQ(res.requested, (std::vector<std::string>{"effect/glow.prefab", "sound/hum.wav", "sound/ding.wav"}));
  EXPECT_EQ(res.released, (std::vector<std::string>{"sound/hum.wavx1", "sound/ding.wavx1"}))
      << "the clips are given back to the role, not destroyed under other users";
  EXPECT_TRUE(res.clips[0]) << "the shared clip lives on";
}

TEST_F(TaskActionManagerTest, ANewSequenceEndsTheOldOneAtOnceAndAnUnknownRoleChangesNothing) {
  manager->BeginTaskAction(1, main);
  Seconds(1.25f);
  ASSERT_EQ(Under(main).size(), 3u);
  EXPECT_TRUE(Locked());

  // No role of that unique id: nothing at all, the running sequence goes on.
  manager->BeginTaskAction(2, 777u);
  EXPECT_EQ(manager->Tab, table->GetTab(1));
  EXPECT_TRUE(Locked());

  Row(7);
  RoleObject* npc = AddMonster(40, 7, 5, 5);
  ASSERT_NE(npc, nullptr);
  npc->IsLoading = BaseObject::LoadingType::Finish;
  manager->BeginTaskAction(2, 40u);
  EXPECT_TRUE(Under(main).empty()) << "the old sequence's effect and sounds went at once";
  EXPECT_FALSE(Locked()) << "every start unlocks first";
  EXPECT_EQ(manager->actionList.size(), 3u);
  EXPECT_EQ(manager->actionList[0]->TrrigerRole.get(), npc);
  Seconds(0.25f);
  // Both effects of 0.2 s started in the same frame in table order; the monster of table id 7 is
  // the same role.
  EXPECT_EQ(Under(npc), (std::vector<std::string>{"template effect/a.prefab(Clone)", "template effect/b.prefab(Clone)",
                                                  "template effect/npc.prefab(Clone)"}));
  EXPECT_FALSE(Locked());
}

TEST_F(TaskActionManagerTest, AMovieRowPlaysItsScriptUnderTheTaskIdWithoutALock) {
  manager->BeginTaskAction(1, main);
  ASSERT_TRUE(Locked());
  manager->BeginTaskAction(3, main);
  EXPECT_FALSE(Locked());
  EXPECT_FLOAT_EQ(manager->StartTime, TaskActionManager::kIdle);
  auto* movie = sceneObject->GetComponent<MovieClip>();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->mID, 3);
  EXPECT_TRUE(movie->IsLoading);
  Seconds(1);
  EXPECT_TRUE(Under(main).empty());

  // An unknown id ends the running sequence and starts nothing.
  manager->BeginTaskAction(1, main);
  manager->BeginTaskAction(99, main);
  EXPECT_TRUE(manager->actionList.empty());
  EXPECT_FALSE(Locked());
}

}  // namespace
