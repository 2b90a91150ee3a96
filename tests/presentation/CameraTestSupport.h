#pragma once

// The follow camera's test world: the scene tests' world with a main player and its controller,
// the scene's main camera and scripted input.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/MainPlayerController.h"
#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationPending.h"
#include "roles/BaseObjectTab.h"
#include "roles/RolesPending.h"
#include "scene/SceneTestSupport.h"

namespace camtest {

using engine::Vector2;
using engine::Vector3;
constexpr float kFrame = 1.0f / 30;

// The scene touch record and pinch as the test sets them for the next frames.
struct FakeInput : IPresentationInput {
  SceneTouch touch;
  float delta = 0;
  SceneTouch pointer;  // the general pointer record (first person)
  SceneTouch SceneData() override { return touch; }
  SceneTouch InputData() override { return pointer; }
  float DeltaScale() override { return delta; }
};

// A follow camera over the scene tests' world: a main player at the origin with its controller
// and a description (eye height 1.6, distances 3 to 28), the scene's main camera, the camera
// built by InitCamera, scripted input.
class CameraTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    PresentationPending::SetInput(&input);
    host->luaState->DoString(R"(
      cam_calls = {}
      local function note(s) cam_calls[#cam_calls + 1] = s end
      SystemCallBackFunction = {
        EnterWatchModel = function(on) note('EnterWatchModel:' .. tostring(on)) end,
        OnMoveUICamera = function() note('OnMoveUICamera') end,
      }
      function CameraTransStartMove() note('StartMove') end
      function CameraTransStartStay() note('StartStay') end
      function CameraTransStartRevert() note('StartRevert') end
      function CameraTransEndRevert() note('EndRevert') end
    )");
    main = MainPlayerAt(Vector3(0, 0, 0));
    if (!main->MainPlayerController) main->MainPlayerController = main->gameObject()->AddComponent<PendingRolePart>();
    auto tab = std::make_shared<BaseObjectTab>();
    tab->CamPointHeight = 1.6f;
    tab->HorseCameraDistanceMin = 3;
    tab->HorseCameraDistance = 28;
    main->RoleTab = tab;
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->AddComponent<engine::Camera>();
  }

  // Ends the camera of a scene; the main camera stays for the next InitCamera.
  void Drop(CameraManager* cam) {
    engine::Camera::main()->transform()->SetParent(nullptr, true);
    engine::Object::Destroy(cam->gameObject());
    Frame();
  }
  CameraManager* Init() {
    CameraManager::InitCamera();
    return CameraManager::Instance.get();
  }
  void Frame(float dt = kFrame) { player->Step(dt); }
  std::string CamCalls() { return Lua("table.concat(cam_calls, ' ')"); }
  // The main-player controller's fly buttons, up then down.
  std::pair<bool, bool> FlyButtons() {
    MainPlayerController* control = MainPlayerController::Instance.get();
    return control ? std::make_pair(control->IsFlyUpButtonPress, control->IsFlyDownButtonPress)
                   : std::make_pair(false, false);
  }
  void Press(Vector2 at) { input.touch = {true, true, false, at, at}; }
  void DragTo(Vector2 at) {
    input.touch.IsClick = false;
    input.touch.Position = at;
  }
  void Release() { input.touch = {false, false, true, input.touch.Position, input.touch.ClickPosition}; }
  void Idle() { input.touch = {}; }
  engine::GameObject* Wall(Vector3 center, Vector3 size) {
    engine::GameObject* go = engine::GameObject::Create("wall");
    go->set_layer(ConstDefine::Layer::Collider);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = size;
    go->transform()->set_position(center);
    return go;
  }

  FakeInput input;
  RoleObject* main = nullptr;
};

}  // namespace camtest
