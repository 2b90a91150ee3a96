#pragma once

// The scene tests' world (panel manager, Lua host, scene manager, flat ground) on a 1920 x 1080
// phone, with a UI root of design size 1280 x 720 whose orthographic event camera maps one UI
// unit to 1.5 screen pixels about the screen centre, and frames stepped one at a time with
// touches and keys fed for the next one. The scripts record the input calls into `calls`.

#include <string>

#include "control/ClickData.h"
#include "control/QZUIInput.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "scene/SceneTestSupport.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UIWidget.h"
#include "ui/UiInputPorts.h"

namespace controltest {

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// A component that stands for the main player's controller part.
class ControllerPart : public engine::Behaviour {
  MM_OBJECT(ControllerPart, engine::Behaviour)
};

class ControlTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    engine::Screen::SetResolution(1920, 1080, true);
    uiRoot = engine::GameObject::Create("HudRoot");
    auto* root = uiRoot->AddComponent<toolkit::UIRoot>();
    root->manualWidth = 1280;
    root->manualHeight = 720;
    uiRoot->AddComponent<toolkit::UIPanel>();
    engine::GameObject* camGo = engine::GameObject::Create("UICamera");
    camGo->transform()->SetParent(uiRoot->transform(), false);
    camGo->transform()->set_localPosition(Vector3(0, 0, -500));
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(1);
    camera->set_nearClipPlane(0.01f);
    camera->set_farClipPlane(1000);
    camGo->AddComponent<toolkit::UIEventCamera>();
    host->luaState->DoString(R"(
      calls = {}
      local function note(s) calls[#calls + 1] = s end
      function OnClicFreeArea() note('free') end
      function OnJoystickLongPress() note('long') end
      EventListener = {FireEvent = function(name, v) note(name .. ':' .. tostring(v)) end}
    )");
    input = QZUIInput::Instance().get();
  }

  // A widget with a box collider, `w` x `h` pixels, centred on screen pixel `at`.
  toolkit::UIWidget* Widget(Vector2 at, int w, int h) {
    engine::GameObject* go = engine::GameObject::Create("hit");
    go->transform()->SetParent(uiRoot->transform(), false);
    go->transform()->set_localPosition(Vector3((at.x - 960) / 1.5f, (at.y - 540) / 1.5f, 0));
    auto* widget = go->AddComponent<toolkit::UIWidget>();
    widget->SetDimensions(static_cast<int>(w / 1.5f), static_cast<int>(h / 1.5f));
    go->AddComponent<engine::BoxCollider>();
    widget->ResizeCollider();
    return widget;
  }

  void Touch(int finger, TouchPhase phase, Vector2 at) { engine->inputFeed().Touch(finger, phase, at.x, at.y); }
  void Frame(float dt = 0.05f) { player->Step(dt); }
  // A finger down for one frame and up in the next, then gone.
  void Tap(int finger, Vector2 at, float dt = 0.05f) {
    Touch(finger, TouchPhase::Began, at);
    Frame(dt);
    Touch(finger, TouchPhase::Ended, at);
    Frame(dt);
  }
  std::string TakeLuaCalls() {
    std::string out = Lua("table.concat(calls, ' ')");
    host->luaState->DoString("calls = {}");
    return out;
  }

  // The main player, with its controller part.
  RoleObject* MainPlayerWithController() {
    RoleObject* main = MainPlayerAt(Vector3(10, 0, 10));
    main->MainPlayerController = main->gameObject()->AddComponent<ControllerPart>();
    return main;
  }

  static bool DoubleClick() { return ClickData::Detector().IsDoubleClick; }

  engine::GameObject* uiRoot = nullptr;
  QZUIInput* input = nullptr;
};

}  // namespace controltest
