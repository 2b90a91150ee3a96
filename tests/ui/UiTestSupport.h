/*
 * Test doubles and a shared fixture let panel tests drive a real UIManager without real scene
 * blur, tweens or effects. The fakes turn each request into a string or record that a test
 * compares afterwards. The fixture builds its world in a fixed order: panel table, one template
 * per table row, script sources, the Lua host, and last the manager on its root object. Tests then
 * open panels through the manager, step frames until loading ends, and read the results from the
 * Lua `calls` table or the manager's own list.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/HostTestSupport.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/input/KeyCode.h"
#include "resource/ResourceTestSupport.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelConfig.h"
#include "ui/UiWidgetPorts.h"
#include "ui/UiPorts.h"
#include "ui/UITools.h"
#include "core/CorePorts.h"
#include "resource/ResourcePorts.h"

namespace uitest {

// Binary mode keeps the fixture's bytes unchanged on every platform. A file that cannot be opened
// gives an empty string, not an error.
inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/tests/fixtures/ui/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FakeBlur : ISceneBlur {
  std::vector<std::string> calls;
  bool SceneManagerExists() override { return true; }
  void BeginBlur(uint32_t id, int32_t degree) override {
    // Blur of id 3 at degree 2 is noted as "Begin(3,2)", and its end as "End(3)".
    calls.push_back("Begin(" + std::to_string(id) + "," + std::to_string(degree) + ")");
  }
  void EndBlur(uint32_t id) override { calls.push_back("End(" + std::to_string(id) + ")"); }
};

struct FakeSetting : IUiEffectSetting {
  int32_t quality = 1;
  int32_t GetCurUIEffectQulity() override { return quality; }
};

struct FakeTween : ITweenLite {
  struct Move {
    std::string object;
    engine::Vector3 from, to;
    float duration, delay;
    bool hasEnd;
    int32_t type;
  };
  std::vector<Move> moves;
  // Only records the request: the object stays where it is and `onEnd` is not called, so whatever
  // waits for the tween's end does not run. `hasEnd` tells whether a callback was given.
  void MoveTo(engine::GameObject* obj, const engine::Vector3& from, const engine::Vector3& to, float duration,
              float delay, std::function<void()> onEnd, int32_t eType) override {
    moves.push_back({obj->name(), from, to, duration, delay, static_cast<bool>(onEnd), eType});
  }
};

struct FakeEffect : ILoadAndPlayEffect {
  bool on = true;
  std::vector<std::string> played;
  bool IsOn(engine::GameObject&) override { return on; }
  void Play(engine::GameObject& managerObject, std::string_view path, float time, const engine::Vector3& pos) override {
    std::ostringstream s;
    // Default stream formatting drops trailing zeros: path "fx/a" on "Root" for 1.5 at (0, 2, 0)
    // reads "Root:fx/a:1.5:(0,2,0)".
    s << managerObject.name() << ":" << path << ":" << time << ":(" << pos.x << "," << pos.y << "," << pos.z << ")";
    played.push_back(s.str());
  }
};

// A package with one template bundle per panel of the sample table, the Lua host running the
// sample panel scripts, and the panel manager on "UIRoot".
class UiTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    restest::ResourceTest::SetUp();
    LogManager::ResetForTests();
    UiPorts::SetSceneBlur(&blur);
    ResourcePorts::PanelTable().LoadPanelTable(ReadFixture("UIPanel.txt"));
    for (const auto& [name, row] : UIPanelConfig::Instance->nameDic) {
      // A toolkit panel on the template's root and a label below it, as real panels have.
      engine::TemplateBuilder b(name + "Root");
      b.Component("UIPanel").Field("depth", 0);
      b.Child("lb_text").Component("UILabel").Field("text", "template text");
      Single(row->PanelRes, b.ToText());
    }
    // The leading newline keeps the added `Main` off the fixture's last line, which might lack a
    // line end or be a comment.
    lua.texts["ulua/lua/Main.bytes"] = ReadFixture("panels.lua") + "\nfunction Main() end";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    luaObject = engine::GameObject::Create("GameStart");
    host = luaObject->AddComponent<LuaManager>();
    auto* root = engine::GameObject::Create("UIRoot");
    engine::GameObject::Create("Camera")->transform()->SetParent(root->transform(), false);
    ui = root->AddComponent<UIManager>();
  }
  void TearDown() override {
    restest::ResourceTest::TearDown();
    LogManager::ResetForTests();
  }

  std::string Lua(const std::string& expr) {
    // Only the first result is kept, and an expression without results gives an empty string.
    lua::Results r = host->luaState->DoString("return " + expr);
    return r.empty() ? std::string() : r[0].ToString();
  }
  std::string Calls() { return Lua("table.concat(calls, ' ')"); }
  // Puts a new table in the global, so a script that held the old table in a local would go on
  // writing there unseen.
  void ClearCalls() { host->luaState->DoString("calls = {}"); }
  // Opens and steps until the template is in place.
  void OpenLoaded(const std::string& name, const std::string& cmd = "") {
    ui->OpenPanel(name, cmd);
    // A fatal assertion leaves only this helper, so the calling test carries on after a timeout.
    ASSERT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish(name); }, 30)) << name;
  }
  void PressBack() {
    // Key down and key up fall in separate frames, which leaves the key released for the next
    // press.
    engine->inputFeed().Key(engine::KeyCode::Escape, true);
    Step();
    engine->inputFeed().Key(engine::KeyCode::Escape, false);
    Step();
  }
  // The panel must already be known to the manager, since the result of `GetPanel` is used
  // unchecked.
  int32_t DepthOf(const std::string& name) { return ui->GetPanel(name)->PanelDepth; }
  std::vector<std::string> Registry() {
    std::vector<std::string> out;
    for (const auto& e : ui->AllPanel) out.push_back(e.panel->Tab->Name);
    return out;
  }

  coretest::FakeResources lua;
  FakeBlur blur;
  engine::GameObject* luaObject = nullptr;
  LuaManager* host = nullptr;
  UIManager* ui = nullptr;
};

}  // namespace uitest
