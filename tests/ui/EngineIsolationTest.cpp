// Two runs in one process: everything a run sets up ends with its engine.
#include <gtest/gtest.h>

#include <memory>

#include "core/CorePorts.h"
#include "core/wordFilter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "resource/GrayFix.h"
#include "resource/ResourceConfig.h"
#include "ui/LanguageConfig.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

// Answers the opposite of what the second engine must report, so a leftover registration would
// show.
struct CutScene : IFollowCamera {
  bool CutScenePlaying() override { return true; }
};

struct Texts : IResourceTextSource {
  std::optional<std::string> LoadNow(std::string_view) override { return "text"; }
};

TEST(EngineIsolationTest, TwoEnginesOneAfterTheOtherShareNoSubsystemState) {
  CutScene blur;
  Texts texts;
  // Holding the first store keeps its address from being reused, so the later comparison cannot
  // confuse a new store with the old one.
  std::shared_ptr<GrayFix> firstStore;
  {
    // The inner block destroys the first engine before the second is built; the two never overlap.
    engine::Engine first;
    UiPorts::SetFollowCamera(&blur);
    CorePorts::SetTextSource(&texts);
    UITools::Instance()->UIResCount["ui/a"] = 2;
    LanguageConfig::New();
    ResourceConfig::New();
    firstStore = GrayFix::Instance();
    wordFilter::Instance().LoadWorldFilterText("bad");
    UIManager::Instance = engine::GameObject::Create("UIRoot")->AddComponent<UIManager>();
    // Proves that the first run's state really took hold; otherwise the checks after the block
    // could pass without anything having been reset.
    ASSERT_TRUE(UiPorts::FollowCamera().CutScenePlaying());
    ASSERT_NE(LanguageConfig::Instance.get(), nullptr);
  }
  engine::Engine second;
  EXPECT_FALSE(UiPorts::FollowCamera().CutScenePlaying());
  EXPECT_FALSE(CorePorts::TextSource().LoadNow("any"));
  ASSERT_NE(UITools::Current(), nullptr);  // made with the engine
  EXPECT_TRUE(UITools::Current()->UIResCount.empty());
  EXPECT_EQ(LanguageConfig::Instance.get(), nullptr);
  EXPECT_EQ(ResourceConfig::Instance.get(), nullptr);
  EXPECT_NE(GrayFix::Instance(), firstStore);
  // The first run loaded "bad" as a filter word, so the text coming back unmasked shows that the
  // word list went with its engine.
  bool masked = false;
  EXPECT_EQ(wordFilter::Instance().ReplaceBadWord("bad", masked), "bad");
  EXPECT_FALSE(masked);
  EXPECT_EQ(UIManager::Instance.get(), nullptr);
}

}  // namespace
