// The cutscene player: its states, the story panel's calls, the connection dropped and restored,
// the world cameras blanked and given back, and the ends of a cutscene that fails or is cut off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CutsceneTestSupport.h"
#include "core/ConstDefine.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/Cutscene.h"
#include "presentation/CameraLayer.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationPending.h"
#include "scene/AreaMapManager.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIEventCamera.h"

namespace {

using cuttest::CutsceneWorld;
using State = CutScenePlayController::State;

// The role and effect layers the player adds to the main camera's own mask, both for the
// cutscene's cameras and for the main camera afterwards.
const int32_t kAddedBits = ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster |
                           ConstDefine::LayerMask::Effect | ConstDefine::LayerMask::EffectBlend;

class CutscenePlayerTest : public CutsceneWorld {};

TEST_F(CutscenePlayerTest, ACutsceneOnTheCurrentMapDropsAndRestoresTheConnectionAroundItsPlay) {
  Connect();
  CutsceneAsset("Cutscene/Intro.prefab", 1);
  // The map row names the current scene by night, or no row exists: no scene loads either way.
  for (int32_t map : {5, 0}) {
    SCOPED_TRACE(map);
    // Equals the night path of map row 5, so that row counts as the map already loaded; 0 has no
    // row at all.
    sm->LastMapPath = "maps/night.scene";
    // The records outlive a play, so they are emptied to make Records()[0] belong to this round.
    Records().clear();
    // Until brings the main player back as soon as the story holds a callback entry. One left from
    // the first round would restore the player during play and fail the cleared roles check.
    host->luaState->DoString("story = {}");
    // These counters keep running over both rounds, so the checks compare with the values from
    // before the play.
    const int connections = server.connections();
    const int32_t disconnects = net->disconnects();
    const std::string lastLevel = rm->LoadLevelPath;
    host->luaState->DoString("Play('Cutscene/Intro.prefab', " + std::to_string(map) + ", '')");
    CutScenePlayController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "cut scene");
    // No frame has run since Play, so the connection is dropped inside the call itself.
    EXPECT_EQ(net->disconnects(), disconnects + 1) << "dropped at Begin";
    EXPECT_FALSE(net->mVerifyBreak);
    EXPECT_EQ(c->state, State::OpenPanel);

    ASSERT_TRUE(Until([&] { return c->state == State::Play; }));
    EXPECT_TRUE(CameraManager::Instance.get() == nullptr || CameraManager::Instance->bPlayCutScene);
    EXPECT_FALSE(sm->MainPlayer) << "the scene's roles were cleared";
    EXPECT_EQ(server.connections(), connections) << "no connection while playing";
    ASSERT_TRUE(Until([&] { return Ended(); }));
    // With no scene to change, the LoadLevel and EndLoadLevel states are absent from the path.
    EXPECT_EQ(States(Records()[0]), "OpenPanel BeginBlackFade BeginBlack Play EndBlack EndBlackFadeIn");
    // Time moves in frames of 1/30 s, so the played time can miss the exact second by a little.
    EXPECT_NEAR(Records()[0].played, 1, 0.1f);
    EXPECT_TRUE(Records()[0].reconnected && Records()[0].calledBack);
    // The finish callback ran after the reconnection and before the fade in.
    EXPECT_EQ(Story(), "2:0.5&cutsceneloading | 3:0.5 | 5: | log 1.0 | callback reconnecting | 3:0.5");
    EXPECT_EQ(rm->LoadLevelPath, lastLevel) << "no scene load at either end";
    // Row 5 has a width of 100, which would appear here had its area settings been applied.
    EXPECT_EQ(AreaMapManager::Instance()->mTerrainWidth, 0) << "no area settings saved or put back";
    EXPECT_FALSE(sm->IsCutSceneLoadLevel);
    EXPECT_FALSE(rm->CutScenePreLoad);
    // The cutscene can end while the new connection is still being made, so this waits for the
    // peer to count it.
    ASSERT_TRUE(Until([&] { return server.connections() == connections + 1 && net->IsSocketWorking(); }));
    EXPECT_TRUE(net->mVerifyBreak);
    // A condition that stays false simply runs the given number of frames, here two for the
    // controller to go.
    Until([] { return false; }, 2);
    EXPECT_EQ(Controller(), nullptr) << "the controller removed itself";
    EXPECT_NE(engine::GameObject::Find("cut scene"), nullptr) << "its object stays";
    EXPECT_EQ(engine::GameObject::Find(CutScenePlayController::kInstanceName), nullptr);
    // Left in place, this object would satisfy the Find above in the second round whatever that
    // round did.
    engine::Object::Destroy(engine::GameObject::Find("cut scene"));
    Until([] { return false; }, 1);
  }
}

