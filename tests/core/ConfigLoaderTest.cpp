/*
 * Runs the config loader on in-memory table texts and checks both ways it builds the tables: in
 * one go, or one table per frame while startup progress is shown. Adding the component starts the
 * load and performs the at-once steps, so texts, factories and flags have to be set before that;
 * stepping the player then works through the queue. The fake text source records fetches and
 * releases, and the fixture counts completion events and logged errors. The progress flag, the
 * event and the tables are static, so state can pass from one test to the next unless it is reset.
 * A second fixture adds a notch and a design width to check the screen inset.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ConfigTestSupport.h"
#include "core/ConfigLoader.h"
#include "core/ConfigTableFactory.h"
#include "core/ConstConfig.h"
#include "core/GenericConfig.h"
#include "core/MapConfig.h"
#include "core/TitleConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "core/CorePorts.h"

namespace {

// Reads the names from the loader's own step list, so the fixture follows changes to it. Steps
// with an empty file name have no text to fetch and are left out.
std::vector<std::string> QueuedFiles() {
  std::vector<std::string> files;
  for (const ConfigLoadStep& s : ConfigLoader::TableSteps())
    if (s.file[0] != '\0') files.emplace_back(s.file);
  return files;
}

class ConfigLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are static and may hold what an earlier test left, so they are reset before this test
    // adds its handler.
    ConfigLoader::bUpdateProgress = false;
    ConfigLoader::OnLoadAllConfig.Clear();
    // Each table gets one row whose Name is its own path, which lets a test tell which file a
    // table was filled from.
    for (const std::string& f : QueuedFiles()) seams.source.texts[f] = "ID\tName\r\n1\t" + f + "\r\n";
    // ConstConfig is read in the creation step and is not in the queue, so the loop above gives it
    // no text.
    seams.source.texts["Config/ConstConfig.txt"] = "ID\tKey\tValue\r\n1\tSoundMaxDist\t30\r\n";
    ConfigLoader::OnLoadAllConfig += [this] { ++loadAllRaised; };
    engine.logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error) errors.push_back(m);
    };
  }
  void TearDown() override {
    // The handler holds this fixture's pointer and must be gone before the fixture is destroyed.
    ConfigLoader::OnLoadAllConfig.Clear();
    ConfigLoader::bUpdateProgress = false;
    // Factories set by a test capture its local variables by reference, so they must not outlive
    // it.
    ConfigTableFactory::ResetToDefaults();
    GenericConfig::ForgetAll();
  }

  ConfigLoader* AddLoader() { return engine::GameObject::Create("GameStart")->AddComponent<ConfigLoader>(); }
  // The queued table files fetched since the last call.
  std::vector<std::string> TakeTableLoads() {
    // Starts at the mark left by the last call and moves it to the end of the log. Fetches of
    // files outside the queue, such as ConstConfig, are passed over and do not turn up in a later
    // call.
    std::vector<std::string> out;
    auto queued = QueuedFiles();
    for (std::size_t i = seen; i < seams.source.loads.size(); ++i)
      if (std::find(queued.begin(), queued.end(), seams.source.loads[i]) != queued.end())
        out.push_back(seams.source.loads[i]);
    seen = seams.source.loads.size();
    return out;
  }

  // The player is built on the engine, so the engine is declared first. Members are destroyed in
  // reverse order, which also removes the player before the engine.
  engine::Engine engine;
  coretest::SeamScope seams;
  engine::Player player{engine};
  int loadAllRaised = 0;
  std::vector<std::string> errors;
  std::size_t seen = 0;
};

TEST_F(ConfigLoaderTest, TheListKeepsItsOrderAndItsTwentySixTexts) {
  const auto files = QueuedFiles();
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(files.size(), 26u);
  EXPECT_EQ(files.front(), "Config/map.txt");
  EXPECT_EQ(files[10], "Config/transform.txt");
  EXPECT_EQ(files.back(), "Config/move_force.txt");
  // Three of the 29 steps have no file, which leaves the 26 texts counted above.
  EXPECT_EQ(ConfigLoader::TableSteps().size(), 29u);
  EXPECT_STREQ(ConfigLoader::TableSteps()[0].className, "RoleModelConfig");
}

TEST_F(ConfigLoaderTest, ProgressiveBuildParsesOneTablePerFrameInOrder) {
  ConfigLoader::bUpdateProgress = true;
  ConfigLoader* loader = AddLoader();
  // The creation frame: the at-once steps ran, every table object exists, none is parsed yet.
  EXPECT_EQ(loader->m_nLoadNum, 26);
  EXPECT_EQ(loader->m_nLoadIndex, 0);
  // Table loading covers the last 0.8 of the startup bar, so it begins at 0.2.
  EXPECT_FLOAT_EQ(ConfigLoader::StartupProgress(), 0.2f);
  EXPECT_EQ(ConstConfig::Instance->GetValue("SoundMaxDist"), "30");
  ASSERT_NE(MapConfig::Instance, nullptr);
  // The table object can be reached before its text is parsed, so a lookup at this point finds no
  // rows and not a null instance.
  EXPECT_TRUE(MapConfig::Instance->GetAllTab().empty());
  EXPECT_TRUE(TakeTableLoads().empty());

  const auto files = QueuedFiles();
  for (int frame = 1; frame <= 26; ++frame) {
    player.Step(1.0 / 30);
    // Comparing with a list of exactly one file proves both the order and that no frame takes two
    // tables.
    EXPECT_EQ(TakeTableLoads(), std::vector<std::string>{files[static_cast<std::size_t>(frame - 1)]})
        << "frame " << frame;
    // The last frame is left out because it also finishes the load: it raises the event, disables
    // the loader and clears the progress flag.
    if (frame < 26) {
      EXPECT_FLOAT_EQ(ConfigLoader::StartupProgress(), 0.2f + 0.8f * frame / 26.0f);
      EXPECT_EQ(loadAllRaised, 0);
      EXPECT_TRUE(loader->enabled());
    }
    if (frame == 13) {
      // Halfway through the queue, 0.2 + 0.8 x 13 / 26 gives 0.6.
      EXPECT_FLOAT_EQ(ConfigLoader::StartupProgress(), 0.6f);
    }
  }
  EXPECT_EQ(loadAllRaised, 1);
  EXPECT_FALSE(loader->enabled());
  EXPECT_FALSE(ConfigLoader::bUpdateProgress);
  EXPECT_FLOAT_EQ(ConfigLoader::StartupProgress(), 1.0f);
  EXPECT_EQ(MapConfig::Instance->GetAllTab().size(), 1u);
  EXPECT_EQ(GenericConfig::Find("MoveForceConfig")->GetTab(1)->Cell("Name"), "Config/move_force.txt");
  // Every text is released after its parse.
  for (const std::string& f : files)
    EXPECT_NE(std::find(seams.source.releases.begin(), seams.source.releases.end(), f), seams.source.releases.end())
        << f;

  // Further frames must neither fetch a table again nor raise the event a second time.
  player.RunFrames(3, 1.0 / 30);
  EXPECT_TRUE(TakeTableLoads().empty());
  EXPECT_EQ(loadAllRaised, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ConfigLoaderTest, AFailingTableIsLoggedAndTheQueueMovesOn) {
  // Row 2 cannot be parsed as a map list. Row 1 stays in the table, and row 3 is not reached
  // because parsing stops at the error.
  seams.source.texts["Config/map.txt"] = "ID\tChangeMapList\r\n1\t2;3;4\r\n2\tbroken\r\n3\t5;6;7\r\n";
  ConfigLoader::bUpdateProgress = true;
  ConfigLoader* loader = AddLoader();
  player.Step(1.0 / 30);
  EXPECT_EQ(TakeTableLoads(), std::vector<std::string>{"Config/map.txt"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Config/map.txt"), std::string::npos) << errors[0];
  EXPECT_NE(MapConfig::Instance->GetTab(1), nullptr);
  EXPECT_EQ(MapConfig::Instance->GetTab(3), nullptr);
  // The index moves on even though the table failed, otherwise the next frame would try the same
  // file again.
  EXPECT_EQ(loader->m_nLoadIndex, 1);

  player.Step(1.0 / 30);
  EXPECT_EQ(TakeTableLoads(), std::vector<std::string>{"Config/platformSetting.txt"});
  // After two frames 24 tables are left, so 30 frames are enough to finish. The failed table does
  // not hold back the completion event.
  player.RunFrames(30, 1.0 / 30);
  EXPECT_EQ(loadAllRaised, 1);
  EXPECT_FALSE(loader->enabled());
}

TEST_F(ConfigLoaderTest, MissingTextsLeaveEmptyTablesSilently) {
  seams.source.texts.clear();
  ConfigLoader* loader = AddLoader();
  EXPECT_EQ(loader->m_nLoadNum, 0);
  // Without the progress flag the whole load ends inside AddLoader, so the event has been raised
  // before any frame is stepped.
  EXPECT_EQ(loadAllRaised, 1);
  ASSERT_NE(MapConfig::Instance, nullptr);
  EXPECT_EQ(MapConfig::Instance->GetTab(1), nullptr);
  EXPECT_EQ(ConstConfig::Instance, nullptr) << "no ConstConfig text: the step is skipped";
  EXPECT_TRUE(errors.empty());
  // A text that was not found is not released either.
  EXPECT_TRUE(seams.source.releases.empty());
}

TEST_F(ConfigLoaderTest, AfterAllFixTheNextLateStepRebuildsEveryTableAtOnce) {
  struct Reloads : IResourcePreload, ILanguageReload {
    std::vector<std::string> calls;
    void PreLoadInPakckage() override { calls.push_back("PreLoadInPakckage"); }
    void PreLoadRes() override { calls.push_back("PreLoadRes"); }
    void LoadLanguage() override { calls.push_back("LoadLanguage"); }
  } reloads;
  CorePorts::SetResourcePreload(&reloads);
  CorePorts::SetLanguageReload(&reloads);

  ConfigLoader::bUpdateProgress = true;
  ConfigLoader* loader = AddLoader();
  player.RunFrames(26, 1.0 / 30);
  ASSERT_EQ(loadAllRaised, 1);
  // These handles keep the old table, row and constants alive, so they can be compared with what
  // the rebuild puts in their place.
  std::shared_ptr<MapConfig> oldMap = MapConfig::Instance;
  auto oldRow = oldMap->GetTab(1);
  std::shared_ptr<ConstConfig> oldConst = ConstConfig::Instance;
  seams.source.texts["Config/map.txt"] = "ID\tClientPath\r\n1\tpatched.unity\r\n";
  // Drops the fetches of the first build, so the next call reports the rebuild alone.
  TakeTableLoads();

  // The call itself only enables the loader again. The rebuild runs in the next frame, and the
  // finished first build had already cleared the progress flag.
  loader->OnAllFix();
  EXPECT_TRUE(loader->enabled());
  player.Step(1.0 / 30);
  EXPECT_EQ(TakeTableLoads(), QueuedFiles()) << "all in one step";
  EXPECT_EQ(reloads.calls, (std::vector<std::string>{"PreLoadInPakckage", "PreLoadRes", "LoadLanguage"}));
  EXPECT_EQ(loadAllRaised, 2);
  EXPECT_EQ(loader->m_nLoadNum, 0);
  EXPECT_EQ(loader->m_nLoadIndex, 0);
  EXPECT_FALSE(loader->enabled());
  EXPECT_NE(MapConfig::Instance, oldMap);
  EXPECT_NE(ConstConfig::Instance, oldConst);
  EXPECT_EQ(MapConfig::Instance->GetTab(1)->Path, "patched.unity");
  // The rebuild makes new objects and does not refill the old ones. The first text had no
  // ClientPath column, so the old row's path stays empty while the new row has patched.unity.
  EXPECT_EQ(oldRow->Path, "") << "rows handed out earlier stay valid";
}

TEST_F(ConfigLoaderTest, AnInstalledFactoryReplacesTheGenericTable) {
  int made = 0;
  ConfigTableFactory::SetTable("BuffConfig", [&made]() -> std::shared_ptr<ConfigBase> {
    ++made;
    return NewConfigInstance<TitleConfig>();  // any table class will do for the test
  });
  seams.source.texts["Config/buff.txt"] = "ID\ttext\r\n9\tbuff_key\r\n";
  AddLoader();
  EXPECT_EQ(made, 1);
  // Row 9 went into the TitleConfig made by the factory. The table's own step then put a new
  // instance in its place, so the row is no longer found here.
  EXPECT_EQ(TitleConfig::Instance->GetTab(9), nullptr) << "TitleConfig's own step came later";
  EXPECT_EQ(GenericConfig::Find("BuffConfig"), nullptr);
  ASSERT_NE(GenericConfig::Find("SkillActionConfig"), nullptr);
  EXPECT_EQ(GenericConfig::Find("SkillActionConfig")->GetTab(1)->Cell("Name"), "Config/SkillAction.txt");
  // TearDown resets the factories and generic tables but not this static instance, so it is
  // dropped by hand.
  TitleConfig::Instance.reset();
}

TEST_F(ConfigLoaderTest, TextStepsRunAtOnceAndTheirErrorsAreLogged) {
  std::string boneMask;
  // The assignment copies the text, so the check below does not depend on how long the view stays
  // valid.
  ConfigTableFactory::SetTextStep("AnimationEx.InitBoneMask", [&](std::string_view t) { boneMask = t; });
  seams.source.texts["Config/boneMask.txt"] = "Bip01\r\nBip01 Spine\r\n";
  seams.source.texts["Config/UIExpression.txt"] = "ID\tSpriteName\r\n1\tsmile\r\n";
  seams.source.texts["Config/ConstConfig.txt"] = "ID\tKey\tValue\r\n1\tA\t1\r\n2\tA\t2\r\n";
  // Even with the progress flag set, the text steps are done when AddLoader returns; no frame is
  // stepped in this test.
  ConfigLoader::bUpdateProgress = true;
  AddLoader();
  EXPECT_EQ(boneMask, "Bip01\r\nBip01 Spine\r\n");
  EXPECT_EQ(GenericConfig::Find("UIExpressionConfig")->GetTab(1)->Cell("SpriteName"), "smile");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Config/ConstConfig.txt"), std::string::npos) << errors[0];
  // Key A appears twice: the second row is logged as an error and the first value, 1, is kept.
  EXPECT_EQ(ConstConfig::Instance->GetValue("A"), "1");
}

class ConfigLoaderTestScreenInset : public ConfigLoaderTest {
 protected:
  struct Notch : INotchScreen {
    bool notched = false;
    int height = 0;
    bool isNotchScreen() override { return notched; }
    int GetStatusBarHeight() override { return height; }
  } notch;
  struct Inset : IScreenInset {
    int width = 2000;
    int MaxWidth() override { return width; }
  } inset;
  void SetUp() override {
    ConfigLoaderTest::SetUp();
    CorePorts::SetNotchScreen(&notch);
    CorePorts::SetScreenInset(&inset);
    // The model name must be set before a loader is added, because the inset is worked out during
    // creation.
    engine.profile.deviceModel = "MM Phone Seven";
  }
};

TEST_F(ConfigLoaderTestScreenInset, NotchAndDeviceLinesSetTheInset) {
  struct Case {
    const char* what;
    bool notched;
    std::optional<std::string> file;
    float offset;
  };
  // The offset is pixels divided by the design width of 2000: a status bar of 80 gives 0.04 and a
  // device line of 100 gives 0.05. Names match in any letter case, the first matching line wins
  // over a later 300, and a device line counts even without a notch.
  const Case cases[] = {
      {"nothing applies", false, std::nullopt, 0},
      {"notch only", true, std::nullopt, 80.0f / 2000},
      {"device line in another case wins over the notch", true,
       "other\t10\r\n\r\nmm phone SEVEN\t100\r\nMM Phone Seven\t300\r\n", 100.0f / 2000},
      {"notched device without a line keeps the status bar", true, "other\t10\r\n", 80.0f / 2000},
      {"a short line is skipped", false, "MM Phone Seven\r\nMM Phone Seven\t50", 50.0f / 2000},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because a case where nothing applies writes no offset and would show
    // the previous one.
    inset.SetFullPhoneScreenOffset(0);
    notch.notched = c.notched;
    // The height is 80 even without a notch, so the first case proves that the height alone sets
    // nothing.
    notch.height = 80;
    if (c.file) seams.source.texts["Config/FullPhoneScreen.txt"] = *c.file;
    else seams.source.texts.erase("Config/FullPhoneScreen.txt");
    ConfigLoader* loader = AddLoader();
    EXPECT_FLOAT_EQ(inset.FullPhoneScreenOffset(), c.offset) << c.what;
    engine::Object::DestroyImmediate(loader->gameObject());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(ConfigLoaderTestScreenInset, ABadInsetCellIsLoggedAndTheOffsetKept) {
  inset.SetFullPhoneScreenOffset(0.25f);
  // The first matching line decides even when its number is bad: the valid 10 below it is not
  // tried, and the offset stays 0.25.
  seams.source.texts["Config/FullPhoneScreen.txt"] = "MM PHONE SEVEN\twide\r\nMM Phone Seven\t10\r\n";
  AddLoader();
  EXPECT_FLOAT_EQ(inset.FullPhoneScreenOffset(), 0.25f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("wide"), std::string::npos);
}

TEST_F(ConfigLoaderTestScreenInset, AnUnknownDesignWidthLeavesTheInsetAlone) {
  // A width of 0 cannot serve as a divisor, so the 80 pixel notch is ignored and the earlier 0.1
  // stays.
  inset.width = 0;
  notch.notched = true;
  notch.height = 80;
  inset.SetFullPhoneScreenOffset(0.1f);
  AddLoader();
  EXPECT_FLOAT_EQ(inset.FullPhoneScreenOffset(), 0.1f);
}

}  // namespace
