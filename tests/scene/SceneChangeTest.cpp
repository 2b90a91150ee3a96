#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/assets/Template.h"
#include "resource/ResourcePorts.h"
#include "engine/render/RenderTexture.h"
#include "scene/AreaMapManager.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "tools/fault_peer/FaultPeer.h"
#include "ui/UIManager.h"

using engine::Vector3;
using scenetest::SceneTest;

namespace {

constexpr const char* kLamp = "Prefab/Scene/lamp.prefab";
constexpr const char* kMaps =
    "ID\tClientPath\tClientPathNight\tareamapid\tareamapidnight\twidth\theight\tchange_type\tclient_prefab\r\n"
    "1\tmaps/day.scene\tmaps/night.scene\t1|2\t3|4\t256\t128\t1\t\r\n"
    "2\tmaps/day.scene\t\t5\t\t100\t100\t0\t\r\n"
    "3\tmaps/day.scene\t\t6\t\t100\t100\t1\tPrefab/Scene/lamp.prefab\r\n"
    "4\tmaps/day.scene\t\t7\t\t100\t100\t0\t\r\n";

// A device that keeps everything in memory.
struct HighMemory : ISceneSettings {
  bool IsHighMem() override { return true; }
};

}  // namespace

// Maps on real scene files, the two battle panels in the panel table, and the objects of the run
// kept across scene loads.
class SceneChangeTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (engine::GameObject* go : {luaObject, ui->gameObject(), rm->gameObject()}) engine::Object::DontDestroyOnLoad(go);
    engine::SceneManager::SetBuildList({"start", "empty", "day", "night", "login", "0000_denglu"});
    for (const char* name : {"empty", "day", "night", "login", "0000_denglu"}) PackageScene(name);
    NewConfigInstance<MapConfig>()->LoadConfig(kMaps);
    std::string panels = "ID\tName\tPanelRes\tLayer\tFullScreen\tLuaPanel\r\n"
                         "1\tUIBattle\tGUIResource/UIPanel/SceneBattle.prefab\t0\t0\t1\r\n"
                         "2\tMiniMap\tGUIResource/UIPanel/SceneMiniMap.prefab\t0\t0\t1\r\n";
    host->luaState->DoString("MiniMapPanel = UIShopPanel");
    ResourcePorts::PanelTable().LoadPanelTable(panels);
    for (const char* res : {"GUIResource/UIPanel/SceneBattle.prefab", "GUIResource/UIPanel/SceneMiniMap.prefab"}) {
      engine::TemplateBuilder b("PanelRoot");
      b.Component("UIPanel").Field("depth", 0);
      Single(res, b.ToText());
    }
    UITools::Instance()->SetTimeArea(0);
    engine::TemplateBuilder lamp("lamp");
    Single(kLamp, lamp.ToText());
  }
  void TearDown() override {
    ScenePorts::SetSettings(nullptr);
    SceneTest::TearDown();
  }
  void PackageScene(const std::string& name) {
    std::filesystem::create_directories(root / "package" / "scenes");
    std::ofstream(root / "package" / "scenes" / (name + ".scene")) << R"({"roots": [{"name": "root_)" << name << R"("}]})";
  }
  void ServerHour(int hour, int minute) { UITools::Instance()->InitUtcTime(hour * 3600 + minute * 60); }
  bool Called(const std::string& call) {
    for (const std::string& c : ScenePending::Calls())
      if (c == call) return true;
    return false;
  }
  // Steps until the scripts heard that the map is ready.
  bool UntilFinish(int frames = 30) {
    return player->StepUntil([&] { return SceneCalls().find("finish") != std::string::npos; }, frames);
  }
  // In map 3 by day, its client object loaded, the main player and a monster in, the loading
  // screen closed.
  void InMap() {
    ServerHour(12, 0);
    sm->EnterScene(3);
    ASSERT_TRUE(UntilFinish());
    sm->OnEnterScene();
    Row(10);
    AddMonster(91, 10, 2, 2);
    ASSERT_TRUE(player->StepUntil([&] { return !sm->IsLoading && sm->ClientObjects.size() == 1; }, 60));
    ClearSceneCalls();
    ScenePending::Calls().clear();
  }
  // Frames of the main loop with the connection's step, a little real time apart for its worker.
  bool NetFramesUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Step();
      net->OnUpdate();
    }
    return done();
  }
  std::string ActiveScene() { return engine::SceneManager::GetActiveScene()->name(); }
  // The scenes loaded from now on, in order.
  void RecordSceneLoads() {
    engine::SceneManager::sceneLoaded() += [this](engine::Scene* s, engine::LoadSceneMode) { loaded.push_back(s->name()); };
  }
  std::vector<std::string> loaded;
};

