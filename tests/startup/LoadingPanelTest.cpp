/*
 * Drives the loading screen through its modes: start-up, level load, finishing ease, patching and
 * idle. The fixture prepares patch figures, a one-row language table and a Lua host before it
 * opens the panel, so the labels and script calls have their sources from the start. Tests set the
 * inputs the panel polls, such as GameStart::fLoadProgress, the resource manager's async operation
 * or the patch sizes, then step frames of 1/30 s and read back the bar, the labels and the
 * scripts' call record. Many timing checks are frame counts turned into seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/render/Texture.h"
#include "resource/GrayFix.h"
#include "startup/GameStartTestSupport.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UITexture.h"
#include "ui/LanguageConfig.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace starttest {
namespace {

// Bytes in the "MB" that the patch line prints: 3 * kMegabyte / 2 is 1572864 bytes and shows as
// 1.5.
constexpr int64_t kMegabyte = 1 << 20;

class LoadingPanelTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // The figures of a run one package in, of three.
    GrayFix::set_Instance(std::make_shared<GrayFix>());
    // A borrowed pointer: the shared pointer given to GrayFix keeps the object alive until
    // TearDown clears it.
    patch = GrayFix::Instance().get();
    // The panel shows the package in progress, so one finished of three reads "2/3".
    patch->FinishFixCount = 1;
    patch->NeedFixCount = 3;
    // A language table with the patch figures' row; every other key has none and shows itself.
    LanguageConfig::New()->LoadLanguageConfig(
        "ID\tKey\tText\tFontStyle\r\n1\tDownLoad\tPatch {0}/{1}: {2} MB of {3} MB\t0\r\n");
    startObject->AddComponent<LuaManager>();
    panel = OpenLoading();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use panel without
    // checking it.
    ASSERT_NE(panel, nullptr);
  }
  // Empties the scripts' global list, after which Calls() returns "". It needs the Lua host that
  // SetUp adds.
  void ClearCalls() { LuaClient::Instance->luaState->DoString("calls = {}"); }
  // Reads the label object's own flag, not its parents', so a label can count as active while the
  // whole panel is hidden.
  static bool Active(const engine::Ref<toolkit::UILabel>& l) { return l && l->gameObject()->activeSelf(); }
  // A missing label yields a visible marker, so a comparison fails with a readable message and not
  // with a null access.
  std::string Text(const engine::Ref<toolkit::UILabel>& l) { return l ? l->text() : "<none>"; }

  void TearDown() override {
    GrayFix::set_Instance(nullptr);
    StartupTest::TearDown();
  }

  GrayFix* patch = nullptr;
  LoadingPanel* panel = nullptr;
};

TEST_F(LoadingPanelTest, LoadFinishFindsItsPartsAndShowsTheStartingLine) {
  for (const auto* l : {&panel->downloadStateLabel, &panel->downloadSpeedLabel, &panel->versionLabel,
                        &panel->tipsLable, &panel->gameStateLabel, &panel->percentLabel})
    EXPECT_TRUE(*l);
  ASSERT_TRUE(panel->downloadSlider && panel->loadLevelSlider && panel->bgTexture && panel->BlackGround);
  EXPECT_FALSE(panel->BlackGround->activeSelf());
  EXPECT_EQ(panel->downloadSlider->value(), 0);
  EXPECT_EQ(panel->loadLevelSlider->value(), 0);
  EXPECT_EQ(Text(panel->percentLabel), "");
  // The language table has no row for this key, so the label shows the key itself. Other expected
  // texts in these tests rest on the same rule.
  EXPECT_EQ(Text(panel->gameStateLabel), "GameStarting");
  // No start-up object, so no version: the line stays hidden.
  EXPECT_FALSE(Active(panel->versionLabel));
  EXPECT_TRUE(panel->LoadingStateIsNone());
  EXPECT_NE(panel->bgTexture->mainTexture(), nullptr);
  ASSERT_TRUE(panel->SliderEffect);
  EXPECT_EQ(panel->SliderEffect->transform()->parent()->gameObject()->name(), "Sprite");
  // Drawn right after the bar's foreground.
  toolkit::UIWidget* followed = UiPorts::EffectBinder().CurParentWidget(panel->SliderEffect.get());
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(followed->gameObject()->name(), "Foreground");
}

// Each frame the bar becomes the smaller of bar + 0.05 and the progress. At 0.12 it goes 0.05,
// 0.10, 0.12 and then rests; a jump to 0.9 moves it just to 0.17.
TEST_F(LoadingPanelTest, StartUpBarApproachesTheProgressByAtMostAStepAndNeverPassesIt) {
  panel->BeginGameInit();
  ClearCalls();
  struct Case {
    float progress, bar;
    const char* percent;
  };
  const Case cases[] = {{0.12f, 0.05f, "5%"}, {0.12f, 0.10f, "10%"}, {0.12f, 0.12f, "12%"},
                        {0.12f, 0.12f, "12%"}, {0.9f, 0.17f, "17%"},  {1.0f, 0.22f, "22%"}};
  for (const Case& c : cases) {
    // Set by hand, as no GameStart is running to overwrite it.
    GameStart::fLoadProgress = c.progress;
    Step();
    EXPECT_NEAR(panel->SliderValue(), c.bar, 1e-6);
    EXPECT_EQ(panel->downloadSlider->value(), panel->SliderValue());
    EXPECT_EQ(Text(panel->percentLabel), c.percent);
  }
}

TEST_F(LoadingPanelTest, LevelLoadBarIsAtLeastHalfTheSceneProgressThenCreeps) {
  ResourceManager* rm = ResourceManager::Instance.get();
  // A finished operation left over from an earlier load. BeginLoading() must drop it, or the new
  // load would look complete at once.
  rm->mAsync = engine::AsyncOperation::Finished(engine::MakeOperation<engine::AsyncOperation>());
  panel->BeginLoading();
  EXPECT_EQ(rm->mAsync, nullptr);
  bool allow = false;
  // The predicate captures allow by reference, so the operation stays unfinished until the test
  // flips the flag. That holds the progress between 0.5 and 0.99 while the bar is checked.
  rm->mAsync = engine::AsyncOperation::Start(engine::MakeOperation<engine::AsyncOperation>(), [&] { return allow; });
  rm->mAsync->allowSceneActivation = false;
  Step(3);
  const float p = rm->GetLoadLevelProcess();
  ASSERT_GT(p, 0.5f);
  ASSERT_LT(p, 0.99f);
  EXPECT_GE(panel->SliderValue(), p * 0.5f);
  allow = true;
  rm->mAsync->allowSceneActivation = true;
  ASSERT_TRUE(player->StepUntil([&] { return panel->curState == LoadingType::LoadingRes; }, 10));
  // The scene load fills the first half of the bar. From there the resource state creeps on by
  // 0.02 a second, whatever the frame count.
  EXPECT_GE(panel->SliderValue(), 0.5f);
  const float before = panel->SliderValue();
  Step(30);  // one second of real time
  EXPECT_NEAR(panel->SliderValue(), before + 0.02f, 1e-4);
}

TEST_F(LoadingPanelTest, FinishingEaseReachesOneAtTheDelayThenHidesAndTellsTheScripts) {
  panel->BeginLoading();
  panel->SetSliderValue(0.4f);
  panel->EndLoading();
  ClearCalls();
  Step(3);  // 0.1 s
  EXPECT_EQ(panel->EndLoadingDelay, 0.7f);
  // Linear from the value at EndLoading() up to 1 over the delay: 0.1 / 0.7 of the remaining 0.6
  // gives about 0.486.
  EXPECT_NEAR(panel->SliderValue(), 0.4f + 0.1f / 0.7f * 0.6f, 1e-4);
  Step(17);  // 0.67 s: not there yet
  EXPECT_TRUE(panel->IsShow);
  EXPECT_LT(panel->SliderValue(), 1.0f);
  // Twenty frames are 0.667 s, so the bar stands near 0.4 + 0.952 x 0.6 = 0.971.
  EXPECT_GT(panel->SliderValue(), 0.95f);
  // Exactly at the delay's end: a full bar, still shown. The delay is set to the elapsed time as
  // the panel computes it, so the comparison is exact.
  const float now = engine::Time::realtimeSinceStartup();
  panel->EndLoadingTime = now - 0.5f;
  panel->EndLoadingDelay = now - panel->EndLoadingTime;
  // Called directly, because Step() would move the clock 1/30 s past the delay. The next Step()
  // does just that, and the panel hides: elapsed time must exceed the delay, not merely equal it.
  panel->OnUpdate();
  EXPECT_EQ(panel->SliderValue(), 1.0f);
  EXPECT_TRUE(panel->IsShow);
  EXPECT_EQ(Calls(), "");
  Step();
  EXPECT_EQ(panel->SliderValue(), 1.0f);
  EXPECT_FALSE(panel->IsShow);
  EXPECT_TRUE(panel->LoadingStateIsNone());
  EXPECT_TRUE(panel->NormalLoading);
  EXPECT_EQ(Calls(), "HideLoading");
  // Further frames must not report the hide a second time.
  Step(5);
  EXPECT_EQ(Calls(), "HideLoading");
}

// The finish has to put its own state in place before it calls the scripts. If it reset the state,
// NormalLoading or the bar afterwards, it would wipe out what the callback had just begun.
TEST_F(LoadingPanelTest, WhatTheHideCallbackChangesSurvivesTheFinish) {
  struct Case {
    const char* name;
    const char* onHide;  // what the scripts do inside "OnHideLoadingPanel"
    LoadingType state;
    bool shown, normalLoading;
    float bar;
  };
  const Case cases[] = {
      {"nothing", "", LoadingType::None, false, true, 1.0f},
      {"next loading", "LoadingPanel.Instance:BeginLoading()", LoadingType::LoadingLevel, true, true, 0.0f},
      {"black cover for the next", "LoadingPanel.Instance.NormalLoading = false", LoadingType::None, false, false, 1.0f},
      {"patching next", "LoadingPanel.Instance:BenginFix()", LoadingType::Fix, true, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LuaClient::Instance->luaState->DoString(std::string("onHide = function() ") + c.onHide + " end");
    panel->BeginLoading();
    panel->EndLoading();
    // Drops the "ShowLoading" that BeginLoading() records when the previous case left the panel
    // hidden; the prefix check below would otherwise not match.
    ClearCalls();
    // A loading started from the callback shows the panel again ("ShowLoading" follows).
    ASSERT_TRUE(player->StepUntil([&] { return Calls().rfind("HideLoading", 0) == 0; }, 60));
    EXPECT_EQ(panel->curState, c.state);
    EXPECT_EQ(panel->IsShow, c.shown);
    EXPECT_EQ(panel->NormalLoading, c.normalLoading);
    EXPECT_EQ(panel->SliderValue(), c.bar);
    // The black cover case leaves this false, and the next case expects true.
    panel->NormalLoading = true;
  }
  LuaClient::Instance->luaState->DoString("onHide = nil");
}

TEST_F(LoadingPanelTest, ScriptsCanReplaceTheInstance) {
  lua::State& lua = *LuaClient::Instance->luaState;
  lua::Results r = lua.DoString("return LoadingPanel.Instance ~= nil");
  ASSERT_FALSE(r.empty());
  // The binding prints a boolean as "True", unlike Lua's own "true".
  EXPECT_EQ(r[0].ToString(), "True");
  // The script global holds the panel while Instance is nil, so the same object can be put back
  // and compared with panel.
  lua.DoString("keptPanel = LoadingPanel.Instance; LoadingPanel.Instance = nil");
  EXPECT_EQ(LoadingPanel::Instance.get(), nullptr);
  lua.DoString("LoadingPanel.Instance = keptPanel; keptPanel = nil");
  EXPECT_EQ(LoadingPanel::Instance.get(), panel);
}

TEST_F(LoadingPanelTest, ShowingCallsTheScriptsAndABlackCoverFollowsNormalLoading) {
  panel->BeginGameInit();
  ui->ShowHide(LoadingPanel::kPanelName, false);
  // Cleared after the hide, so the record holds just what showing the panel adds.
  ClearCalls();
  panel->NormalLoading = false;
  panel->BeginLoading();
  EXPECT_EQ(Calls(), "ShowLoading");
  EXPECT_TRUE(panel->BlackGround->activeSelf());
  EXPECT_EQ(panel->curState, LoadingType::LoadingLevel);
  EXPECT_EQ(Text(panel->gameStateLabel), "GameLoadingLevel");
}

TEST_F(LoadingPanelTest, PatchFiguresRefreshAtOnceThenAtMostOncePerSecond) {
  patch->CurDownLoadSize = 3 * kMegabyte / 2;
  patch->AllDownLoadSize = 3 * kMegabyte;
  patch->NextVersion = "1.0.0.2";
  panel->BenginFix();
  Step();
  EXPECT_EQ(Text(panel->downloadSpeedLabel), "Patch 2/3: 1.5 MB of 3 MB");
  // 1.5 MB of 3 MB is half the bar.
  EXPECT_NEAR(panel->SliderValue(), 0.5f, 1e-6);
  EXPECT_TRUE(Active(panel->downloadSpeedLabel));
  EXPECT_TRUE(Active(panel->versionLabel));
  EXPECT_EQ(Text(panel->versionLabel), "GameVersion1.0.0.2");
  patch->CurDownLoadSize = 3 * kMegabyte;
  // A third of a second after the first refresh the text is still the old one. The 25 frames below
  // bring the total to 35, about 1.17 s, which passes the one-second limit.
  Step(10);
  EXPECT_EQ(Text(panel->downloadSpeedLabel), "Patch 2/3: 1.5 MB of 3 MB");
  Step(25);
  EXPECT_EQ(Text(panel->downloadSpeedLabel), "Patch 2/3: 3 MB of 3 MB");
}

TEST_F(LoadingPanelTest, APatchUnderATenthOfAMegabyteLeavesTheBar) {
  patch->CurDownLoadSize = kMegabyte / 40;
  // About 0.05 MB in all, below the 0.1 MB limit. The sizes alone would put the bar near 0.5, so a
  // value still at 0.3 shows that it was left untouched.
  patch->AllDownLoadSize = kMegabyte / 20;
  panel->BenginFix();
  // Set after BenginFix(), which starts the bar at 0.
  panel->SetSliderValue(0.3f);
  Step();
  EXPECT_EQ(panel->SliderValue(), 0.3f);
  EXPECT_EQ(Text(panel->downloadSpeedLabel), "Patch 2/3: 0 MB of 0 MB");
}

TEST_F(LoadingPanelTest, BackgroundsComeFromTheListAndAnEmptiedListBringsTheBaseBack) {
  Single("GUIResource/UITexture/Loading/a.png", restest::TinyPng());
  LuaClient::Instance->luaState->DoString(
      "LoadingPanel.Instance:SetLoadingTexList({'GUIResource/UITexture/Loading/a.png'})");
  ASSERT_EQ(panel->LoadingTexture.size(), 1u);
  engine::Texture* base = panel->bgTexture->mainTexture();
  ASSERT_NE(base, nullptr);
  // This handle turns false once the texture is destroyed, which a raw pointer could not show.
  engine::Ref<engine::Texture> baseRef(base);
  // The background is exchanged when the panel hides, so the next showing already has the new one.
  ui->ShowHide(LoadingPanel::kPanelName, false);
  // The texture shown before is destroyed, not only dropped.
  EXPECT_FALSE(baseRef);
  ASSERT_NE(panel->bgTexture->mainTexture(), nullptr);
  EXPECT_EQ(panel->bgTexture->mainTexture()->name().find("loading_base"), std::string::npos)
      << panel->bgTexture->mainTexture()->name();
  LuaClient::Instance->luaState->DoString("LoadingPanel.Instance:SetLoadingTexList(nil)");
  EXPECT_TRUE(panel->LoadingTexture.empty());
  // The panel is hidden at this point; it has to be shown first so that the second call is a real
  // hide and exchanges the background again.
  ui->ShowHide(LoadingPanel::kPanelName, true);
  ui->ShowHide(LoadingPanel::kPanelName, false);
  ASSERT_NE(panel->bgTexture->mainTexture(), nullptr);
  EXPECT_NE(panel->bgTexture->mainTexture()->name().find("loading_base"), std::string::npos)
      << panel->bgTexture->mainTexture()->name();
}

TEST_F(LoadingPanelTest, TipsFollowTheTableAndThePlayerLevel) {
  panel->ShowGameStateLabel(false);
  panel->BeginGameInit();  // no tips table yet
  EXPECT_FALSE(Active(panel->tipsLable));
  auto table = NewConfigInstance<LoadingTipsConfig>();
  // Keys are split at "|". Row 2, for level 0, is the one that applies here, as the second table
  // shows by leaving it out.
  table->LoadConfig("ID\tlevel\tlanKeys\r\n1\t5\ttip_a|tip_b\r\n2\t0\ttip_c\r\n");
  ASSERT_EQ(table->GetTab(1)->Keys, (std::vector<std::string>{"tip_a", "tip_b"}));
  panel->BeginGameInit();
  EXPECT_TRUE(Active(panel->tipsLable));
  EXPECT_EQ(Text(panel->tipsLable), "Asia_C_4");
  // A marker text: with just a level 5 row in the new table no tip fits, and BeginGameInit() must
  // leave the label as it was.
  panel->tipsLable->set_text("kept");
  table = NewConfigInstance<LoadingTipsConfig>();
  table->LoadConfig("ID\tlevel\tlanKeys\r\n1\t5\ttip_a\r\n");
  panel->BeginGameInit();
  EXPECT_EQ(Text(panel->tipsLable), "kept");
}

}  // namespace
}  // namespace starttest
