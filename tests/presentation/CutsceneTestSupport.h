#pragma once

// The cutscene tests' world: the scene tests' engine with a map table, the battle, mini-map and
// story panels, the story panel's and the cutscene scripts' calls recorded in `story`, a main
// camera, a main player and a server connection to a loopback peer.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/camera/Camera.h"
#include "engine/core/ObjectStore.h"
#include "presentation/CutScenePlayController.h"
#include "presentation/PresentationPorts.h"
#include "resource/ResourcePorts.h"
#include "scene/SceneTestSupport.h"
#include "tools/fault_peer/FaultPeer.h"
#include "ui/UIManager.h"

namespace cuttest {

using engine::Vector3;

// The head displays a cutscene model asks for, as calls.
struct RecordingDisplays : ICutsceneDisplays {
  std::vector<std::string> calls;
  engine::Component* Add(engine::GameObject& headName) override {
    calls.push_back("Add");
    return headName.transform();
  }
  void Create(engine::Component&, staticRoleObject&) override { calls.push_back("Create"); }
  void ShowHeadName(engine::Component&, const std::string& name, int32_t style) override {
    calls.push_back("Name " + name + " " + std::to_string(style));
  }
  void ShowBubble(engine::Component&, const std::string& text, float duration, float height) override {
    calls.push_back("Bubble " + text + " " + std::to_string(duration) + " " + std::to_string(height));
  }
  void HideBubble(engine::Component&) override { calls.push_back("Hide"); }
};

class CutsceneWorld : public scenetest::SceneTest {
 protected:
  static constexpr const char* kMaps =
      "ID\tClientPath\tClientPathNight\tareamapid\tareamapidnight\twidth\theight\tchange_type\tclient_prefab\r\n"
      "5\tmaps/day.scene\tmaps/night.scene\t6\t7\t100\t100\t1\t\r\n";

  void SetUp() override {
    scenetest::SceneTest::SetUp();
    NewConfigInstance<MapConfig>()->LoadConfig(kMaps);
    std::string panels = "ID\tName\tPanelRes\tLayer\tFullScreen\tLuaPanel\r\n";
    int id = 1;
    for (const char* name : {"UIBattle", "MiniMap", "CinameraStory", "UIMovie"}) {
      const std::string res = std::string("GUIResource/UIPanel/") + name + ".prefab";
      panels += std::to_string(id++) + "\t" + name + "\t" + res + "\t2\t0\t1\r\n";
      engine::TemplateBuilder b(std::string(name) + "Root");
      b.Component("UIPanel").Field("depth", 0);
      Single(res, b.ToText());
    }
    ResourcePorts::PanelTable().LoadPanelTable(panels);
    host->luaState->DoString(R"(
      story = {}
      local function note(s) story[#story + 1] = s end
      local function panel() return {OnOpen = function() end, OnClose = function() end} end
      UIBattlePanel, MiniMapPanel, UIMoviePanel = panel(), panel(), panel()
      CinameraStoryPanel = panel()
      CinameraStoryPanel.ShowStory = function(mode, arg) note(mode .. ':' .. tostring(arg)) end
      CinameraStoryPanel.CloseStory = function() note('close') end
      CutScene = {submitPlayLog = function(t) note(string.format('log %.1f', t)) end}
      function OnCutSceneEnd()
        note('callback ' .. (NetWorkManager.Instance.mVerifyBreak and 'reconnecting' or 'offline'))
      end
      function Play(path, map, finish, cb) UITools.Instance:PlayCutScene(path, map, finish, cb or OnCutSceneEnd) end
    )");
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    mainCamera = camObject->AddComponent<engine::Camera>();
    MainPlayerAt(Vector3(0, 0, 0));
    sm->LastMapPath = "maps/day.scene";
    for (const char* name : {"UIBattle", "MiniMap"}) OpenLoaded(name);
  }
  void TearDown() override {
    server.Stop();
    scenetest::SceneTest::TearDown();
  }

  // The connection to the loopback peer, up.
  void Connect() {
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    net->Init();
    net->ReConnect("127.0.0.1", server.port());
    ASSERT_TRUE(Until([&] { return net->IsSocketWorking() && server.connections() == 1; }));
  }

  // A cutscene template of `seconds` whose root `build` may add to.
  void CutsceneAsset(const std::string& path, float seconds,
                     const std::function<void(engine::TemplateBuilder&)>& build = nullptr) {
    engine::TemplateBuilder b("Intro");
    b.Component("Cutscene").Field("duration", seconds);
    if (build) build(b);
    Single(path, b.ToText());
  }

  // Frames of the main loop with the connection's step a little real time apart. A main player
  // comes back once the scripts' finish callback ran, as the server's map entry would bring it,
  // and finishes loading at once.
  bool Until(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      player->Step(1.0f / 30);
      net->OnUpdate();
      if (!sm->MainPlayer && Story().find("callback") != std::string::npos) MainPlayerAt(Vector3(0, 0, 0));
      if (RoleObject* main = sm->MainPlayer.get()) main->IsLoading = BaseObject::LoadingType::Finish;
    }
    return done();
  }
  std::string Story() { return Lua("table.concat(story, ' | ')"); }

  CutScenePlayController* Controller(int n = 0) {
    std::vector<CutScenePlayController*> all;
    engine::ObjectStore::Current()->ForEach([&](engine::Object* o) {
      if (auto* c = dynamic_cast<CutScenePlayController*>(o); c && !c->destroyMarked()) all.push_back(c);
    });
    return n < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(n)] : nullptr;
  }
  std::vector<CutScenePlayController::Record>& Records() { return CutScenePlayController::Records.value(); }
  static std::string States(const CutScenePlayController::Record& r) {
    std::string s;
    for (CutScenePlayController::State st : r.states) s += std::string(s.empty() ? "" : " ") + CutScenePlayController::StateName(st);
    return s;
  }
  bool Ended(std::size_t n = 1) {
    if (Records().size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!Records()[i].ended) return false;
    return true;
  }

  FaultPeer server{FaultScript::AcceptAndRecord()};
  engine::Camera* mainCamera = nullptr;
};

}  // namespace cuttest
