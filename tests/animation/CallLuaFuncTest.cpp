// Clip events on a real Lua host: script calls with string arguments, camera shakes by preset or
// by their four numbers, and sounds.
#include <gtest/gtest.h>

#include "animation/AnimationPorts.h"
#include "animation/CallLuaFunc.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Variant.h"

namespace {

// The main camera's shake, noting each as "count/per/power/mode".
struct Shakes : IMainCameraShake {
  std::string noted;
  bool Shake(int32_t count, float per, float power, int32_t mode) override {
    noted += (noted.empty() ? "" : " ") + std::to_string(count) + "/" + engine::Variant(per).ToString() + "/" +
             engine::Variant(power).ToString() + "/" + std::to_string(mode);
    return true;
  }
};

// The sound manager, keeping the names it is asked to play.
struct Sounds : IAnimationSound {
  std::vector<std::string> played;
  void PlaySound(const std::string& name) override { played.push_back(name); }
};

class CallLuaFuncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    // Each call of fn is noted as its arguments joined by '|', then '#' and their count.
    lua.texts["ulua/lua/Main.bytes"] =
        "calls = {} function fn(...) calls[#calls + 1] = table.concat({...}, '|') .. '#' .. select('#', ...) end "
        "function broken() error('the script broke') end function Main() end";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    AnimationPorts::SetCameraShake(&camera);
    AnimationPorts::SetSound(&sounds);
    events = engine::GameObject::Create("rock")->AddComponent<CallLuaFunc>();
  }
  void TearDown() override {
    AnimationPorts::SetCameraShake(nullptr);
    AnimationPorts::SetSound(nullptr);
    LogManager::ResetForTests();
  }
  std::string Calls() { return host->luaState->DoString("return table.concat(calls, ' ')")[0].ToString(); }

  engine::Engine engine;
  coretest::FakeResources lua;
  LuaManager* host = nullptr;
  Shakes camera;
  Sounds sounds;
  CallLuaFunc* events = nullptr;
};

TEST_F(CallLuaFuncTest, AFunctionNameCallsItWithTheCommaSeparatedStringsOfTheSecondPiece) {
  events->CallFunc("fn");
  events->CallFunc("fn 1,fire x");
  events->CallFunc("fn a,,b");
  events->CallFunc("");             // names no function
  events->CallFunc("no_such_fn 1");  // does nothing
  EXPECT_EQ(Calls(), "#0 1|fire#2 a||b#3");
  EXPECT_TRUE(LogManager::ErrorData().empty());
  // The clip events of the engine's own clips reach it by name.
  events->gameObject()->SendMessage("CallFunc", engine::Variant("fn from,clip"));
  EXPECT_EQ(Calls(), "#0 1|fire#2 a||b#3 from|clip#2");
  // A script that fails is logged; the game goes on.
  events->CallFunc("broken");
  ASSERT_EQ(LogManager::ErrorData().size(), 1u);
  EXPECT_NE(LogManager::ErrorData().begin()->find("the script broke"), std::string::npos);
}

TEST_F(CallLuaFuncTest, ShakesComeFromAPresetOrFromFourNumbers) {
  struct Case {
    const char* event;
    const char* shakes;
  };
  const Case cases[] = {
      {"1", "2/0.1/0.1/3"},
      {"2", "4/0.1/0.1/3"},
      {"3", "6/0.1/0.1/3"},
      {"4", ""},
      {"2 0.5", "4/0.1/0.1/3"},  // fewer than four pieces: the preset
      {"3 0.05 0.3 1", "3/0.05/0.3/1"},
      {"5 0.2 1 4 extra", "5/0.2/1/4"},
      {"two", ""},               // a piece that is no number ends the event
      {"3 fast 0.3 1", ""},
      {"3 0.05 0.3 horizontal", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    camera.noted.clear();
    events->shake(c.event);
    EXPECT_EQ(camera.noted, c.shakes);
  }
}

TEST_F(CallLuaFuncTest, ASoundEventPlaysThatSound) {
  events->gameObject()->SendMessage("sound", engine::Variant("hit_metal"));
  EXPECT_EQ(sounds.played, std::vector<std::string>{"hit_metal"});
}

}  // namespace
