// The joystick over the move record: its rest point, the knob's reach and the base's turn, the
// long press, the vehicle that hides it, the scripts' temporary state; the ground marker over
// walkable ground, trees and forbidden ground.
#include "ControlTestWorld.h"

#include "control/InputProjector.h"
#include "control/Joystick.h"
#include "engine/math/Quaternion.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/SceneData.h"

using namespace controltest;

namespace {

void ExpectNear(Vector2 got, Vector2 want, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}
void ExpectNear(Vector3 got, Vector3 want, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

class JoystickTest : public ControlTest {
 protected:
  // The stick's three objects under the UI root, the component on the root.
  Joystick* AddStick() {
    // Its fields are in place before it wakes, as a panel template gives them.
    engine::GameObject* root = engine::GameObject::Create("joystick");
    root->SetActive(false);
    root->transform()->SetParent(uiRoot->transform(), false);
    top = engine::GameObject::Create("knob");
    bottom = engine::GameObject::Create("base");
    top->transform()->SetParent(root->transform(), false);
    bottom->transform()->SetParent(root->transform(), false);
    auto* stick = root->AddComponent<Joystick>();
    stick->mTop = top;
    stick->mBottom = bottom;
    stick->mRoot = root;
    root->SetActive(true);
    return stick;
  }
  Vector3 Base() const { return bottom->transform()->localPosition(); }
  Vector3 Knob() const { return top->transform()->localPosition(); }

  engine::GameObject* top = nullptr;
  engine::GameObject* bottom = nullptr;
};

}  // namespace

TEST_F(JoystickTest, BeforeTheFirstTouchTheStickRestsAtItsPointInDesignUnits) {
  ExpectNear(Joystick::ToUI({230, 260}, {1920, 1080}, {1280, 720}), Vector2(-486.67f, -186.67f));
  // A screen narrower than 16:9 scales by the width.
  ExpectNear(Joystick::ToUI({1024, 0}, {1024, 768}, {1280, 720}), Vector2(640, -480));
  MainPlayerWithController();
  Joystick* stick = AddStick();
  EXPECT_EQ(Joystick::m_Instance.get(), stick);
  EXPECT_FALSE(top->activeSelf());
  Frame();
  ExpectNear(Base(), Vector3(-486.67f, -186.67f, 0));
  ExpectNear(Knob(), Base());
  EXPECT_EQ(TakeLuaCalls(), "OnJoyStickIconVisible:false");
}

TEST_F(JoystickTest, ADragPutsTheKnobAtItsReachAlongTheDragAndTurnsTheBase) {
  MainPlayerWithController();
  AddStick();
  Touch(0, TouchPhase::Began, {200, 200});
  Frame();
  Touch(0, TouchPhase::Moved, {350, 200});
  Frame();
  Touch(0, TouchPhase::Moved, {500, 200});  // 300 pixels from the press: 200 design units
  Frame();
  EXPECT_TRUE(top->activeSelf() && bottom->activeSelf());
  const Vector2 b = Joystick::ToUI({200, 200}, {1920, 1080}, {1280, 720});
  const Vector3 base(b.x, b.y, 0);
  ExpectNear(Base(), base);
  ExpectNear(Knob(), base + Vector3(70, 0, 0));
  ExpectNear(bottom->transform()->localRotation() * Vector3(0, 1, 0), Vector3(1, 0, 0), 1e-4f);
  Touch(0, TouchPhase::Ended, {500, 200});
  Frame();
  Frame();
  EXPECT_FALSE(top->activeSelf());
  ExpectNear(Knob(), Base());
  EXPECT_EQ(TakeLuaCalls(), "OnJoyStickIconVisible:false OnJoyStickIconVisible:true OnJoyStickIconVisible:false");
  EXPECT_FALSE(UiInputPorts::Input().JoystickPressed());
}

TEST_F(JoystickTest, AHoldOfMoreThanThreeSecondsIsOneLongPressPerShownHold) {
  MainPlayerWithController();
  AddStick();
  TakeLuaCalls();
  for (int round = 0; round < 2; ++round) {
    Touch(0, TouchPhase::Began, {200, 200});
    for (int i = 0; i < 34; ++i) Frame(0.1f);  // 3.2 s held after the press frames
    Touch(0, TouchPhase::Ended, {200, 200});
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(TakeLuaCalls(), "OnJoyStickIconVisible:true long OnJoyStickIconVisible:false") << round;
  }
}

TEST_F(JoystickTest, ASeatThatHidesTheStickKeepsItHiddenAndTheScriptsCanForceIt) {
  RoleObject* main = MainPlayerWithController();
  Joystick* stick = AddStick();
  main->set_HideJoystick(true);
  Touch(0, TouchPhase::Began, {200, 200});
  Frame();
  Frame();
  EXPECT_FALSE(top->activeSelf());
  main->set_HideJoystick(false);
  Frame();
  EXPECT_TRUE(top->activeSelf());
  stick->ForceChangeSprite(true);
  Touch(0, TouchPhase::Ended, {200, 200});
  Frame();
  Frame();
  EXPECT_TRUE(top->activeSelf());  // forced on: the release keeps it
  host->luaState->DoString("Joystick.Instance:SetPosition(Vector2.New(300, 100))");
  EXPECT_EQ(input->MoveData()->ClickPosition, Vector2(300, 100));
}

TEST_F(JoystickTest, TheScriptsTemporaryStateShowsTheSpritesAndAnUnusableAnswerCountsAsFalse) {
  MainPlayerWithController();
  // No such function yet: false.
  AddStick();
  EXPECT_FALSE(top->activeSelf());
  EXPECT_EQ(TakeLuaCalls(), "OnJoyStickIconVisible:false");
  // The host keeps the function it found, so the answers change behind it.
  host->luaState->DoString("function IsTempRoleState() return answer() end");
  struct Case {
    const char* answer;
    bool shown;
  } cases[] = {
      {"function answer() return true end", true},
      {"function answer() return 'True' end", true},
      {"function answer() return 5 end", false},
      {"function answer() error('broken') end", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    host->luaState->DoString(c.answer);
    TakeLuaCalls();
    AddStick();
    EXPECT_EQ(top->activeSelf(), c.shown);
    EXPECT_EQ(TakeLuaCalls(), std::string("OnJoyStickIconVisible:") + (c.shown ? "true" : "false"));
  }
}

namespace {

class InputProjectorTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Walkable from (0, 0) to (100, 10) but for its upper right half.
    walkgen::WalkMapWriter w(100, 10);
    w.AddTriangle(Vector2(0, 0), Vector2(100, 0), Vector2(0, 10));
    w.AddTriangle(Vector2(100, 0), Vector2(100, 10), Vector2(0, 10), 1);
    w.LinkNeighbours();
    w.FillCells();
    auto data = std::make_shared<SceneData>();
    ASSERT_TRUE(data->LoadData(w.Bytes()));
    BattleMapSupport::Instance()->CurSceneData = data;
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    cameraObject->transform()->set_rotation(engine::Quaternion::Euler(90, 0, 0));
    engine->inputFeed().MousePos(960, 540);
    marker = engine::GameObject::Create("marker");
    marker->set_layer(9);
    engine::GameObject::Create("ring")->transform()->SetParent(marker->transform(), false);
    projector = marker->AddComponent<InputProjector>();
    projector->followTouch = true;
  }
  // The camera looks straight down on (x, z); a frame later the marker has followed.
  void LookAt(float x, float z) {
    cameraObject->transform()->set_position(Vector3(x, 50, z));
    Frame();
  }
  int RingLayer() const { return marker->transform()->GetChild(0)->gameObject()->layer(); }

  engine::GameObject* cameraObject = nullptr;
  engine::GameObject* marker = nullptr;
  InputProjector* projector = nullptr;
};

}  // namespace