// The third argument of Play is the closing text. It is sent to the panel in mode 5, and the state
// EndBlack is held for more than a second while it shows.
TEST_F(CutscenePlayerTest, ClosingTextKeepsTheBlackForASecondAndSkipsNothingElse) {
  Connect();
  CutsceneAsset("Cutscene/Intro.prefab", 0.5f);
  host->luaState->DoString("Play('Cutscene/Intro.prefab', 0, 'the_end')");
  CutScenePlayController* c = Controller();
  ASSERT_TRUE(Until([&] { return c->state == State::EndBlack; }));
  // Taken on the first frame that sees EndBlack, so the difference below measures the time spent
  // in that state.
  const float entered = engine::Time::time();
  ASSERT_TRUE(Until([&] { return c->state == State::EndBlackFadeIn; }));
  EXPECT_GT(engine::Time::time() - entered, 1.0f);
  EXPECT_NE(Story().find("5:the_end"), std::string::npos) << Story();
}

// Covers three groups of cameras: those in the cutscene's template, the world's, which are blanked
// and recorded in mapMask, and those left alone because they are blank already or serve the UI.
TEST_F(CutscenePlayerTest, CutsceneCamerasRenderTheMaskAndWorldCamerasGoBlankUntilTheEnd) {
  Connect();
  CutsceneAsset("Cutscene/Cams.prefab", 1, [](engine::TemplateBuilder& b) {
    // The camera of this name keeps its own mask and its listener; the others get the shared mask,
    // lose their listener and gain a CameraLayer.
    b.Child("_cutSceneOwn").Component("Camera").Field("cullingMask", 5).Component("AudioListener");
    b.Child("Shot").Component("Camera").Field("cullingMask", 1).Component("AudioListener");
    // Inactive, yet it must be set up like Shot, since a cutscene may switch to it later.
    b.Child("Hidden").Active(false).Component("Camera").Field("cullingMask", 2);
  });
  // A narrow mask makes the sum visible: the cutscene's cameras should get bit 3 together with
  // kAddedBits.
  mainCamera->cullingMask = 1 << 3;
  auto* blank = engine::GameObject::Create("Blank")->AddComponent<engine::Camera>();
  blank->cullingMask = 0;
  engine::GameObject* uiObject = engine::GameObject::Create("UI Camera");
  auto* uiCamera = uiObject->AddComponent<engine::Camera>();
  uiCamera->cullingMask = 1 << 5;
  // This component is what exempts the camera from blanking.
  uiObject->AddComponent<toolkit::UIEventCamera>();
  auto* world = engine::GameObject::Create("World")->AddComponent<engine::Camera>();
  world->cullingMask = 1 << 7;

  host->luaState->DoString("Play('Cutscene/Cams.prefab', 0, '')");
  CutScenePlayController* c = Controller();
  ASSERT_TRUE(Until([&] { return c->state == State::Play; }));
  const int32_t mask = (1 << 3) | kAddedBits;
  EXPECT_EQ(c->mask, mask);
  engine::GameObject* instance = engine::GameObject::Find(CutScenePlayController::kInstanceName);
  ASSERT_NE(instance, nullptr);
  struct Case {
    const char* name;
    int32_t mask;
    bool listener;
    bool layers;
  } cases[] = {{"_cutSceneOwn", 5, true, false}, {"Shot", mask, false, true}, {"Hidden", mask, false, true}};
  for (const Case& k : cases) {
    engine::GameObject* go = instance->transform()->Find(k.name)->gameObject();
    EXPECT_EQ(go->GetComponent<engine::Camera>()->cullingMask, k.mask) << k.name;
    EXPECT_EQ(go->GetComponent<engine::AudioListener>() != nullptr, k.listener) << k.name;
    CameraLayer* layers = go->GetComponent<CameraLayer>();
    ASSERT_EQ(layers != nullptr, k.layers) << k.name;
    if (layers) {
      EXPECT_TRUE(layers->Effect == 2000 && layers->Player == 2000) << k.name;
    }
  }
  EXPECT_EQ(mainCamera->cullingMask, 0);
  EXPECT_EQ(world->cullingMask, 0);
  EXPECT_EQ(blank->cullingMask, 0) << "never recorded";
  EXPECT_EQ(uiCamera->cullingMask, 1 << 5) << "the UI's event camera is never blanked";
  // The main camera and World. The blank camera had nothing to give back and the UI's was skipped.
  EXPECT_EQ(c->mapMask.size(), 2u);

  ASSERT_TRUE(Until([&] { return c->state == State::EndBlack; }));
  EXPECT_EQ(world->cullingMask, 0) << "blank while the screen is black";
  ASSERT_TRUE(Until([&] { return Ended(); }));
  EXPECT_EQ(world->cullingMask, 1 << 7);
  // Unlike World, which gets back exactly what it had, the main camera returns with the role
  // layers added to its bit 3.
  EXPECT_EQ(mainCamera->cullingMask, mask) << "the main camera renders the roles' layers again";
  EXPECT_EQ(uiCamera->cullingMask, 1 << 5);
  EXPECT_EQ(blank->cullingMask, 0);
}