TEST_F(SceneChangeTest, TheServerHourPicksTheDayOrNightSceneAndAreas) {
  struct Case {
    int hour, minute;
    const char* path;
    std::vector<int32_t> areas;
  };
  for (const Case& c : {Case{5, 59, "maps/night.scene", {3, 4}}, Case{6, 0, "maps/day.scene", {1, 2}},
                        Case{17, 59, "maps/day.scene", {1, 2}}, Case{18, 0, "maps/night.scene", {3, 4}}}) {
    ServerHour(c.hour, c.minute);
    ScenePending::Calls().clear();
    sm->EnterScene(1);
    EXPECT_EQ(sm->LastMapPath, c.path) << c.hour << ":" << c.minute;
    EXPECT_EQ(rm->LoadLevelPath, c.path);
    EXPECT_EQ(AreaMapManager::Instance()->mAreaList, c.areas) << c.hour;
    EXPECT_EQ(sm->lastIsDay, std::string(c.path) == "maps/day.scene");
    EXPECT_EQ(sm->CurSceneType, SceneManager::SceneType::Scene);
    EXPECT_EQ(sm->mCurSceneWidth, 256);
    ASSERT_TRUE(UntilFinish());
    ClearSceneCalls();
  }
}

TEST_F(SceneChangeTest, AMapOnTheSameSceneFileLoadsNothingUnlessItsTypeAsksForIt) {
  ServerHour(12, 0);
  sm->EnterScene(2);
  ASSERT_TRUE(UntilFinish());
  sm->IsLoading = false;
  ClearSceneCalls();
  AddPlayer(5, 500, 1, 1);
  sm->lastIsDay = false;  // the first map's choice stays, whatever the hour
  sm->EnterScene(4);
  EXPECT_EQ(SceneCalls(), "finish");  // no leave events
  EXPECT_EQ(ScenePorts::ImageEffect().BitPlaneChanges, 1);  // the transition covers the change
  EXPECT_FALSE(sm->IsLoading);
  EXPECT_FALSE(sm->LastChangeSceneLoad);
  EXPECT_FALSE(sm->lastIsDay);
  EXPECT_EQ(sm->MapId, 4);
  EXPECT_FALSE(rm->IsLoadLevel);
  EXPECT_TRUE(sm->allPlayers.Empty());  // the registries are emptied all the same
  // From a map whose type asks for a reload, the same file loads again behind the loading screen.
  sm->EnterScene(3);  // from map 4, still the same scene
  EXPECT_FALSE(sm->LastChangeSceneLoad);
  ClearSceneCalls();
  sm->EnterScene(2);
  EXPECT_TRUE(sm->IsLoading);
  EXPECT_TRUE(sm->LastChangeSceneLoad);
  EXPECT_TRUE(rm->IsLoadLevel);
  EXPECT_NE(SceneCalls().find("OnLeaveScene:3"), std::string::npos) << SceneCalls();
}

TEST_F(SceneChangeTest, AMapWithoutARowOnlySetsTheMapId) {
  sm->EnterScene(77);
  EXPECT_EQ(sm->MapId, 77);
  EXPECT_FALSE(sm->IsLoading);
  EXPECT_EQ(sm->CurSceneType, SceneManager::SceneType::Login);
  EXPECT_TRUE(AreaMapManager::Instance()->mAreaList.empty());
  EXPECT_EQ(SceneCalls(), "");
}