TEST_F(InputProjectorTest, TheMarkerStandsOnWalkableGroundAndHidesOverTreesAndForbiddenGround) {
  LookAt(10, 2);
  EXPECT_EQ(marker->layer(), 9);
  EXPECT_EQ(RingLayer(), 9);
  ExpectNear(marker->transform()->position(), Vector3(10, 0, 2));
  LookAt(95, 9);  // the walk map forbids it
  EXPECT_EQ(marker->layer(), 0);
  EXPECT_EQ(RingLayer(), 0);
  ExpectNear(marker->transform()->position(), Vector3(10, 0, 2));
  for (int layer : {10, 11}) {
    engine::GameObject* tree = engine::GameObject::Create("tree");
    tree->set_layer(layer);
    tree->transform()->set_position(Vector3(20, 5, 2));
    tree->AddComponent<engine::BoxCollider>()->size = Vector3(4, 10, 4);
    LookAt(10, 2);
    EXPECT_EQ(marker->layer(), 9);
    LookAt(20, 2);
    EXPECT_EQ(marker->layer(), 0) << layer;
    engine::Object::DestroyImmediate(tree);
  }
  LookAt(10, 2);
  cameraObject->transform()->set_rotation(engine::Quaternion::Euler(-90, 0, 0));  // at the sky
  Frame();
  EXPECT_EQ(marker->layer(), 0);
  projector->followTouch = false;
  LookAt(10, 2);
  EXPECT_EQ(marker->layer(), 0);  // switched off: the marker keeps its last state
}