// No asset exists under this path. The player still passes through its usual states, but with no
// time played and without the fade that normally opens the play, so the story goes from loading
// straight to the closing black.
TEST_F(CutscenePlayerTest, ACutsceneThatDoesNotLoadEndsAtOnceWithTheWorldBack) {
  Connect();
  const int connections = server.connections();
  host->luaState->DoString("Play('Cutscene/Missing.prefab', 0, '')");
  ASSERT_TRUE(Until([&] { return Ended(); }));
  EXPECT_EQ(States(Records()[0]), "OpenPanel BeginBlackFade BeginBlack Play EndBlack EndBlackFadeIn");
  EXPECT_EQ(Records()[0].played, 0);
  EXPECT_EQ(Story(), "2:0.5&cutsceneloading | 5: | log 0.0 | callback reconnecting | 3:0.5");
  // The main camera's mask was not narrowed in this test, so all bits are set, with or without the
  // added ones.
  EXPECT_EQ(mainCamera->cullingMask, -1 | kAddedBits);
  ASSERT_TRUE(Until([&] { return server.connections() == connections + 1; }));
  EXPECT_FALSE(rm->CutScenePreLoad);
}

// A foreign map load cannot wait for the usual ending, so the cameras, the callback and the
// connection are dealt with inside OnLevelLoaded, before another frame runs.
TEST_F(CutscenePlayerTest, AMapLoadThatIsNotTheCutscenesOwnGivesTheWorldBackBeforeStopping) {
  Connect();
  // Longer than Until can run by default, 600 frames of 1/30 s or 20 s, so the cutscene cannot
  // finish by itself here.
  CutsceneAsset("Cutscene/Long.prefab", 30);
  auto* world = engine::GameObject::Create("World")->AddComponent<engine::Camera>();
  world->cullingMask = 1 << 7;
  const int connections = server.connections();
  host->luaState->DoString("Play('Cutscene/Long.prefab', 0, '')");
  CutScenePlayController* c = Controller();
  ASSERT_TRUE(Until([&] { return c->state == State::Play; }));
  c->OnLevelLoaded(1);  // the empty scene every load passes through: ignored
  EXPECT_FALSE(c->IsDestroy);
  c->OnLevelLoaded(2);
  EXPECT_TRUE(c->IsDestroy);
  EXPECT_TRUE(Records()[0].reconnected && Records()[0].calledBack);
  EXPECT_EQ(world->cullingMask, 1 << 7);
  // Destruction is carried out later, so the instance can still be found and just bears the mark.
  EXPECT_TRUE(engine::GameObject::Find(CutScenePlayController::kInstanceName)->destroyMarked());
  EXPECT_FALSE(sm->IsCutSceneLoadLevel);
  ASSERT_TRUE(Until([&] { return server.connections() == connections + 1 && net->IsSocketWorking(); }));
  // Two seconds of frames, enough for a leftover step to show itself as a new story entry or a
  // missing controller.
  Until([] { return false; }, 60);
  EXPECT_EQ(Controller(), c) << "the controller stays, doing nothing more";
  EXPECT_EQ(Story(), "2:0.5&cutsceneloading | 3:0.5 | callback reconnecting") << "no fade in after the stop";
}

