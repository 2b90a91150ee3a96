/*
 * Checks how the quality settings kept in Prefs turn into applied state: screen size, frame rate,
 * volumes, trees, lights, camera and player models. A typical test builds an engine, writes Prefs
 * keys, calls InitGame or a setter, then reads the result back through the getters, Prefs or the
 * scene's objects. The order matters, because keys have to be stored before the call that reads
 * them, and a map has to exist before InitScene. Storing "FirstSetting" as 1 skips the first run,
 * which otherwise picks a preset from the device list or the memory size and may need further
 * frames to finish.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/CameraLayer.h"
#include "presentation/ImageEffectController.h"
#include "presentation/PresentationPending.h"
#include "presentation/SceneVisuals.h"
#include "presentation/SoundManager.h"
#include "roles/RoleObject.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneManager.h"
#include "scene/SceneParticle.h"
#include "presentation/PlatformSettingConfig.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceTestSupport.h"

namespace {

using engine::Prefs;

// The log lines of one type the engine raised while it lived.
struct Logged {
  // The handler keeps this object's address, so a copy would collect no lines of its own.
  explicit Logged(engine::LogType type) : type(type) {
    engine::Application::logMessageReceived() +=
        engine::Event<const std::string&, const std::string&, engine::LogType>::Handler(
            [this](const std::string& text, const std::string&, engine::LogType t) {
              // `this->` is needed: a plain `type` would name the constructor's parameter, which
              // the lambda does not capture.
              if (t == this->type) lines.push_back(text);
            });
  }
  engine::LogType type;
  std::vector<std::string> lines;
};

// The size has to be in the config before the engine is built, because the resolution levels scale
// from the start-up screen.
engine::EngineConfig Screen(int width, int height) {
  engine::EngineConfig cfg;
  cfg.profile.screen.width = width;
  cfg.profile.screen.height = height;
  return cfg;
}

TEST(SystemSettingTest, AnEmptyStoreGivesTheDefaultsAndAppliesFullResolutionAt30Fps) {
  engine::Engine engine(Screen(1280, 720));
  Prefs::SetInt("FirstSetting", 1);  // the first run is done; nothing else is stored
  SystemSetting::InitGame();
  EXPECT_EQ(SystemSetting::GetCurResolution(), 2);
  EXPECT_EQ(SystemSetting::GetCurPlayerCount(), 20);
  // The stored setting is an index, not a count: index 1, the default, stands for 30 effects.
  EXPECT_EQ(SystemSetting::GetCurEffectCount(), 30);
  EXPECT_EQ(SystemSetting::GetCurEffectCountSetting(), 1);
  EXPECT_EQ(SystemSetting::GetCurSceneView(), 2);
  EXPECT_TRUE(SystemSetting::GetCurPlayerQulity() && SystemSetting::GetCurEffectQulity() &&
              SystemSetting::GetCurUIEffectQulity() && SystemSetting::GetCurGrass());
  EXPECT_TRUE(SystemSetting::GetCurSelfName() && SystemSetting::GetOtherHeadName() && SystemSetting::GetPlayerVoice() &&
              SystemSetting::GetCurBattleAlert() && SystemSetting::GetDuplicationDanmu() && SystemSetting::S().showGuardBubble);
  // The switches are joined with ||, so a single one that is on fails the check.
  EXPECT_FALSE(SystemSetting::GetCurFPS() || SystemSetting::GetCurShadow() || SystemSetting::GetCurGodray() ||
               SystemSetting::GetCurDof() || SystemSetting::GetCurHdr() || SystemSetting::GetCurEffectBloom());
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(engine::Screen::width(), 1280);
  // Equal frame numbers show that InitGame applied everything at once, without waiting for a later
  // frame.
  EXPECT_EQ(SystemSetting::S().frameWhenAfterInit, engine::Time::frameCount());
  EXPECT_FALSE(SystemSetting::IsLowSetting());
}

TEST(SystemSettingTest, ResolutionLevelsScaleTheStartUpScreenAndKeepAtLeast540Lines) {
  struct Case {
    int width, height, level, wantWidth, wantHeight;
  };
  // Level 1 takes three quarters of the start-up size: 1920x1080 gives 1440x810. A result under
  // 540 lines is raised to 540 and the width follows the aspect ratio: 960x600 would give 450
  // lines, so it becomes 960 * 540 / 600 = 864 by 540. Level 7 behaves like level 2 and keeps the
  // full size.
  for (const Case c : {Case{1280, 720, 1, 960, 540}, Case{1280, 720, 0, 960, 540}, Case{960, 600, 1, 864, 540},
                       Case{1920, 1080, 1, 1440, 810}, Case{1920, 1080, 0, 960, 540}, Case{1920, 1080, 2, 1920, 1080},
                       Case{1920, 1080, 7, 1920, 1080}}) {
    // Each case needs a new engine, so that its level scales from its own start-up size and not
    // from an already reduced screen.
    engine::Engine engine(Screen(c.width, c.height));
    Prefs::SetInt("FirstSetting", 1);
    SystemSetting::InitGame();
    SystemSetting::SetScreenResolution(c.level);
    // The level is stored as given: 7 stays 7 although the screen treats it as full size.
    EXPECT_EQ(Prefs::GetInt("Resolution"), c.level);
    EXPECT_EQ(engine::Screen::width(), c.wantWidth) << c.width << "x" << c.height << " level " << c.level;
    EXPECT_EQ(engine::Screen::height(), c.wantHeight) << c.width << "x" << c.height << " level " << c.level;
  }
}

TEST(SystemSettingTest, TheLowestSettingsIgnoreResolutionAndTheLowPresetStepsItDownOnce) {
  engine::Engine engine(Screen(1920, 1080));
  Prefs::SetInt("FirstSetting", 1);
  SystemSetting::InitGame();
  // Everything but the resolution and player count is at its lowest here. 11 players is the low
  // preset's count, so 12 is the smallest step above it, and neither resolution changes the
  // answer.
  for (int resolution : {0, 2}) {
    for (int players : {11, 12}) {
      SystemSetting::SetSystemSetting(resolution, players, 0, 1, false, false, false, false, false, false, false, false,
                                      false, false);
      EXPECT_EQ(SystemSetting::IsLowSetting(), players == 11) << players << " at " << resolution;
    }
  }
  // One switch on is enough to be above the lowest.
  SystemSetting::SetSystemSetting(0, 11, 0, 1, false, false, false, false, false, false, false, false, true, false);
  EXPECT_FALSE(SystemSetting::IsLowSetting());

  SystemSetting::SetScreenResolution(2);
  SystemSetting::SetLowSystemSetting();
  // The low preset takes the resolution from 2 to 1, not straight to 0; the call below shows that
  // a 0 stays 0.
  EXPECT_EQ(Prefs::GetInt("Resolution"), 1);
  EXPECT_EQ(Prefs::GetInt("SelectType"), 1);
  // The 1 comes from the fourth argument of the SetSystemSetting calls above.
  EXPECT_EQ(Prefs::GetInt("SceneView"), 1);  // the cached view level stays
  EXPECT_TRUE(SystemSetting::IsLowSetting());
  SystemSetting::SetScreenResolution(0);
  SystemSetting::SetLowSystemSetting();
  EXPECT_EQ(Prefs::GetInt("Resolution"), 0);
}

TEST(SystemSettingTest, PresetsStoreTheirThirteenValuesAndAnEffectIndexOutOfRangeCountsAsMedium) {
  engine::Engine engine;
  // The order matches the columns of each case's `values`, so a key and its number must be moved
  // together.
  const char* keys[] = {"Resolution", "PlayerCount", "EffectCount", "PlayerQulity", "EffectQulity", "FPS", "Shadow",
                        "Grass",      "GodRay",      "Dof",         "Hdr",          "EffectBloom", "UIEffectQulity"};
  struct Case {
    int level;
    std::vector<int> values;
  };
  // Level 5 expects the same row as level 3: levels above the highest preset use the high one.
  for (const Case& c : {Case{1, {0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, Case{2, {1, 21, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
                        Case{3, {2, 31, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}}, Case{5, {2, 31, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}}}) {
    SystemSetting::SetPresetOfLevel(c.level);
    // The default of -1 tells a key that was never written from one stored as 0.
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(Prefs::GetInt(keys[i], -1), c.values[i]) << c.level << " " << keys[i];
  }
  Logged warnings(engine::LogType::Warning);
  // One index above the range and one below it; each falls back to medium, 30 effects, and raises
  // one warning, which makes the two counted below.
  for (int stored : {5, -1}) {
    Prefs::SetInt("EffectCount", stored);
    SystemSetting::InitGameFunction();
    EXPECT_EQ(SystemSetting::GetCurEffectCount(), 30) << stored;
  }
  EXPECT_EQ(warnings.lines.size(), 2u);
  SystemSetting::InitEditor();
  EXPECT_EQ(SystemSetting::GetCurEffectCount(), 100000);
}

TEST(SystemSettingTest, VolumesAreAppliedOnlyWhenStoredAndSaveVolumeStoresAllFour) {
  engine::Engine engine;
  Prefs::SetInt("FirstSetting", 1);
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  ASSERT_TRUE(sound);
  // Read before InitGame, so the later check proves that a volume without a stored key is left
  // alone, whatever its default is.
  const float bgmDefault = sound->BGMVolume();
  Prefs::SetFloat("SFXVolume", 0.25f);
  SystemSetting::InitGame();
  EXPECT_FLOAT_EQ(sound->SFXVolume(), 0.25f);
  EXPECT_FLOAT_EQ(sound->BGMVolume(), bgmDefault);
  sound->set_BGMVolume(0.1f);
  SystemSetting::SaveVolume();
  EXPECT_FLOAT_EQ(Prefs::GetFloat("BGMVolume"), 0.1f);
  // None of these is compared by value. "AllVolume" and "UIVolume" were not stored earlier in this
  // test, so their keys show that SaveVolume also writes volumes nobody changed.
  for (const char* key : {"AllVolume", "SFXVolume", "UIVolume"}) EXPECT_TRUE(Prefs::HasKey(key)) << key;
}

TEST(SystemSettingTest, ThePlatformRowFollowsMemoryAndAMissingRowOrLoadingCountFallsBackToTheBuiltInOne) {
  engine::Engine engine;
  Logged errors(engine::LogType::Error);
  auto table = NewConfigInstance<PlatformSettingConfig>();
  // The table has a row 2 but no row 3, so one load serves both the found and the missing case.
  table->LoadConfig(
      "ID\tRoleMemSize\tLoadingCount\tDeleteModel\tNeedCacheUIPanel\r\n"
      "2\t300\t0\t1\tUIMain|UIBag\r\n");
  ASSERT_EQ(errors.lines.size(), 1u);  // the row's LoadingCount of 0
  // High memory selects row 2 and low memory row 3. InitPlatformSetting has to run again after the
  // flag changes for the other row to be taken.
  SystemSetting::S().IsHighMem = true;
  SystemSetting::InitPlatformSetting();
  const PlatformSettingTab* high = SystemSetting::GetCurPlatformSetting();
  ASSERT_NE(high, nullptr);
  EXPECT_FLOAT_EQ(high->RoleMemSize, 300);
  // The row's 0 has been replaced by 10, while its RoleMemSize of 300 is kept.
  EXPECT_EQ(high->LoadingCount, 10);
  EXPECT_TRUE(high->IsNeedCacheUIPanel("UIBag") && !high->IsNeedCacheUIPanel("UIShop"));
  // The row drops the trees and the low-hide monsters whatever "Grass" holds.
  Prefs::SetInt("Grass", 1);
  EXPECT_FALSE(SystemSetting::GetCurGrass());

  SystemSetting::S().IsHighMem = false;
  SystemSetting::InitPlatformSetting();
  const PlatformSettingTab* low = SystemSetting::GetCurPlatformSetting();
  ASSERT_NE(low, nullptr);
  // The built-in row carries the id that was looked for, so Id alone does not tell it from a
  // loaded one; the second error does.
  EXPECT_EQ(low->Id, 3);
  EXPECT_GE(low->LoadingCount, 1);
  EXPECT_EQ(errors.lines.size(), 2u);  // no row 3
  // "Grass" is still stored as 1. Row 2 overrode it, the built-in row does not.
  EXPECT_TRUE(SystemSetting::GetCurGrass());
}

// A freshly loaded map scene with its trees, lights and camera.
struct MapScene {
  // Needs a live engine, and has to run before InitScene so that the set-up finds these objects.
  MapScene() {
    for (const char* name : {"Tree_Far", "Tree_Near", "Tree_Sight"}) {
      engine::GameObject* trees = engine::GameObject::Create(name);
      trees->AddComponent<engine::MeshRenderer>();
      // `this->` reaches the member; inside the loop `trees` is the local object.
      this->trees.emplace_back(trees);
    }
    light = engine::GameObject::Create("MainLight")->AddComponent<engine::Light>();
    monsterLight = engine::GameObject::Create("MonsterLight");
    nearEffects = engine::GameObject::Create("Effect_Near");
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    layers = cameraObject->AddComponent<CameraLayer>();
  }
  // The index follows the creation order: 0 is Tree_Far, 1 Tree_Near, 2 Tree_Sight. The tree must
  // still exist, so check its reference first.
  bool Batched(int i) const { return trees[static_cast<std::size_t>(i)]->GetComponent<engine::MeshRenderer>()->isPartOfStaticBatch; }
  // References, because the tests ask whether a tree has been destroyed.
  std::vector<engine::Ref<engine::GameObject>> trees;
  engine::Light* light = nullptr;
  engine::GameObject* monsterLight = nullptr;
  engine::GameObject* nearEffects = nullptr;
  engine::Camera* camera = nullptr;
  CameraLayer* layers = nullptr;
};

TEST(SystemSettingTest, ASceneSetUpAppliesTreesLightsCameraAndWatchdogAndGrassComesBackOnlyWithTheNextScene) {
  engine::Engine engine(Screen(1920, 1080));
  engine::Player player(engine);
  Prefs::SetInt("FirstSetting", 1);
  // These keys differ from the defaults on purpose, or are written out, so that the checks below
  // can be traced to the store: Shadow gives hard shadows, SceneView 0 the 0.3 distance, and Dof
  // the active effect.
  Prefs::SetInt("Shadow", 1);
  Prefs::SetInt("SceneView", 0);
  Prefs::SetInt("EffectQulity", 1);
  Prefs::SetInt("Dof", 1);
  SystemSetting::InitGame();
  MapScene map;
  SystemSetting::InitScene();
  player.Step(0.1);
  EXPECT_TRUE(map.Batched(0) && map.Batched(1) && map.Batched(2));
  EXPECT_EQ(map.light->shadows, engine::LightShadows::Hard);
  using M = ConstDefine::LayerMask;
  // Compared as a whole, so an additional layer in the light's mask fails as well as a missing
  // one.
  EXPECT_EQ(map.light->cullingMask, M::Terrain | M::Player | M::Monster | M::Npc | M::BuildFar | M::BuildNear |
                                        M::BuildVeryFar | M::RealTimeLight | M::QuestBlur);
  EXPECT_FALSE(map.monsterLight->activeSelf());
  EXPECT_EQ(map.camera->cullingMask & M::Effect, M::Effect);
  EXPECT_EQ(map.camera->cullingMask & M::UI, 0);
  EXPECT_FALSE(map.camera->allowHDR || map.camera->allowMSAA);
  ASSERT_NE(AutoSystemSetting::Instance.get(), nullptr);
  EXPECT_EQ(AutoSystemSetting::Instance->gameObject(), map.camera->gameObject());
  // View level 0 gives 0.3, and the camera layers and the area map must agree on it. Level 2, set
  // further down, gives 1.0.
  EXPECT_FLOAT_EQ(map.layers->SystemSettingLowDistance, 0.3f);
  EXPECT_FLOAT_EQ(AreaMapManager::Instance()->CameraViewDistance, 0.3f);
  EXPECT_NE(map.nearEffects->GetComponent<SceneParticle>(), nullptr);
  // A fresh image-effect controller with the stored switches, the screen grab beside it.
  ImageEffectController* effects = ImageEffectController::Instance.get();
  ASSERT_NE(effects, nullptr);
  // Kept as a reference: a freed controller's address may come back for the next one.
  const engine::Ref<ImageEffectController> first = ImageEffectController::Instance.value();
  EXPECT_EQ(effects->gameObject(), map.camera->gameObject());
  EXPECT_TRUE(effects->DofActive() && !effects->GodRayActive() && !effects->HdrActive());
  ASSERT_NE(Distortion::Instance.get(), nullptr);
  EXPECT_EQ(Distortion::Instance->gameObject(), map.camera->gameObject());
  EXPECT_TRUE(Distortion::Instance->Active);

  // Grass off while playing drops the near trees at once; on again brings nothing back.
  SystemSetting::SetSystemSetting(2, 20, 1, 2, true, true, false, false, false, false, false, false, false, true);
  // The checks come after a full frame, when the trees' removal has taken effect. Tree_Far
  // survives; Tree_Near and Tree_Sight are gone.
  player.Step(0.1);
  EXPECT_TRUE(map.trees[0] && !map.trees[1] && !map.trees[2]);
  EXPECT_EQ(map.light->shadows, engine::LightShadows::None);
  EXPECT_FLOAT_EQ(map.layers->SystemSettingLowDistance, 1.0f);
  // Only the ninth argument differs from the call above, so nothing but grass is switched back on.
  SystemSetting::SetSystemSetting(2, 20, 1, 2, true, true, false, false, true, false, false, false, false, true);
  player.Step(0.1);
  EXPECT_FALSE(map.trees[1]);
  // The next scene keeps its trees, and "MonsterLight" is switched off whatever the settings.
  MapScene next;
  SystemSetting::InitScene();
  player.Step(0.1);
  // The reference is tested first, so Batched(1) is not reached for a destroyed tree.
  EXPECT_TRUE(next.trees[1] && next.Batched(1));
  EXPECT_FALSE(ImageEffectController::Instance.value() == first) << "a fresh controller";
  EXPECT_FALSE(next.monsterLight->activeSelf());
}

TEST(SystemSettingTest, OnlyAChangedPlayerQualitySwitchesTheOtherPlayersModels) {
  engine::Engine engine;
  Prefs::SetInt("FirstSetting", 1);
  SystemSetting::InitGame();
  auto* scene = engine::GameObject::Create("SceneManager")->AddComponent<SceneManager>();
  RoleObject* main = engine::GameObject::Create("main")->AddComponent<RoleObject>();
  RoleObject* other = engine::GameObject::Create("other")->AddComponent<RoleObject>();
  main->IsMainPlayer = true;
  scene->allPlayers.Add(1, main);
  scene->allPlayers.Add(2, other);
  // Only the player quality varies between calls; the rest stays the same, so a model switch can
  // come from nothing else.
  auto set = [](bool player) {
    SystemSetting::SetSystemSetting(2, 20, 1, 2, player, true, false, false, true, false, false, false, false, true);
  };
  set(true);  // unchanged from the default: nothing switches
  // Set by hand as a marker: a switch to high quality would reset it to false, so finding it still
  // true after the same call shows that no switch ran.
  other->IsLowModel = true;
  set(true);
  EXPECT_TRUE(other->IsLowModel);
  set(false);
  // The main player keeps its full model even when the quality is turned off.
  EXPECT_TRUE(other->IsLowModel && !main->IsLowModel);
  set(true);
  EXPECT_FALSE(other->IsLowModel || main->IsLowModel);
}

// First runs over a package's device list on the phone profile.
class FirstRunTest : public restest::ResourceTest {
 protected:
  // A null `list` leaves the package without a device list. The profile and the file have to be in
  // place before InitGame reads them.
  void Run(const std::string* list, int memoryMb = 4096, engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    engine->profile.systemMemorySize = memoryMb;
    engine->profile.platform = platform;
    if (list) WriteFile(PackagePath("AutoSetting.txt"), *list);
    SystemSetting::InitGame();
    // A first run may finish in a later frame, so step until the frame number is set; it stays
    // negative until the settings are applied.
    ASSERT_TRUE(player->StepUntil([] { return SystemSetting::S().frameWhenAfterInit >= 0; }, 3000));
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps "\r" and "\r\n" exactly as given, which the line-splitting cases depend
    // on.
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(FirstRunTest, TheListDecidesFirstAndMemoryOtherwiseAndAnAndroidFirstRunEndsAtResolution1) {
  struct Case {
    const char* what;
    std::optional<std::string> list;
    int memoryMb;
    int players;     // the preset's count: 11 low, 21 medium, 31 high
    int recommend;   // -1: none stored
  };
  // On this phone up to 2048 MB means low and 2049 MB already medium. A listed level wins over
  // memory, as where level 1 gives 11 players despite 4096 MB. A level of 0 or one that is no
  // integer counts as no entry and leaves the choice to memory. After "\r\n" the second line's
  // name begins with "\n", so it does not match and 4096 MB gives medium.
  const Case cases[] = {
      {"no list, 2048 MB", std::nullopt, 2048, 11, 1},
      {"no list, 2049 MB", std::nullopt, 2049, 21, 2},
      {"level 5 listed", std::string("other\t1\rmmoclient phone\t5\r"), 2048, 31, 5},
      {"level 0 listed", std::string("mmoclient phone\t0"), 2048, 11, 1},
      {"CRLF: only the first line's name is clean", std::string("other\t3\r\nmmoclient phone\t1\r\n"), 4096, 21, 2},
      {"first matching line", std::string("mmoclient phone\t1\r\nmmoclient phone\t3"), 4096, 11, 1},
      {"no integer level", std::string("mmoclient phone\thigh\r"), 4096, 21, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh store, or the "FirstSetting" left by the previous one would skip the
    // first run. Calling TearDown before SetUp keeps the pair balanced with the calls the test
    // framework makes around the test.
    TearDown();
    SetUp();
    Run(c.list ? &*c.list : nullptr, c.memoryMb);
    EXPECT_EQ(Prefs::GetInt("FirstSetting", 0), 1);
    EXPECT_EQ(Prefs::GetInt("PlayerCount"), c.players);
    // The listed level is stored as it is: 5 stays 5 although the preset applied is the high one.
    EXPECT_EQ(Prefs::GetInt("RecommendType", -1), c.recommend);
    // The presets themselves store 0, 1 or 2, so 1 in every case shows the value is set after the
    // preset.
    EXPECT_EQ(Prefs::GetInt("Resolution"), 1);
    EXPECT_EQ(SystemSetting::GetCurPlayerCount(), c.players);
  }
}

TEST_F(FirstRunTest, ADesktopWithoutAnEntryGetsTheHighPresetAndNoRecommendationAndASecondStartKeepsTheStore) {
  // The same 4096 MB would give the medium preset on the phone, so the 31 players come from the
  // platform.
  Run(nullptr, 4096, engine::RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(Prefs::GetInt("PlayerCount"), 31);
  EXPECT_FALSE(Prefs::HasKey("RecommendType"));
  // The high preset's own value stays, unlike on an Android first run.
  EXPECT_EQ(Prefs::GetInt("Resolution"), 2);
  // A later start finds "FirstSetting" and applies what is stored at once.
  Prefs::SetInt("PlayerCount", 12);
  // Reset to the not-yet-applied value, so the check after InitGame proves that this second call
  // set it, with no frame stepped in between.
  SystemSetting::S().frameWhenAfterInit = -1;
  SystemSetting::InitGame();
  EXPECT_GE(SystemSetting::S().frameWhenAfterInit, 0);
  EXPECT_EQ(Prefs::GetInt("PlayerCount"), 12);
}

TEST(DeviceListTest, LinesSplitOnCarriageReturnsAndMatchTheWholeNameExactly) {
  struct Case {
    const char* text;
    const char* model;
    int level;
  };
  // A result of 0 means no usable entry. Case and leading spaces count, so "A" and " a" do not
  // match "a". In "x\t1\r\na\t3" the second name is "\na" and is missed, while in "a\t2\r\na\t3"
  // the first line has already matched. A missing or empty level gives 0, and a third column is
  // ignored.
  for (const Case c : {Case{"a\t2\rb\t3", "b", 3}, Case{"A\t2", "a", 0}, Case{" a\t2", "a", 0}, Case{"a\t2\r\na\t3", "a", 2},
                       Case{"x\t1\r\na\t3", "a", 0}, Case{"\r\r\ra\t4\r", "a", 4}, Case{"a", "a", 0}, Case{"a\t\rb\t1", "a", 0},
                       Case{"a\t7\textra", "a", 7}, Case{"", "a", 0}}) {
    engine::Engine engine;
    EXPECT_EQ(SystemSetting::FindDeviceLevel(c.text, c.model), c.level) << c.text;
  }
}

}  // namespace
