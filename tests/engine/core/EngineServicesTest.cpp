/*
 * Runs the engine's services through short Engine lifetimes: preferences kept in a file, seeded
 * random numbers, an MD5 digest, scripted input and GUI clicks. Prefs, Random, Input and GUI are
 * called statically, with no engine passed in, so an Engine is created first, and ending one in
 * its own braces before building the next stands for a restart. The input and GUI tests queue
 * events by frame number in the engine's feed, then step a Player while small Behaviours record
 * what their callbacks see.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Player.h"
#include "engine/core/Prefs.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/sys/Md5.h"
#include "engine/sys/Random.h"

using namespace engine;

namespace {

// A folder left under the same name is removed first, so a test starts empty; two callers sharing
// a name in one run would wipe each other's files.
std::filesystem::path TempDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("mm_engine_" + std::string(name) + "_" +
                                                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(EngineServicesTest, PrefsSurviveARestartThroughTheirFile) {
  auto dir = TempDir("prefs");
  EngineConfig cfg;
  cfg.prefsPath = (dir / "prefs.json").string();
  {
    Engine e(cfg);
    Prefs::SetString("Language", "English");
    Prefs::SetInt("FPS", 30);
    Player p(e);
    Application::Quit();  // saved at quit
    p.Step(0.02);
  }
  {
    Engine e(cfg);
    EXPECT_EQ(Prefs::GetString("Language"), "English");
    EXPECT_EQ(Prefs::GetInt("FPS"), 30);
    EXPECT_EQ(Prefs::GetFloat("FPS", 7.f), 7.f);  // another type gives the default
    Prefs::DeleteAll();
    // No quit happens in this block, so the deletion is saved explicitly for the third engine to
    // read.
    Prefs::Save();
  }
  {
    Engine e(cfg);
    EXPECT_FALSE(Prefs::HasKey("Language"));
  }
  std::filesystem::remove_all(dir);
}

TEST(EngineServicesTest, ACorruptPrefsFileIsSetAsideAndLogged) {
  auto dir = TempDir("badprefs");
  {
    std::ofstream(dir / "prefs.json") << "{ not json";
  }
  EngineConfig cfg;
  cfg.prefsPath = (dir / "prefs.json").string();
  // The counts are reset before the engine is built because its constructor already reads the file
  // and logs the error.
  ResetLogCounts();
  Engine e(cfg);
  EXPECT_GE(GetLogCounts().errors, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.bad"));
  EXPECT_FALSE(Prefs::HasKey("anything"));
  std::filesystem::remove_all(dir);
}

TEST(EngineServicesTest, RandomInitStateGivesTheSameSequenceInTwoEngines) {
  std::vector<int> first, second;
  {
    Engine e;
    Random::InitState(42);
    for (int i = 0; i < 16; ++i) first.push_back(Random::Range(0, 1000));
  }
  {
    Engine e;
    Random::Range(0, 10);  // whatever happened before
    Random::InitState(42);
    for (int i = 0; i < 16; ++i) second.push_back(Random::Range(0, 1000));
  }
  EXPECT_EQ(first, second);
}

TEST(EngineServicesTest, Md5OfAbc) { EXPECT_EQ(Md5::OfBytes(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72"); }

class KeyWatcher : public Behaviour {
 public:
  void Update() override {
    down.push_back(Input::GetKeyDown(KeyCode::Escape));
    held.push_back(Input::GetKey(KeyCode::Escape));
    if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
  }
  std::vector<bool> down, held;
  std::vector<TouchPhase> phases;
};

TEST(EngineServicesTest, AnInputScriptDrivesFrames) {
  Engine e;
  Player p(e);
  // @n is the frame an event belongs to, counted from 1, and the lines need not be in frame order.
  // Down at 3 and up at 5 make GetKeyDown true at index 2 and GetKey true at 2 and 3. The touch
  // begins in frame 2 and, with no further event, is stationary in frame 3.
  auto script = InputScript::Parse("# escape\n@3 key 27 down\n@5 key 27 up\n@2 touch 0 began 10 10\n");
  script.QueueInto(e.inputFeed());
  auto* w = GameObject::Create("w")->AddComponent<KeyWatcher>();
  p.RunFrames(6, 0.02);
  EXPECT_EQ(w->down, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_EQ(w->held, (std::vector<bool>{false, false, true, true, false, false}));
  ASSERT_GE(w->phases.size(), 2u);
  EXPECT_EQ(w->phases[0], TouchPhase::Began);
  EXPECT_EQ(w->phases[1], TouchPhase::Stationary);
}

class ButtonPanel : public Behaviour {
 public:
  void OnGUI() override {
    GUI::Label(Rect(0, 0, 200, 40), "hello");
    if (GUI::Button(Rect(10, 50, 150, 60), "Go")) ++clicks;
  }
  int clicks = 0;
};

TEST(EngineServicesTest, GuiButtonSeesAClickInsideItsRect) {
  Engine e;  // 1920x1080 phone
  Player p(e);
  auto* panel = GameObject::Create("gui")->AddComponent<ButtonPanel>();
  // A touch at top-left (50, 80) is (50, 1000) from the bottom-left.
  e.inputFeed().Touch(0, TouchPhase::Began, 50, 1000, 1);
  // Press and release fall in frames 1 and 2 and make one click. The point is inside the button: x
  // 50 lies in 10 to 160 and y 80 in 50 to 110.
  e.inputFeed().Touch(0, TouchPhase::Ended, 50, 1000, 2);
  p.RunFrames(3, 0.02);
  EXPECT_EQ(panel->clicks, 1);
  const auto& cmds = e.gui().commands();
  ASSERT_EQ(cmds.size(), 2u);  // the record of the last frame
  EXPECT_EQ(cmds[0].text, "hello");
  EXPECT_EQ(cmds[1].text, "Go");
}

}  // namespace
