/*
 * Checks how the area manager turns a colour sampled from the area texture into an area, and what
 * entering that area does to fog, music, hidden objects, material colours, sky, light shafts and
 * flare. The fixture uses a one-pixel texture, so painting that pixel puts the whole map in one
 * area, whatever position is asked for. A test paints a key colour, triggers the change through
 * `CheckArea`, `AreaChange` or `Update`, and then steps time with `Blend`, since fog and material
 * colours need 5 seconds to arrive. The clock-driven check is switched off by default so that it
 * can't interfere with a blend.
 */
#include "core/MapConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "scene/AreaMapConfig.h"
#include "scene/AreaMapManager.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "scene/SkyBoxLerp.h"

using engine::Color;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// Areas 1 to 4 of a map; 1 and 4 share a key colour. Area 1 hides the first child of "Tree",
// recolours "Rock" red and plays "m1"; area 2 ("9A8080", 0.1 off area 1 in red) recolours nothing;
// area 3 hides "Tree" too and names a missing object; its fog ends before it starts. Only area 2
// turns its light shafts on.
constexpr const char* kAreas =
    "ID\tMapID\tAreaColor\tFog_Begin\tFog_End\tFog_Color\tLightColor\tLightInt\tSkyBoxID\tMusic\tHideObj\tShowObj\t"
    "MaterialChangeColorObj\tMaterialChangeColor\tHaloActive\tVolumeLight\tVolumeInt\tVolumeLightAvtive\r\n"
    "1\t1001\t808080\t10\t100\tFF0000\tFFFFFF\t1\t0\tm1\tTree\t\tRock\tFF0000\t1\tFFFFFF\t1\t0\r\n"
    "2\t1001\t9A8080\t20\t200\t0000FF\t000000\t0\t1\tm2\t\t\t\t\t0\tFFCC00\t2.5\t1\r\n"
    "3\t1001\t00FF00\t20\t10\t00FF00\tFFFFFF\t1\t1\tm3\tTree|Nothing\t\t\t\t0\t000000\t0\t0\r\n"
    "4\t1001\t808080\t50\t500\tFFFFFF\tFFFFFF\t1\t0\tm4\t\t\t\t\t0\t000000\t0\t0\r\n";

// Notes the paths in the order they are played, so a needless restart would show up as an extra
// entry.
struct Music : ISceneSound {
  void PlayMusic(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

// Builds a colour from the same bytes as the table's hex keys, so 808080 is `Byte(0x80, 0x80,
// 0x80)`, about 0.502 per channel.
Color Byte(int r, int g, int b) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

}  // namespace

class AreaMapManagerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The rows have to be in place before an area is looked up; the music port is set early too,
    // as the first change may already play.
    NewConfigInstance<AreaMapConfig>()->LoadConfig(kAreas);
    ScenePorts::SetSound(&music);
    areas = AreaMapManager::Instance();
    texture = engine::Object::New<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
    areas->pAreaTexture = texture;
    areas->mTerrainWidth = areas->mTerrainHeight = 100;
    areas->mAreaList = {1, 2, 3, 4};
    // The light must exist with its name and flare before `OnSceneLoaded`, which looks up the
    // scene's lights.
    engine::GameObject* lightObject = engine::GameObject::Create("MainLight");
    light = lightObject->AddComponent<engine::Light>();
    flare = engine::Object::New<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
    light->flare = flare;
    areas->OnSceneLoaded();
    // No check from the clock unless a test asks for one.
    areas->mElapsedCheckTime = -1000;
  }
  void TearDown() override {
    // The port points at a member of this fixture, so it is cleared before the fixture goes away.
    ScenePorts::SetSound(nullptr);
    SceneTest::TearDown();
  }
  // The area manager's steps over `seconds` of game time.
  void Blend(float seconds) {
    // Steps are at most 0.25 s, so 0.6 runs as 0.25, 0.25 and 0.1. The 1e-4 limit keeps a rounding
    // remainder from adding another step.
    for (; seconds > 1e-4f; seconds -= 0.25f) {
      player->Step(seconds < 0.25f ? seconds : 0.25f);
      areas->Update();
    }
  }
  void Paint(Color c) { texture->SetPixel(0, 0, c); }
  engine::GameObject* WithFirstChild(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    engine::GameObject::Create(name + "_child")->transform()->SetParent(go->transform(), false);
    return go;
  }
  // Reads the child's own flag, so the state of the parent doesn't affect the answer.
  bool FirstChildActive(engine::GameObject* go) { return go->transform()->GetChild(0)->gameObject()->activeSelf(); }

  std::shared_ptr<AreaMapManager> areas;
  engine::Texture2D* texture = nullptr;
  engine::Texture2D* flare = nullptr;
  engine::Light* light = nullptr;
  Music music;
};

