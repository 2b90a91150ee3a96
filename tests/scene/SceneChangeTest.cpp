#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/SceneManager.h"
#include "engine/assets/Template.h"
#include "resource/ResourcePorts.h"
#include "scene/SceneTestSupport.h"
#include "ui/UIManager.h"

using engine::Vector3;
using scenetest::SceneTest;

namespace {

constexpr const char* kMaps =
    "ID\tClientPath\tClientPathNight\tareamapid\tareamapidnight\twidth\theight\tchange_type\r\n"
    "1\tmaps/day.scene\tmaps/night.scene\t1|2\t3|4\t256\t128\t1\r\n"
    "2\tmaps/day.scene\t\t5\t\t100\t100\t0\r\n"
    "3\tmaps/day.scene\t\t6\t\t100\t100\t1\r\n"
    "4\tmaps/day.scene\t\t7\t\t100\t100\t0\r\n";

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
};

TEST_F(SceneChangeTest, TheServerHourPicksTheDayOrNightSceneAndAreas) {
  struct Case {
    int hour, minute;
    const char* path;
    const char* areas;
  };
  for (const Case c : {Case{5, 59, "maps/night.scene", "AreaMapManager.SetSceneArea 3 4"},
                       Case{6, 0, "maps/day.scene", "AreaMapManager.SetSceneArea 1 2"},
                       Case{17, 59, "maps/day.scene", "AreaMapManager.SetSceneArea 1 2"},
                       Case{18, 0, "maps/night.scene", "AreaMapManager.SetSceneArea 3 4"}}) {
    ServerHour(c.hour, c.minute);
    ScenePending::Calls().clear();
    sm->EnterScene(1);
    EXPECT_EQ(sm->LastMapPath, c.path) << c.hour << ":" << c.minute;
    EXPECT_EQ(rm->LoadLevelPath, c.path);
    EXPECT_TRUE(Called(c.areas)) << c.hour;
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
  EXPECT_TRUE(ScenePending::Calls().empty() || !Called("AreaMapManager.SetSceneArea 1 2"));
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
