// The game's cutscene items and models: story-panel texts, shakes, movies, the creating role
// items with their parked models, seats and body sizes, and the scrubbed clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CutsceneTestSupport.h"
#include "core/LogManager.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Application.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "presentation/CameraShake.h"
#include "presentation/CutsceneActions.h"
#include "presentation/CutsceneModels.h"
#include "presentation/CutsceneRoleEvents.h"
#include "presentation/MovieClip.h"
#include "roles/BaseObjectTab.h"

namespace {

using cuttest::CutsceneWorld;
using engine::GameObject;
using engine::Vector3;

// A cutscene instance "playCutScne" with one actor group of `actors` actors and one actor-item
// track; items go on the track.
class CutsceneItemsTest : public CutsceneWorld {
 protected:
  void SetUp() override {
    CutsceneWorld::SetUp();
    // The port keeps a raw pointer to this fixture's member, so a model's head display calls land
    // in displays.calls for the tests to read.
    PresentationPorts::SetCutsceneDisplays(&displays);
    engine::Application::logMessageReceived() +=
        engine::Event<const std::string&, const std::string&, engine::LogType>::Handler(
            [this](const std::string& text, const std::string&, engine::LogType type) {
              // Other log types are dropped, so a warning or plain log with the expected words
              // cannot satisfy Logged.
              if (type == engine::LogType::Error) errors.push_back(text);
            });
  }
  void TearDown() override {
    // Cleared while displays is still alive; the fixture's members go after TearDown, and the port
    // would otherwise be left pointing at a dead object.
    PresentationPorts::SetCutsceneDisplays(nullptr);
    CutsceneWorld::TearDown();
  }
  // Builds the root with its actors as direct children, and Group/Track beside them. Call it
  // before Item or Actor: both go through track and cutscene, which are null until then.
  engine::Cutscene* Instance(int actors) {
    cutscene = GameObject::Create(CutScenePlayController::kInstanceName)->AddComponent<engine::Cutscene>();
    GameObject* group = Under(cutscene->gameObject(), "Group");
    auto* multi = group->AddComponent<engine::MultiActorTrackGroup>();
    for (int i = 0; i < actors; ++i) {
      GameObject* actor = Under(cutscene->gameObject(), "Actor" + std::to_string(i));
      // The actor's place in the group equals the number in its name, so Actor(i) and the group's
      // i-th actor are the same object.
      multi->actors.emplace_back(actor);
    }
    track = Under(group, "Track");
    track->AddComponent<engine::ActorItemTrack>();
    return cutscene;
  }
  static GameObject* Under(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  // Puts the item on a new child of the track. The name matters in some tests, because models and
  // error texts take it over from the item's object.
  template <class T>
  T* Item(const std::string& name) {
    return Under(track, name)->AddComponent<T>();
  }
  GameObject* Actor(int i) { return cutscene->transform()->Find("Actor" + std::to_string(i))->gameObject(); }
  // Walks the whole object store, so parked models and placed ones both count, as do subclasses of
  // staticRoleObject. Objects already marked for destruction are left out.
  static int CountModels() {
    int n = 0;
    engine::ObjectStore::Current()->ForEach([&](engine::Object* o) {
      if (auto* m = dynamic_cast<staticRoleObject*>(o); m && !m->destroyMarked()) ++n;
    });
    return n;
  }
  // Matches a part of the text, against everything gathered so far; a test that checks several
  // cases has to clear errors between them.
  bool Logged(const std::string& text) {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }

  cuttest::RecordingDisplays displays;
  engine::Cutscene* cutscene = nullptr;
  GameObject* track = nullptr;
  std::vector<std::string> errors;
};

// Each firing reaches the recorded script stub as mode, colon, argument. FadeIn sends duration
// less labelShowTime, 3 - 1 = 2, then the key. FadeInOut sends its fade time and the rest, 0.5 and
// 2.5 - 0.5 = 2. Whole numbers carry no decimals, so 2 and not 2.000000.
TEST_F(CutsceneItemsTest, StoryPanelItemsSendTheirTextsInTheDefaultDecimalForm) {
  Instance(0);
  auto* fadeIn = Item<FadeInActionEvent>("FadeIn");
  fadeIn->duration = 3;
  fadeIn->labelShowTime = 1;
  fadeIn->fadeInShowKey = "key";
  fadeIn->Trigger();
  // An empty key does not stop a fade in: the second firing still sends its time, with nothing
  // after the ampersand.
  fadeIn->fadeInShowKey.clear();
  fadeIn->Trigger();
  fadeIn->End();
  auto* subtitle = Item<zimuTalkActionEvent>("Line");
  subtitle->languageKey = "line_1";
  subtitle->Trigger();
  // An empty subtitle key is different: nothing reaches the panel, and the error checked at the
  // end is logged instead.
  subtitle->languageKey.clear();
  subtitle->Trigger();
  auto* fadeInOut = Item<FadeInOutActionEvent>("FadeInOut");
  fadeInOut->duration = 2.5f;
  fadeInOut->fadeInTime = 0.5f;
  fadeInOut->Trigger();
  auto* fadeOut = Item<FadeOutActionEvent>("FadeOut");
  fadeOut->duration = 1.5f;
  fadeOut->Trigger();
  EXPECT_EQ(Story(), "2:2&key | 2:2& | close | 1:line_1&20&0.5 | 4:0.5&2 | 3:1.5");
  EXPECT_TRUE(Logged("字幕没有填key"));
}

// The count is the number of whole intervals that fit in the span: 0.5 / 0.01 gives 50, 0.005 /
// 0.01 is half an interval and gives 0, and 1 / 0.3 = 3.33 gives 3.
TEST_F(CutsceneItemsTest, AShakeSwingsOncePerIntervalOfItsSpan) {
  Instance(1);
  auto* shake = Item<CameraShakeAction>("Shake");
  struct Case {
    float duration, per;
    int32_t swings;
  } cases[] = {{0.5f, 0.01f, 50}, {0.005f, 0.01f, 0}, {1, 0.3f, 3}};
  for (const Case& c : cases) {
    shake->duration = c.duration;
    shake->per = c.per;
    EXPECT_EQ(shake->SwingCount(), c.swings) << c.duration << " / " << c.per;
    // The case without swings is checked by its count alone; firing is left to the cases that have
    // something to swing.
    if (c.swings == 0) continue;
    shake->Trigger(Actor(0));
    ShortCameraShake* s = Actor(0)->GetComponent<ShortCameraShake>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shake->shake.get(), s);
    EXPECT_EQ(s->swings.shakeCount, c.swings) << c.duration << " / " << c.per;
  }
  // Two cases fired at the same actor, so a component added per firing would show up here as 2.
  EXPECT_EQ(Actor(0)->GetComponents<ShortCameraShake>().size(), 1u) << "one shake component reused";
  // One revert record per actor carrying a shake, in the item's modes, that ends the shake.
  shake->runtimeRevertMode = engine::RevertMode::Revert;
  std::vector<engine::RevertRecord> records;
  // Recording follows the firings above, since it looks for actors that already carry a shake. The
  // editor mode is not set here, so Revert is the item's default for it.
  shake->RecordRevert(records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].runtimeMode, engine::RevertMode::Revert);
  EXPECT_EQ(records[0].editorMode, engine::RevertMode::Revert);
  ShortCameraShake* s = Actor(0)->GetComponent<ShortCameraShake>();
  EXPECT_TRUE(s->enabled());
  // Reverting switches the component off and leaves it on the actor, which is why the pointer can
  // still be read on the next line.
  records[0].apply();
  EXPECT_FALSE(s->enabled());
}

