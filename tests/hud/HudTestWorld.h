#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "hud/HudPorts.h"
#include "presentation/AutoSystemSetting.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "roles/RoleTestWorld.h"

namespace hudtest {

// A display whose role answers are the test's: on screen, main player or not, body radius, a
// zero anchor and, when asked, a failure in its placement.
class TestDisplay : public HeadName {
  MM_OBJECT(TestDisplay, HeadName)

 public:
  bool inScreen = true;
  bool mainPlayer = false;
  float bodyRadius = 0.9f;
  bool fail = false;
  float GetBodyRadius() override {
    if (fail) throw std::runtime_error("display lost its role's body");
    return bodyRadius;
  }
  bool CheckIsInScreen() override { return inScreen; }
  bool checkMainPlayer() override { return mainPlayer; }
  engine::Vector3 GetHeadNamePos() override { return engine::Vector3(0, 0, 0); }
};

// The roles' world with the head-display manager on the start-up object and a show camera at
// the origin looking along +z. Test roles carry no display of their own (their monster rows
// hide the name), so only the displays a test makes spend the rebuild budget.
class HudWorld : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    roletest::RoleWorld::SetUp();
    // Crowd mode as the test sets it: with no map table the component keeps what it is told.
    crowd = engine::GameObject::Create("crowd mode")->AddComponent<RoleLowQuality>();
    manager = engine::GameObject::Create("GameEnter")->AddComponent<HeadNameManager>();
    showCamera = engine::GameObject::Create("show camera")->AddComponent<engine::Camera>();
  }
  void TearDown() override {
    roletest::RoleWorld::TearDown();
  }

  // A player role at the origin without a display of its own.
  RoleObject* PlayerRole() {
    RoleObject* ro = Monster(engine::Vector3(0, 0, 0), Row(false, false));
    EXPECT_FALSE(ro->HeadNameObj);
    ro->IsPlayer = true;
    return ro;
  }
  // A display at the world origin for a role of its own, facing the show camera.
  TestDisplay* Display(RoleObject* role = nullptr) {
    auto* d = engine::GameObject::Create("HeadName")->AddComponent<TestDisplay>();
    d->Create(role ? role : PlayerRole());
    d->set_ShowCamera(showCamera);
    return d;
  }
  // The show camera `distance` units behind the origin.
  void CameraAt(float distance) { showCamera->transform()->set_position(engine::Vector3(0, 0, -distance)); }

  engine::Ref<RoleLowQuality> crowd;
  HeadNameManager* manager = nullptr;
  engine::Camera* showCamera = nullptr;
};

}  // namespace hudtest