// Skipping leads into the normal ending, so the record is complete and holds the time actually
// played.
TEST_F(CutscenePlayerTest, ACutsceneStoppedFromOutsideEndsAsAFinishedOne) {
  Connect();
  CutsceneAsset("Cutscene/Long.prefab", 30);
  host->luaState->DoString("Play('Cutscene/Long.prefab', 0, '')");
  CutScenePlayController* c = Controller();
  ASSERT_TRUE(Until([&] { return c->state == State::Play; }));
  // 15 frames of 1/30 s make the 0.5 s expected in the record.
  Until([] { return false; }, 15);
  UITools::SkipCutScene();
  ASSERT_TRUE(Until([&] { return Ended(); }));
  EXPECT_NEAR(Records()[0].played, 0.5f, 0.1f);
  EXPECT_TRUE(Records()[0].reconnected && Records()[0].calledBack);
}

// The callback runs before the first cutscene's last fade in, so the second begins while the first
// is still ending, and the two controllers overlap for a while.
TEST_F(CutscenePlayerTest, ASecondCutsceneFromTheFinishCallbackPlaysOnItsOwnAndBothEndWithTheWorldBack) {
  Connect();
  CutsceneAsset("Cutscene/A.prefab", 0.5f);
  CutsceneAsset("Cutscene/B.prefab", 0.5f);
  auto* world = engine::GameObject::Create("World")->AddComponent<engine::Camera>();
  world->cullingMask = 1 << 7;
  const int32_t disconnects = net->disconnects();
  // The first play names Next as its callback. The second passes none and so falls back to
  // OnCutSceneEnd, which ends the chain.
  host->luaState->DoString(R"(
    function Next()
      story[#story + 1] = 'first done'
      Play('Cutscene/B.prefab', 0, '')
    end
    Play('Cutscene/A.prefab', 0, '', Next)
  )");
  // Both records must be finished, and two full plays need more room than the default 600 frames.
  ASSERT_TRUE(Until([&] { return Ended(2); }, 900));
  EXPECT_EQ(Records()[0].path, "Cutscene/A.prefab");
  EXPECT_EQ(Records()[1].path, "Cutscene/B.prefab");
  for (const auto& r : Records()) {
    EXPECT_EQ(States(r), "OpenPanel BeginBlackFade BeginBlack Play EndBlack EndBlackFadeIn") << r.path;
    EXPECT_TRUE(r.reconnected && r.calledBack) << r.path;
  }
  // Had the second play taken a blanked mask for the one to restore, this would be 0.
  EXPECT_EQ(world->cullingMask, 1 << 7);
  EXPECT_EQ(mainCamera->cullingMask, -1 | kAddedBits);
  ASSERT_TRUE(Until([&] { return net->IsSocketWorking(); }));
  EXPECT_TRUE(net->mVerifyBreak);
  EXPECT_EQ(net->disconnects(), disconnects + 2);
}

}  // namespace