TEST_F(CutsceneItemsTest, TheProfessionMovieNamesTheScriptAfterTheProfession) {
  Instance(0);
  // Has to exist before the first Step, because the item reads the profession in its Start.
  host->luaState->DoString("PlayerData = {GetProfession = function() return 3 end}");
  auto* movie = Item<PlayCameraAnimation>("Movie");
  movie->animationName = "intro";
  // Without bProfession the path is just the name between the folder and the extension; with it,
  // the profession number is appended to the name, so intro becomes intro3.
  EXPECT_EQ(movie->MoviePath(), "Movie/intro.txt");
  movie->bProfession = true;
  player->Step(0.1f);  // Start asks for the profession
  EXPECT_EQ(movie->Profession, 3);
  EXPECT_EQ(movie->MoviePath(), "Movie/intro3.txt");
  // The clip is put on the scene object, not on the item, and is still loading right after the
  // firing.
  movie->Trigger();
  MovieClip* clip = sceneObject->GetComponent<MovieClip>();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsLoading);
}

// Ids below 20 are professions and are settled without the scripts; from 20 on the id is looked up
// in the script tables. Both kinds can fail, and then CreateModel returns null and logs an error.
TEST_F(CutsceneItemsTest, ProfessionIdsMakeModelsOrErrorsAndTableIdsAskTheScripts) {
  Instance(1);
  // The wrapper notes the id and passes it on to the earlier function, held in a local so that the
  // new global does not call itself. The surface function is replaced outright.
  host->luaState->DoString(R"(
    asked = {}
    local rows = GetMonsterTab
    function GetMonsterTab(id) asked[#asked + 1] = 'row ' .. id return rows(id) end
    function GetNPCSurfaceById(id) asked[#asked + 1] = 'surface ' .. id return 'role/kinds/npc.txt' end
  )");
  // Gives id 201 a row; 202 is left without one to reach the failing table case.
  Row(201, "keeper");
  auto* create = Item<RoleCreateEvent>("Maker");
  struct Case {
    int32_t roleId;
    bool made;
  } cases[] = {{9, true}, {10, true}, {1, true}, {0, false}, {15, false}, {19, false}, {201, true}, {202, false}};
  for (const Case& c : cases) {
    // Without this, the message of an earlier failing case would satisfy the check of a later one.
    errors.clear();
    create->roleId = c.roleId;
    staticRoleObject* model = create->CreateModel();
    EXPECT_EQ(model != nullptr, c.made) << c.roleId;
    if (c.roleId < 20 && !c.made) {
      EXPECT_TRUE(Logged("职业编辑错误" + CutsceneRoles::HierarchyPath(*create->gameObject()))) << c.roleId;
    }
    if (c.roleId == 202) {
      EXPECT_TRUE(Logged("Maker上面挂的createrole roleId 错误"));
    }
    if (!model) continue;
    EXPECT_EQ(model->gameObject()->name(), "Maker");
    // The parent is the cutscene's root, though the item itself sits two levels lower, on the
    // track.
    EXPECT_EQ(model->transform()->parent(), cutscene->transform());
    const bool table = c.roleId >= 20;
    // Where a model is parked tells its kind: 1000 on every axis for a table id, 10000 for a
    // profession. The layer differs in the same way.
    EXPECT_EQ(model->transform()->localPosition(), table ? Vector3(1000, 1000, 1000) : Vector3(10000, 10000, 10000));
    EXPECT_EQ(model->gameObject()->layer(), table ? ConstDefine::Layer::Player : 9);
    EXPECT_TRUE(model->IsShowModel && model->IsMovieRole && model->IsLoadNow && !model->IsCountLimitResObj);
  }
  EXPECT_EQ(CutsceneRoles::HierarchyPath(*create->gameObject()), "playCutScne\\Group\\Track\\Maker");
  // The surface is asked for after a row was found, so 202 leaves a row entry and no surface
  // entry. The profession ids leave no trace at all.
  EXPECT_EQ(Lua("table.concat(asked, ' ')"), "row 201 surface 201 row 202");
  EXPECT_EQ(std::string(CutsceneRoles::kProfessions[9]), "");
  EXPECT_EQ(std::string(CutsceneRoles::kMounts[13]), "Role_vehicle/V_feiji/Role_feiji.txt");
}

// Models are made ahead into create->models, and a firing takes one from there before it makes a
// new one. The counts run 3 parked, 3 placed, 4 after the extra firing, 3 after one actor's model
// is removed, and 0 after the save walk.
TEST_F(CutsceneItemsTest, APreloadParksOneModelPerActorAndALaterFiringMakesOneOnTheSpot) {
  Instance(3);
  auto* create = Item<RoleCreateEvent>("Hero");
  create->roleId = 9;  // no description: the models stay unloaded
  cutscene->callPreLoadRes();
  ASSERT_EQ(create->models.size(), 3u);
  for (const auto& m : create->models) EXPECT_EQ(m->transform()->localPosition(), Vector3(10000, 10000, 10000));
  cutscene->callPreLoadRes();
  EXPECT_EQ(create->models.size(), 3u) << "a second walk makes no more";
  EXPECT_EQ(CountModels(), 3);
  cutscene->Play();
  player->Step(0.1f);
  // Playing fired the item once per actor and handed out all three, so the next firing finds
  // nothing parked.
  EXPECT_TRUE(create->models.empty());
  for (int i = 0; i < 3; ++i) {
    staticRoleObject* placed = CutsceneRoles::ShowModelOf(Actor(i));
    ASSERT_NE(placed, nullptr) << i;
    EXPECT_EQ(placed->transform()->parent(), Actor(i)->transform());
    // The parking offset must be reset on placing, or the model would stand 10000 units away from
    // its actor.
    EXPECT_EQ(placed->transform()->localPosition(), Vector3(0, 0, 0));
  }
  create->Trigger(Actor(0));
  EXPECT_EQ(CountModels(), 4) << "the fourth firing made one";
  // Removing the actors' roles, and the destroy step of the save walk.
  Item<RoleDestoryEvent>("Gone")->Trigger(Actor(1));
  player->Step(0.1f);
  EXPECT_EQ(CountModels(), 3);
  // Takes away the remaining models, including the extra one on the first actor, but after a delay
  // and not at once.
  create->lastSaveRes(false);
  player->Step(0.1f);
  EXPECT_EQ(CountModels(), 3) << "0.2 s later";
  // 0.1 + 0.15 = 0.25 s passes the 0.2 s delay; one more short step runs before the count.
  player->Step(0.15f);
  player->Step(0.01f);
  EXPECT_EQ(CountModels(), 0);
}

TEST_F(CutsceneItemsTest, ModelSizesSeatsMountsAndALateName) {
  Instance(2);
  auto* create = Item<RoleCreateEvent>("Rider");
  create->roleId = 9;
  staticRoleObject* model = create->CreateModel();
  // Before its description: the defaults, and no head display.
  EXPECT_FLOAT_EQ(model->BodyRadius(), 0.7f);
  EXPECT_FLOAT_EQ(model->BodyHeight(), 0.7f);
  model->IsRideHorse = true;
  EXPECT_FLOAT_EQ(model->BodyRadius(), 1.5f);
  EXPECT_FLOAT_EQ(model->BodyHeight(), 1.5f);
  model->IsRideHorse = false;
  // A name asked for while loading reaches the display once it is made.
  model->ShowHeadName("Hero", 3);
  EXPECT_TRUE(displays.calls.empty());
  auto tab = std::make_shared<BaseObjectTab>();
  // The table's radius is a vector whose y serves as the body height, hence the 1.8 expected
  // below.
  tab->BodyRadius = Vector3(1, 1.8f, 0.9f);
  tab->HeadNameHeight = 2.5f;
  model->RoleTab = tab;
  // Making the display adds and creates it first and then replays the stored name, after which no
  // name is pending.
  model->CreateHeadNameAndBubble(nullptr);
  EXPECT_EQ(displays.calls, (std::vector<std::string>{"Add", "Create", "Name Hero 3"}));
  EXPECT_FALSE(model->PendingName());
  EXPECT_FLOAT_EQ(model->BodyHeight(), 1.8f);
  EXPECT_FLOAT_EQ(model->transform()->Find("HeadName")->localPosition().y, 2.5f);

  // Seats: the rider's "ride", passengers "ride0" and the index.
  EXPECT_EQ(staticRoleObject::SeatBoneName(0), "ride");
  EXPECT_EQ(staticRoleObject::SeatBoneName(1), "ride01");
  EXPECT_EQ(staticRoleObject::SeatBoneName(12), "ride012");
  auto* horse = GameObject::Create("horse")->AddComponent<staticHorseObject>();
  GameObject* seat = Under(horse->gameObject(), "ride01");
  Under(horse->gameObject(), "ride012");
  // The seats have to be children of the horse by now, since this call gathers its bones by name.
  horse->SaveBoneDic(horse->transform());
  horse->transform()->set_position(Vector3(5, 0, 5));
  seat->transform()->set_localPosition(Vector3(0, 1.2f, 0.5f));
  model->BoneRootTransform = Under(model->gameObject(), "bones")->transform();
  // Seat 1 is at the horse's position plus the seat's offset: (5, 0, 5) + (0, 1.2, 0.5) = (5, 1.2,
  // 5.5). Seat ride012 lies at the horse's origin, so matching by prefix could miss this point.
  model->RideViceHorse(horse, 1);
  player->Step(0.1f);
  EXPECT_LT((model->BoneRootTransform->position() - Vector3(5, 1.2f, 5.5f)).magnitude(), 1e-3f);
  model->RideViceHorse(horse, 2);  // no ride02: the bones stay where they were
  // The horse moves away to show that the bones no longer follow the earlier seat either.
  horse->transform()->set_position(Vector3(9, 0, 9));
  player->Step(0.1f);
  EXPECT_LT((model->BoneRootTransform->position() - Vector3(5, 1.2f, 5.5f)).magnitude(), 1e-3f);
  EXPECT_FALSE(model->IsRideHorse) << "a passenger does not ride";

  // A passenger made with a seat and a driver whose model rides takes the driver's mount.
  staticRoleObject* driver = create->CreateModel();
  driver->CreateHorse(horse);
  EXPECT_TRUE(driver->IsRideHorse);
  EXPECT_EQ(horse->transform()->parent(), driver->transform());
  // The passenger's item is given an actor as its driver, so the driver's model has to hang under
  // that actor to be found.
  driver->transform()->SetParent(Actor(0)->transform(), false);
  auto* passenger = Item<RoleCreateEvent>("Passenger");
  passenger->roleId = 9;
  passenger->horseIndex = 1;
  passenger->driverObj = Actor(0);
  passenger->Trigger(Actor(1));
  staticRoleObject* sitting = CutsceneRoles::ShowModelOf(Actor(1));
  ASSERT_NE(sitting, nullptr);
  EXPECT_EQ(sitting->Horse.get(), horse);
  EXPECT_EQ(sitting->horseIndex, 1);
  // Another mount replaces the first, whose object goes.
  engine::Ref<staticHorseObject> first(horse);
  auto* second = GameObject::Create("second")->AddComponent<staticHorseObject>();
  driver->CreateHorse(second);
  player->Step(0.1f);
  EXPECT_FALSE(first.get());
  EXPECT_EQ(driver->Horse.get(), second);
}

TEST_F(CutsceneItemsTest, ABubbleNeedsAModelWithItsDisplayUnderTheActor) {
  Instance(1);
  auto* bubble = Item<ShowBubbleTextAction>("Say");
  // A key without a translation is shown as it is, so the recorded text equals the key.
  bubble->languageKey = "no_such_key";
  bubble->duration = 2;
  bubble->showHeight = 0;
  bubble->Trigger(Actor(0));
  EXPECT_TRUE(Logged("当前时间轴之前没有创建角色"));
  auto* create = Item<RoleCreateEvent>("Talker");
  create->roleId = 9;
  create->Trigger(Actor(0));
  staticRoleObject* model = CutsceneRoles::ShowModelOf(Actor(0));
  ASSERT_NE(model, nullptr);
  model->RoleTab = std::make_shared<BaseObjectTab>();
  model->CreateHeadNameAndBubble(nullptr);
  // Drops the Add and Create calls of the line above, leaving the bubble's own calls to compare.
  displays.calls.clear();
  bubble->Trigger(Actor(0));
  bubble->End(Actor(0));
  EXPECT_EQ(displays.calls, (std::vector<std::string>{"Bubble no_such_key 2.000000 0.000000", "Hide"}));
  EXPECT_EQ(bubble->roleObj.get(), model);
}

// The trim overwrites duration itself: min(5, 2) = 2 for a clip that plays once. The looping case
// therefore goes first, while the span is still 5.
TEST_F(CutsceneItemsTest, AScrubbedClipThatDoesNotRepeatShortensItsSpan) {
  Instance(1);
  auto* scrub = Item<QZPlayAnimationEvent>("Scrub");
  scrub->duration = 5;
  auto* clip = engine::Object::New<engine::AnimationClip>();
  clip->set_name("wave");
  clip->set_length(2);
  scrub->animationClip = clip;
  scrub->wrapMode = engine::WrapMode::Loop;
  player->Step(0.1f);
  EXPECT_FLOAT_EQ(scrub->duration, 5) << "a looping clip bounds nothing";
  scrub->wrapMode = engine::WrapMode::Once;
  player->Step(0.1f);
  EXPECT_FLOAT_EQ(scrub->duration, 2);
}

}  // namespace