TEST_F(AreaMapManagerTest, ASampleLessThanATenthOffOnEveryChannelKeepsTheAreaAndATenthOffLooksItUp) {
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(10, 0, 10));
  ASSERT_EQ(areas->mCurAreaID, 1);
  EXPECT_NE(SceneCalls().find("AreaChange:1"), std::string::npos) << SceneCalls();  // the first reports 1 -> 1
  // Both colours are 25/255 = 0.098 off: 0x99 lies 25 above 0x80 and 0x67 lies 25 below, so the
  // distance must ignore the sign.
  for (Color near : {Byte(0x99, 0x67, 0x99), Byte(0x80, 0x80, 0x99)}) {
    Paint(near);
    areas->CheckArea(Vector3(10, 0, 10));
    EXPECT_EQ(areas->mCurAreaID, 1);
  }
  // Still the first entry only; the two near samples did not count as changes.
  EXPECT_EQ(areas->AreaChanges, 1);
  Paint(Byte(0x9A, 0x80, 0x80));  // 26/255 off in red
  areas->CheckArea(Vector3(10, 0, 10));
  EXPECT_EQ(areas->mCurAreaID, 2);
  EXPECT_EQ(areas->ChangeLog.back(), std::make_pair(1, 2));
  // A colour without a row changes nothing.
  Paint(Byte(0, 0, 0x40));
  areas->CheckArea(Vector3(10, 0, 10));
  EXPECT_EQ(areas->mCurAreaID, 2);
  // One entry per change: neither the near samples nor the unknown colour started music again.
  EXPECT_EQ(music.played, (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(AreaMapManagerTest, TheEarlierOfTwoMatchingRowsInTheMapsListWins) {
  // Areas 4 and 1 share the key 808080, so only their order in this list decides between them.
  areas->mAreaList = {4, 2, 1};
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  EXPECT_EQ(areas->mCurAreaID, 4);
  // Id 99 has no row and must be skipped, after which 1 comes before 4.
  EXPECT_EQ(AreaMapConfig::Instance->GetTabByAreaColorWithRange({99, 1, 4}, Byte(0x80, 0x80, 0x80))->Id, 1);
  EXPECT_EQ(areas->GetAreaInfoData(Vector3(5, 0, 5))->Id, 4);
}

TEST_F(AreaMapManagerTest, AChangeTwoSecondsIntoABlendStartsTheNewOneThreeSecondsIn) {
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  // A change at the very start of a blend continues from its complement: 5 s in.
  areas->AreaChange(Byte(0x9A, 0x80, 0x80));  // 1 -> 2
  // A change made t seconds into a blend starts the new one at 5 - t, so that a reversal picks up
  // near the current look. Here t is 0, which gives 5, and the next step ends the blend.
  EXPECT_NEAR(areas->mUpdateTime, 5, 1e-4f);
  Blend(0.25f);
  EXPECT_FALSE(areas->mAreaDataDirty);
  areas->AreaChange(Byte(0x80, 0x80, 0x80));  // 2 -> 1
  // Runs this blend to its end, so the next one starts from 0 and the 2 seconds below are exact.
  Blend(5);
  areas->AreaChange(Byte(0x9A, 0x80, 0x80));  // 1 -> 2
  Blend(2);
  EXPECT_NEAR(areas->mUpdateTime, 2, 1e-4f);
  areas->AreaChange(Byte(0x80, 0x80, 0x80));  // 2 -> 1
  // 5 - 2 = 3; the next step of 0.25 makes it 3.25, and 3.25 / 5 is the 0.65 used below.
  EXPECT_NEAR(areas->mUpdateTime, 3, 1e-4f);
  Blend(0.25f);
  // t = 0.65 from area 2 (start 20) to area 1 (start 10).
  EXPECT_NEAR(engine::RenderSettings::state().fogStartDistance, 20 + (10 - 20) * 0.65f, 1e-3f);
  EXPECT_TRUE(areas->mAreaDataDirty);
  // 3.25 + 2 passes 5, so the blend is over and area 1's values hold exactly.
  Blend(2);
  EXPECT_FALSE(areas->mAreaDataDirty);
  EXPECT_EQ(engine::RenderSettings::state().fogColor, Color(1, 0, 0, 1));
  EXPECT_EQ(light->flare, engine::Ref<engine::Object>(flare));  // area 1 has its halo
}

TEST_F(AreaMapManagerTest, TheFogEndIsAtLeastOneAndAHalfTimesItsStart) {
  Paint(Byte(0, 0xFF, 0));
  areas->CheckArea(Vector3(0, 0, 0));
  Blend(5);
  // Area 3 has its fog start at 20 and end at 10, so the floor of 20 * 1.5 = 30 applies.
  EXPECT_FLOAT_EQ(engine::RenderSettings::state().fogEndDistance, 30);
  areas->SetCameraViewDistance(10);
  // With a view distance of 10 the end lies above the floor; the distance of 1 below drops it back
  // to 30.
  EXPECT_FLOAT_EQ(engine::RenderSettings::state().fogEndDistance, 100);
  areas->SetCameraViewDistance(1);
  EXPECT_FLOAT_EQ(engine::RenderSettings::state().fogEndDistance, 30);
  EXPECT_EQ(light->flare, nullptr);  // area 3 has no halo
}

TEST_F(AreaMapManagerTest, AnObjectRecolouredByOneAreaReturnsToItsBaseColourWhenTheBlendIntoTheNextEnds) {
  // The rock has to exist before the first check, because that change records its base colour.
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  auto* renderer = rock->AddComponent<engine::MeshRenderer>();
  auto* material = engine::Object::New<engine::Material>(static_cast<engine::Shader*>(nullptr));
  material->SetColor("_Color", Color(1, 1, 1, 1));
  renderer->set_sharedMaterial(material);
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  EXPECT_EQ(areas->MaterialChangeOriColor.at("Rock"), Color(1, 1, 1, 1));
  Blend(2.5f);
  // Halfway from white to red, green is 0.5. The tolerance leaves room for one step of 0.25 s,
  // which is 0.05 of the blend.
  EXPECT_NEAR(renderer->materialAt(0)->GetColor("_Color").g, 0.5f, 0.06f);
  Blend(2.5f);
  EXPECT_EQ(renderer->materialAt(0)->GetColor("_Color"), Color(1, 0, 0, 1));

  areas->AreaChange(Byte(0x9A, 0x80, 0x80));
  // Area 2 doesn't recolour the rock, so the way back starts from its present red, not from the
  // base colour.
  EXPECT_EQ(areas->MaterialChangeStartColor.at("Rock"), Color(1, 0, 0, 1));
  Blend(5);
  EXPECT_EQ(renderer->materialAt(0)->GetColor("_Color"), Color(1, 1, 1, 1));
  // Both records are dropped once the base colour is back, so nothing of this area is left for a
  // later change.
  EXPECT_TRUE(areas->MaterialChangeOriColor.empty());
  EXPECT_TRUE(areas->MaterialChangeStartColor.empty());
}

TEST_F(AreaMapManagerTest, LeavingAnAreaShowsWhatItHidUnlessTheNextHidesItToo) {
  engine::GameObject* tree = WithFirstChild("Tree");
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  EXPECT_FALSE(FirstChildActive(tree));
  areas->AreaChange(Byte(0, 0xFF, 0));  // 1 -> 3: shown by leaving 1, hidden again by 3
  EXPECT_FALSE(FirstChildActive(tree));
  // The missing name is reported with the row's id, while "Tree" in the same list is still hidden.
  EXPECT_TRUE(HasError("检查areamap表格3的配置，HideObj字段中的Nothing不存在或者其子物件为空!"));
  areas->AreaChange(Byte(0x9A, 0x80, 0x80));  // 3 -> 2
  EXPECT_TRUE(FirstChildActive(tree));
}

TEST_F(AreaMapManagerTest, SceneMusicOfTheMapKeepsTheAreasFromChangingIt) {
  // Set before the first check, which would otherwise start "m1".
  areas->PlaySceneMusic = true;
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  EXPECT_TRUE(music.played.empty());
  EXPECT_EQ(areas->MusicStarted, 0);
}

TEST_F(AreaMapManagerTest, TheSkyFadesToTheNewAreasSkyWithBothFogColours) {
  engine::GameObject* skyObject = engine::GameObject::Create("SkyBox");
  // Kept inactive until both textures are added, so the component isn't switched on with an empty
  // list. The two entries serve the table's sky ids 0 and 1.
  skyObject->SetActive(false);
  auto* sky = skyObject->AddComponent<SkyBoxLerp>();
  for (int i = 0; i < 2; ++i) sky->textures.emplace_back(engine::Object::New<engine::Texture2D>(1, 1));
  skyObject->SetActive(true);
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  areas->AreaChange(Byte(0x9A, 0x80, 0x80));
  EXPECT_EQ(sky->curIndex, 1);
  // The old area's red fog and the new area's blue are both handed over at the change itself,
  // before time moves on.
  EXPECT_EQ(sky->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(sky->curMat->GetColor("_FogColor2"), Color(0, 0, 1, 1));
}

TEST_F(AreaMapManagerTest, AnAreaChangeHandsTheNewAreasLightShaftsToTheImageEffects) {
  struct Shafts : ISceneImageEffect {
    void GodRaySetLight(Color c, float p, bool a) override {
      color = c;
      power = p;
      active = a;
      // The counter is not declared in this struct but inherited, and this override has to raise
      // it for the checks below.
      ++GodRayLights;
    }
    Color color;
    float power = -1;
    bool active = false;
  } shafts;
  ScenePorts::SetImageEffect(&shafts);
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  // Entering the first area already hands over its shafts, switched off as its row says.
  EXPECT_EQ(shafts.GodRayLights, 1);
  EXPECT_FALSE(shafts.active);
  areas->AreaChange(Byte(0x9A, 0x80, 0x80));
  EXPECT_EQ(shafts.GodRayLights, 2);
  EXPECT_EQ(shafts.color, Byte(0xFF, 0xCC, 0x00));
  EXPECT_FLOAT_EQ(shafts.power, 2.5f);
  EXPECT_TRUE(shafts.active);
  // `shafts` lives on this test's stack, so the port must let go of it before the test returns.
  // Failed EXPECT checks don't return early, so this line is still reached.
  ScenePorts::SetImageEffect(nullptr);
}

TEST_F(AreaMapManagerTest, TheClockChecksOnceASecondUnderTheMainPlayerAndOnlyWithAMainLight) {
  Paint(Byte(0x80, 0x80, 0x80));
  MainPlayerAt(Vector3(30, 0, 40));
  // Undoes the fixture's -1000, so the clock reaches its one-second limit within this test.
  areas->mElapsedCheckTime = 0;
  // 0.75 s is too early for a check; the next 0.5 s takes the total to 1.25 and past the limit.
  Blend(0.75f);
  EXPECT_EQ(areas->mCurAreaID, -1);
  Blend(0.5f);
  EXPECT_EQ(areas->mCurAreaID, 1);
  EXPECT_EQ(areas->mLastPlayerPos, Vector3(30, 0, 40));
  // Without the light, two more seconds over area 2's colour must leave the area alone.
  engine::Object::DestroyImmediate(light->gameObject());
  Paint(Byte(0x9A, 0x80, 0x80));
  Blend(2);
  EXPECT_EQ(areas->mCurAreaID, 1);
}

TEST_F(AreaMapManagerTest, TheLatestTextureRequestWinsAndForcesTheNextCheck) {
  // The widths 2 and 4 tell afterwards which picture was kept; both are painted in the key that
  // areas 1 and 4 share.
  for (const auto& [path, size] : {std::pair<const char*, int>{"Map/first.png", 2}, {"Map/second.png", 4}}) {
    engine::Texture2D picture(size, 1, engine::TextureFormat::RGBA32, false);
    for (int x = 0; x < size; ++x) picture.SetPixel(x, 0, Byte(0x80, 0x80, 0x80));
    Single(path, picture.EncodeToPNG());
  }
  Paint(Byte(0x80, 0x80, 0x80));
  areas->CheckArea(Vector3(0, 0, 0));
  areas->SetSceneArea(200, 200, {4}, "Map/first.png");
  // Asked for before the first request has settled, so the earlier picture must not replace this
  // one.
  areas->SetSceneArea(300, 300, {4}, "Map/second.png");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(areas->pAreaTexture.get());
  EXPECT_EQ(areas->pAreaTexture->width(), 4);
  EXPECT_TRUE(areas->ReCheckArea);
  EXPECT_EQ(areas->mTerrainWidth, 300);
  // The same key colour as the old map's area: applied all the same, from the new list.
  areas->Update();
  // Area 1 has this same key, so an ordinary check would find no difference and stay there. The
  // forced one looks the colour up in the new list, which holds only 4.
  EXPECT_EQ(areas->mCurAreaID, 4);
  EXPECT_FALSE(areas->ReCheckArea);
}

TEST_F(AreaMapManagerTest, ALoadedMapFindsItsLightsAndRendersItsReflectionCube) {
  NewConfigInstance<MapConfig>()->LoadConfig("ID\tcubemap\r\n7\t10|20\r\n");
  // The map id selects the row with the cube map entry, so it is set before the scene is loaded
  // again.
  sm->MapId = 7;
  engine::GameObject* monster = engine::GameObject::Create("MonsterLight");
  auto* monsterLight = monster->AddComponent<engine::Light>();
  areas->OnSceneLoaded();
  EXPECT_EQ(areas->mMainLight, engine::Ref<engine::Light>(light));
  EXPECT_EQ(areas->mMonsterLight, engine::Ref<engine::Light>(monsterLight));
  ASSERT_TRUE(areas->mCubeMap.get());
  EXPECT_EQ(areas->mCubeMap->width(), AreaMapManager::kCubeSize);
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_CubeMap"), areas->mCubeMap.get());
  // The camera that rendered the cube must not stay in the scene afterwards.
  EXPECT_EQ(engine::GameObject::Find("CubeMapCamera"), nullptr);
  EXPECT_EQ(areas->mCurAreaDataTab, nullptr);
}