namespace {

// Maps on real scene files, each with its main camera; the objects of the run kept across loads.
class CutsceneMapTest : public CutsceneWorld {
 protected:
  void SetUp() override {
    CutsceneWorld::SetUp();
    // A scene load clears away objects that are not marked to be kept, and the scripts, the UI and
    // the resource manager are needed on both sides of it.
    for (engine::GameObject* go : {luaObject, ui->gameObject(), rm->gameObject()}) engine::Object::DontDestroyOnLoad(go);
    // The order gives the level indices: empty is 1, the scene passed through on the way, and the
    // maps follow from 2.
    engine::SceneManager::SetBuildList({"start", "empty", "day", "night", "home"});
    for (const char* name : {"empty", "day", "night", "home"}) {
      std::filesystem::create_directories(root / "package" / "scenes");
      std::ofstream(root / "package" / "scenes" / (std::string(name) + ".scene"))
          << R"({"roots": [{"name": "root_)" << name
          << R"("}, {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
    }
    engine::SceneManager::sceneLoaded() += [this](engine::Scene* s, engine::LoadSceneMode) { loaded.push_back(s->name()); };
  }
  std::vector<std::string> loaded;
};

// The player saves the area settings, loads the cutscene's map with its own, and on the way out
// loads the earlier map and puts the settings back. Both loads appear in the states, as LoadLevel
// and EndLoadLevel.
TEST_F(CutsceneMapTest, ACutsceneOnAnotherMapLoadsItThenTheMapItLeftWithItsAreaSettingsBack) {
  Connect();
  CutsceneAsset("Cutscene/Intro.prefab", 1);
  // Matches neither path of map row 5, so the player has to change the scene.
  sm->LastMapPath = "maps/home.scene";
  const std::shared_ptr<AreaMapManager> area = AreaMapManager::Instance();
  // Set before Play, since these are the values the controller is expected to save and restore.
  area->mTerrainWidth = 256;
  area->mTerrainHeight = 128;
  area->mAreaList = {1, 2};
  area->mAreaTexturePath = "areas/home.png";
  host->luaState->DoString("Play('Cutscene/Intro.prefab', 5, '')");
  CutScenePlayController* c = Controller();
  ASSERT_TRUE(Until([&] { return c->state == State::Play; }));
  EXPECT_EQ(rm->LoadLevelPath, "maps/day.scene") << "the day scene, though the map has a night one";
  EXPECT_TRUE(c->changeScene);
  EXPECT_TRUE(sm->IsCutSceneLoadLevel);
  EXPECT_EQ(c->lastMapWidth, 256);
  EXPECT_EQ(c->lastMapAreaPath, "areas/home.png");
  EXPECT_EQ(area->mTerrainWidth, 100) << "the cutscene map's area settings";
  // Taken from the day column of row 5; the night column would give 7.
  EXPECT_EQ(area->mAreaList, (std::vector<int32_t>{6}));
  EXPECT_TRUE(area->mAreaTexturePath.empty());
  ASSERT_TRUE(Until([&] { return c->state == State::EndBlack; }));
  // The path to return to is used up by the time the end black begins.
  EXPECT_TRUE(c->lastScenePath.empty());
  ASSERT_TRUE(Until([&] { return Ended(); }));
  EXPECT_EQ(States(Records()[0]),
            "OpenPanel BeginBlackFade LoadLevel BeginBlack Play EndLoadLevel EndBlack EndBlackFadeIn");
  EXPECT_EQ(rm->LoadLevelPath, "maps/home.scene");
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "home");
  EXPECT_EQ(area->mTerrainWidth, 256) << "the map's own area settings are back";
  EXPECT_EQ(area->mTerrainHeight, 128);
  EXPECT_EQ(area->mAreaTexturePath, "areas/home.png");
  EXPECT_EQ(area->mAreaList, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(sm->IsCutSceneLoadLevel);
  EXPECT_TRUE(Records()[0].reconnected && Records()[0].calledBack);
}

}  // namespace