TEST_F(SceneChangeTest, TheLoadingScreenWaitsForTheBattlePanelsAndTheMainPlayer) {
  ServerHour(12, 0);
  sm->EnterScene(3);
  ASSERT_TRUE(UntilFinish());
  sm->CurDirection = -1;
  sm->OnEnterScene();
  RoleObject* main = sm->MainPlayer.get();
  ASSERT_TRUE(main);
  EXPECT_NEAR(engine::Quaternion::Angle(main->transform()->rotation(), engine::Quaternion::identity()), 0, 1e-3f);
  EXPECT_EQ(sm->allPlayers.Count(), 1u);
  // Keep the resource manager busy so that only the scene manager's own check can close.
  rm->ChangeSceneTime = 1e9f;
  ui->OpenPanel("UIBattle", "");
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("UIBattle"); }, 30));
  main->IsLoading = BaseObject::LoadingType::Finish;
  Step(3);
  EXPECT_TRUE(sm->IsLoading);  // the mini map is still missing
  ui->OpenPanel("MiniMap", "");
  ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish("MiniMap"); }, 30));
  main->IsLoading = BaseObject::LoadingType::Finish;
  Step();
  EXPECT_FALSE(sm->IsLoading);
  EXPECT_NE(SceneCalls().find("NoticeInGame"), std::string::npos) << SceneCalls();
}

TEST_F(SceneChangeTest, TheLoadingScreenClosesAfterASecondOfAnIdleResourceManager) {
  ServerHour(12, 0);
  sm->EnterScene(3);
  ASSERT_TRUE(UntilFinish());
  sm->OnEnterScene();
  player->Step(0.5);
  EXPECT_TRUE(sm->IsLoading);
  for (int i = 0; i < 4; ++i) player->Step(0.2);
  EXPECT_FALSE(sm->IsLoading);
}

TEST_F(SceneChangeTest, DisplayModelsStandAtTheOriginAndGoWithTheScene) {
  RoleObject* model = sm->Create3DShowUI("role/kinds/player.txt", SceneManager::OnObjectLoadFinish());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->gameObject()->name(), "3DShowUIObj");
  EXPECT_EQ(model->transform()->position(), Vector3(0, 0, 0));
  EXPECT_EQ(sm->allShowPlayer.Count(), 1u);
  EXPECT_TRUE(sm->allRole.Empty());
  sm->PreLoadSurface("role/kinds/monster.txt");
  sm->PreLoadSurface("");
  EXPECT_EQ(sm->allShowPlayer.Count(), 2u);
  EXPECT_EQ(sm->CopyMainPlayer(SceneManager::OnObjectLoadFinish()), nullptr);
  engine::Ref<engine::GameObject> go(model->gameObject());
  ServerHour(12, 0);
  sm->EnterScene(3);
  EXPECT_TRUE(sm->allShowPlayer.Empty());
  EXPECT_FALSE(go.get());
}

TEST_F(SceneChangeTest, APausedGameMapOnALowMemoryDeviceIsUnloadedAndComesBackOnANewConnection) {
  FaultPeer server(FaultScript::AcceptAndRecord());
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  net->Init();
  net->ReConnect("127.0.0.1", server.port());
  InMap();
  ASSERT_TRUE(NetFramesUntil([&] { return net->IsSocketWorking(); }));
  sm->needUnloadMemoryWhenPaused = true;  // a web page is being opened
  RecordSceneLoads();

  player->Pause(true);
  EXPECT_FALSE(net->IsSocketWorking());
  EXPECT_TRUE(sm->IsLoading && sm->IsLoadingScene);
  EXPECT_EQ(SceneCalls(), "OnLeaveScene:3");  // the map is left for itself: no type change
  EXPECT_FALSE(sm->MainPlayer);
  EXPECT_TRUE(sm->allRole.Empty() && sm->allMonsters.Empty());
  EXPECT_EQ(sm->MapId, 3);

  player->Pause(false);
  EXPECT_TRUE(sm->isReloadingMemory);
  EXPECT_FALSE(sm->needUnloadMemoryWhenPaused);
  EXPECT_EQ(sm->MapId, 3);
  EXPECT_EQ(rm->LoadLevelPath, "maps/day.scene");  // loaded again, though it is the same map
  ASSERT_TRUE(NetFramesUntil([&] { return ActiveScene() == "day" && server.connections() == 2; }))
      << ActiveScene() << " " << server.connections();
  // The paused frames run nothing; the first one after them drops the map for the empty scene,
  // then the map's load passes through the empty scene as every scene load does.
  EXPECT_EQ(loaded, (std::vector<std::string>{"empty", "empty", "day"}));
  EXPECT_FALSE(sm->isReloadingMemory);
  EXPECT_TRUE(net->mVerifyBreak);
  EXPECT_EQ(SceneCalls().find("finish"), std::string::npos) << SceneCalls();  // the reconnection leads on
  EXPECT_TRUE(AreaMapManager::Instance()->mCubeMap.get());  // the area map saw the scene
  EXPECT_TRUE(sm->IsLoading);  // until the scripts enter the map again

  // The switch was used up: the next pause keeps the map.
  ASSERT_TRUE(NetFramesUntil([&] { return net->IsSocketWorking(); }));
  player->Pause(true);
  EXPECT_TRUE(net->IsSocketWorking());
  player->Pause(false);
  EXPECT_FALSE(sm->isReloadingMemory);
}

