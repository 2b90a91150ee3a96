/*
 * Steps the game at chosen frame rates and watches how the frame-rate watchdog gathers samples,
 * averages ten of them and offers lower settings in a dialog. It also covers the crowd mode for
 * many players and the stretching of particle objects to the screen. SetUp provides the connected
 * server, the scene manager and the dialog panel that sampling depends on. Offers and answers are
 * kept in the class-wide Dialogs record, so one watchdog's dialog also holds back the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MapConfig.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/SystemSetting.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/ToolkitUtil.h"
#include "ui/DialogTestSupport.h"

namespace {

using engine::Prefs;

// The dialog panel of the UI tests, a connected server and a scene manager: what the watchdog
// needs before it samples.
class AutoSystemSettingTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    dialogtest::DialogTest::SetUp();
    // Both clocks return constants, so the network side does not depend on the game time the tests
    // step through.
    net = std::make_shared<NetWorkManager>(NetWorkManager::Clocks{[] { return std::int64_t{0}; }, [] { return 1.0f / 30; }});
    net->set_CurState(SocketState::Connected);
    NetWorkManager::set_Instance(net);
    // The script side is a stand that tests can steer: temp_role decides the answer of
    // IsTempRoleState, and the two panel functions append to the list behind Calls().
    host->luaState->DoString(R"(
      calls = {}
      temp_role = false
      function IsTempRoleState() return temp_role end
      SystemSettingPanel = {SendSystemData = function(on) calls[#calls + 1] = 'send:' .. tostring(on) end,
                            RefrashSetting = function() calls[#calls + 1] = 'refresh' end}
    )");
    Prefs::SetInt("FirstSetting", 1);
    SystemSetting::InitGame();
    dialog = OpenDialog();
    scene = engine::GameObject::Create("SceneManager")->AddComponent<SceneManager>();
  }
  void TearDown() override {
    // The instance is class-wide; left set, it would hand a connected server to the next test.
    NetWorkManager::set_Instance(nullptr);
    dialogtest::DialogTest::TearDown();
  }
  AutoSystemSetting* Watchdog() { return engine::GameObject::Create("Main Camera")->AddComponent<AutoSystemSetting>(); }
  // Steps at `fps` frames per second for `seconds` of game time.
  void Play(float fps, float seconds) {
    // Rounding in the sum can add one more frame, which is why the tests compare times with a
    // tolerance.
    for (float t = 0; t < seconds; t += 1 / fps) player->Step(1 / fps);
  }
  // Reads the newest panel only, and answers an empty text when none is open.
  std::string ShownText() { return dialog->PanelList.empty() ? "" : TextOf(dialog->PanelList.back().Root.get(), "lb_text"); }

  std::shared_ptr<NetWorkManager> net;
  UIDialog* dialog = nullptr;
  SceneManager* scene = nullptr;
};

TEST(AutoSystemSettingMeanTest, TheThreeSmallestSamplesAreDroppedFromTheIntegerMean) {
  // For {10, 60 x 7, 5, 3} the values 3, 5 and 10 go and seven 60s remain, so the mean is 60. For
  // 1 to 10 the rest is 4 to 10, 49 / 7 = 7. With three samples nothing is left and the mean is 0,
  // not a division by zero.
  struct Case {
    std::vector<int32_t> samples;
    int32_t mean;
  };
  for (Case c : {Case{{10, 60, 60, 60, 60, 60, 60, 60, 5, 3}, 60}, Case{std::vector<int32_t>(10, 14), 14},
                 Case{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 7}, Case{{5, 5, 5}, 0}}) {
    const std::vector<int32_t> before = c.samples;
    EXPECT_EQ(AutoSystemSetting::BestMean(c.samples), c.mean);
    // Dropping samples must not shorten the caller's list.
    EXPECT_EQ(c.samples.size(), before.size());
  }
}

TEST_F(AutoSystemSettingTest, SlowFramesAtFullResolutionOfferTheLowerResolutionAndYesHoldsSamplingFor60Seconds) {
  Prefs::SetInt("Resolution", 2);
  AutoSystemSetting* watchdog = Watchdog();
  // Starts as if the 60 s hold had already passed; an answered dialog sets it back to 0, and the
  // wait begins anew.
  EXPECT_FLOAT_EQ(watchdog->timer, 60);
  const float made = engine::Time::time();
  Play(14, 33.5f);
  EXPECT_NEAR(engine::Time::time() - made, 33.5f, 0.1f);
  EXPECT_EQ(watchdog->FpsCheckCount, 1);  // the first sample about 33 s after the map came
  // Brings the total to 61.5 s. With the first sample near 33 s and one about every 3 s after it,
  // the tenth falls at about 60 s and is evaluated.
  Play(14, 28);
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_EQ(ShownText(), "auto_setting_2");  // the key itself: the language table has no row for it
  EXPECT_TRUE(AutoSystemSetting::Dialogs.value().IsShow);
  // Evaluating the ten samples also clears the count.
  EXPECT_EQ(watchdog->FpsCheckCount, 0);
  Play(14, 10);
  EXPECT_EQ(watchdog->FpsCheckCount, 0);  // held while the dialog waits
  Click(dialog->PanelList[0].YesButton.get());
  const float answered = engine::Time::time();
  EXPECT_EQ(Prefs::GetInt("Resolution"), 2 - 1);
  EXPECT_FALSE(AutoSystemSetting::Dialogs.value().IsShow);
  EXPECT_FLOAT_EQ(watchdog->timer, 0);
  Play(14, 59);
  EXPECT_EQ(watchdog->FpsCheckCount, 0);
  while (watchdog->FpsCheckCount == 0 && engine::Time::time() < answered + 70) player->Step(1.0f / 14);
  // The loop gives up 70 s after the answer, so a watchdog that stays silent fails here instead of
  // hanging the test.
  EXPECT_NEAR(engine::Time::time() - answered, 60, 0.1f);
}

TEST_F(AutoSystemSettingTest, GoodFramesShowNothingAndADeclinedDialogSilencesEveryLaterWatchdog) {
  Prefs::SetInt("Resolution", 2);
  AutoSystemSetting* watchdog = Watchdog();
  Play(60, 62);
  EXPECT_TRUE(dialog->PanelList.empty());
  EXPECT_EQ(watchdog->FpsCheckCount, 0);  // ten samples evaluated and cleared
  // No start delay is left by now, so 32 s are enough for ten further samples.
  Play(10, 32);
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  Click(dialog->PanelList[0].NoButton.get());
  EXPECT_TRUE(AutoSystemSetting::Dialogs.value().IsShowEnd);
  // The declined offer keeps the class-wide hold: no watchdog samples again in this run.
  AutoSystemSetting* next = Watchdog();
  // Longer than the 62 s in which a new watchdog gathers its first ten samples, so the silence is
  // not just a wait that was too short.
  Play(10, 70);
  EXPECT_TRUE(dialog->PanelList.empty());
  EXPECT_EQ(watchdog->FpsCheckCount + next->FpsCheckCount, 0);
}

TEST_F(AutoSystemSettingTest, QualityStepsDownAtMediumAndTheLowestDialogMayComeAgainWhileOpen) {
  SystemSetting::SetSystemSetting(1, 21, 1, 2, true, true, false, true, false, false, false, false, false, false);
  Prefs::SetInt("SelectType", 2);
  Watchdog();
  Play(14, 62);
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_EQ(ShownText(), "auto_setting");
  // The settings panel has been told before the player answers the dialog.
  EXPECT_EQ(Calls(), "send:true");
  Click(dialog->PanelList[0].YesButton.get());
  EXPECT_EQ(Prefs::GetInt("SelectType"), 1);
  // One quality step takes the player count from 21 to 11. The resolution is still above 0
  // afterwards, so a later offer has something left to lower.
  EXPECT_EQ(Prefs::GetInt("PlayerCount"), 11);
  EXPECT_TRUE(SystemSetting::IsLowSetting());
  EXPECT_EQ(Prefs::GetInt("Resolution"), 1);

  // At the lowest settings above resolution 0 the offer does not hold the sampling.
  Play(14, 92);
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_EQ(ShownText(), "auto_setting_2");
  EXPECT_FALSE(AutoSystemSetting::Dialogs.value().IsShow);
  Play(14, 32);
  // The first panel is still unanswered, but IsShow stayed false, so sampling went on and a second
  // offer joined it.
  EXPECT_EQ(dialog->PanelList.size(), 2u);
  Click(dialog->PanelList[0].YesButton.get());
  EXPECT_EQ(Prefs::GetInt("Resolution"), 0);
}

TEST_F(AutoSystemSettingTest, TheTempRoleRecommendationLeavesTheFirstMeanOutOfTheSum) {
  host->luaState->DoString("temp_role = true");
  // The first mean does not count: {30} leaves nothing to add and stores nothing, while {0, 60,
  // 60} adds up to 120 and gives 2. An empty list is a case of its own and stores 2.
  struct Case {
    std::vector<int32_t> means;
    int recommend;  // -1: nothing stored
  };
  for (const Case& c : {Case{{30, 20}, 1}, Case{{30}, -1}, Case{{}, 2}, Case{{0, 60, 60}, 2}, Case{{0, 80, 80}, 3}}) {
    // Both keys are removed for each case, or the recommendation of the one before would hide a
    // case that stores nothing.
    Prefs::DeleteKey("RecommendType");
    Prefs::DeleteKey("IsFirstTempRole");
    AutoSystemSetting* watchdog = Watchdog();
    ASSERT_TRUE(watchdog->IsTempRole && watchdog->tempAllFps);
    *watchdog->tempAllFps = c.means;
    watchdog->GetRecommendSetting();
    EXPECT_EQ(Prefs::GetInt("RecommendType", -1), c.recommend) << c.means.size();
    EXPECT_FALSE(watchdog->IsTempRole);
    EXPECT_EQ(Prefs::GetInt("IsFirstTempRole"), 1);
  }
}

TEST_F(AutoSystemSettingTest, CrowdModeIgnoresFullDetailMapsAndHoldsFor10Seconds) {
  auto maps = NewConfigInstance<MapConfig>();
  maps->LoadConfig("ID\tmap_detail_type\r\n1\t3\r\n2\t1\r\n");
  auto* crowd = engine::GameObject::Create("crowd")->AddComponent<RoleLowQuality>();
  // The entries hold empty role references, because only their number matters here: 40 switches
  // the mode on, 39 lets it end.
  for (uint32_t id = 1; id <= 40; ++id) scene->allPlayers.Add(id, engine::Ref<RoleObject>());
  scene->MapId = 1;
  Play(10, 1);
  // Map 1 has detail type 3 in the table, so even 40 players leave the mode off; map 2 has type 1.
  EXPECT_FALSE(crowd->IsLowQuality);
  scene->MapId = 2;
  player->Step(0.1f);
  EXPECT_TRUE(crowd->IsLowQuality);
  const float on = engine::Time::time();
  scene->allPlayers.Remove(40);
  while (crowd->IsLowQuality && engine::Time::time() < on + 20) player->Step(0.1f);
  EXPECT_FALSE(crowd->IsLowQuality);
  EXPECT_GT(engine::Time::time() - on, 10);
  // The 0.3 s of slack is three steps of 0.1 s.
  EXPECT_LT(engine::Time::time() - on, 10.3f);
}

TEST_F(AutoSystemSettingTest, ParticleObjectsStretchToTheScreensAspectFromTheirAuthoredScale) {
  // The reference shape is 2668 / 1500 = 1.7787, which changes nothing. 2340 / 1080 = 2.1667 is
  // wider by 1.218, so x grows from 2 to 2.436. 1334 / 1000 = 1.334 is narrower, so y grows by
  // 1.7787 / 1.334 = 1.3333 instead.
  struct Case {
    int width, height;
    engine::Vector3 scale;
  };
  for (const Case c : {Case{2340, 1080, {2 * 1.21823f, 1, 1}}, Case{2668, 1500, {2, 1, 1}}, Case{1334, 1000, {2, 1.3333f, 1}}}) {
    engine::Screen::SetResolution(c.width, c.height, true);
    engine::GameObject* particle = engine::GameObject::Create("particle");
    particle->transform()->set_localScale(engine::Vector3(2, 1, 1));
    auto* fit = engine::GameObject::Create("fit")->AddComponent<CParticleResolution>();
    fit->m_objectlist.emplace_back(particle);
    player->Step(0.1f);
    fit->set_enabled(false);
    fit->set_enabled(true);  // re-applied from the authored scale, not on top of the last one
    const engine::Vector3 s = particle->transform()->localScale();
    EXPECT_NEAR(s.x, c.scale.x, 1e-3f) << c.width;
    EXPECT_NEAR(s.y, c.scale.y, 1e-3f) << c.width;
  }
}

}  // namespace