TEST_F(SceneChangeTest, APauseKeepsTheSceneOnAHighMemoryDeviceWithoutTheSwitchOrOutsideAMap) {
  InMap();
  HighMemory highMemory;
  struct Case {
    const char* what;
    bool highMem, unloadSwitch;
    SceneManager::SceneType type;
  };
  for (const Case c : {Case{"high memory", true, true, SceneManager::SceneType::Scene},
                       Case{"no switch", false, false, SceneManager::SceneType::Scene},
                       Case{"create-role scene", false, true, SceneManager::SceneType::CreateRole}}) {
    ScenePorts::SetSettings(c.highMem ? &highMemory : nullptr);
    sm->needUnloadMemoryWhenPaused = c.unloadSwitch;
    sm->CurSceneType = c.type;
    player->Pause(true);
    Step();
    player->Pause(false);
    Step();
    EXPECT_EQ(ActiveScene(), "day") << c.what;
    EXPECT_TRUE(sm->MainPlayer && sm->GetRoleObject(91)) << c.what;
    EXPECT_FALSE(sm->IsLoading || sm->isReloadingMemory) << c.what;
    EXPECT_EQ(sm->needUnloadMemoryWhenPaused, c.unloadSwitch) << c.what;
    EXPECT_EQ(SceneCalls(), "") << c.what;
  }
}

TEST_F(SceneChangeTest, ACutscenesOwnMapIsDressedByTheCutsceneWithoutTheMapsEntry) {
  InMap();
  ASSERT_FALSE(rm->ChangeScene);
  // What the cutscene player does around its own map.
  sm->IsCutSceneLoadLevel = true;
  sm->ClearSceneData(true);
  rm->LoadLevel("maps/night.scene", true);
  ASSERT_TRUE(player->StepUntil([&] { return ActiveScene() == "night"; }, 30));
  Step();
  EXPECT_EQ(SceneCalls(), "");  // the scripts hear nothing of it
  EXPECT_TRUE(ScenePending::Calls().empty() || !Called("SoundManager.OnChangeScene"));
  const int32_t setUpsBefore = ScenePorts::Settings().InitScenes;
  EXPECT_FALSE(sm->ClientObjects.at(0).get());  // the map's lamp went with its scene
  const int32_t camerasBefore = ScenePorts::Camera().Inits;
  const engine::Ref<engine::Cubemap> cubeBefore = AreaMapManager::Instance()->mCubeMap;
  sm->OnCutSceneLoadLevel();
  EXPECT_EQ(ScenePorts::Camera().Inits, camerasBefore + 1);
  EXPECT_EQ(ScenePorts::Settings().InitScenes, setUpsBefore + 1);
  // The area map rendered the map's reflection cube again.
  EXPECT_TRUE(AreaMapManager::Instance()->mCubeMap.get());
  EXPECT_NE(AreaMapManager::Instance()->mCubeMap, cubeBefore);
  ASSERT_TRUE(player->StepUntil([&] { return sm->ClientObjects.size() == 1 && sm->ClientObjects[0].get(); }, 30));
  EXPECT_EQ(sm->ClientObjectPaths, std::vector<std::string>{kLamp});
  sm->IsCutSceneLoadLevel = false;
  sm->LastChangeSceneLoad = false;
  // Back from the cutscene the scripts enter once more: a main player, no new loading wait.
  sm->OnEnterScene();
  EXPECT_TRUE(sm->MainPlayer);
  EXPECT_FALSE(sm->IsLoading || rm->ChangeScene);
  EXPECT_EQ(SceneCalls(), "OnEnterSceneType:3");
}
