/*
 * Drives the follow camera and its scripted flights frame by frame with simulated drags, pinches
 * and walls, and checks angles, distances, positions and the notices sent to the scripts. Init()
 * builds the camera rig from the stored preferences; after that the distance, the locks and the
 * view type live in the class-wide Shared record, which outlasts a single CameraManager. Input
 * takes effect only when Frame() is called, so each change is followed by a frame. During a flight
 * CameraTrans moves the camera in the CodeControl state, and the end of the flight returns it to
 * Follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Prefs.h"
#include "engine/physics/Collider.h"
#include "presentation/CameraManager.h"
#include "presentation/CameraShake.h"
#include "presentation/CameraTrans.h"
#include "CameraTestSupport.h"
#include "control/MainPlayerController.h"
#include "presentation/PresentationPending.h"
#include "presentation/PresentationPorts.h"
#include "roles/BaseObjectTab.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "ui/UiPorts.h"

namespace {

using engine::Vector2;
using engine::Vector3;
constexpr float kFrame = camtest::kFrame;

class CameraManagerTest : public camtest::CameraTest {};

TEST_F(CameraManagerTest, InitCameraPutsTheMainCameraUnderAPivotAndRestoresThePreset) {
  // The same values are stored in every case with a key, but only view types 2 and 3 take the
  // pitch and yaw from them. Type 0 turns into 1, while the unknown 7 is kept, and both use the
  // defaults 10, 10 and 0. Type 2 locks the pitch by itself; type 3 takes its locks from the
  // stored LockH and LockV.
  struct Case {
    const char* what;
    int viewType;  // -1: no key
    bool lockH, lockV;
    int expectedViewType;
    float distance, pitch, yaw;
  };
  const Case cases[] = {
      {"no key", -1, false, false, 1, 10, 10, 0},
      {"free", 0, false, false, 1, 10, 10, 0},
      {"pitch locked", 2, false, true, 2, 12, 25, 90},
      {"custom", 3, true, false, 3, 12, 25, 90},
      {"unknown", 7, false, false, 7, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Prefs::DeleteAll();
    // Shared survives the rig, so without this reset a case would start with the locks and
    // distances of the one before.
    CameraManager::Shared = CameraManager::ClassWide{};
    if (c.viewType >= 0) {
      engine::Prefs::SetInt("ViewType", c.viewType);
      engine::Prefs::SetFloat("XAngle", 25);
      // One full turn too many: 450 - 360 = 90, the yaw expected below.
      engine::Prefs::SetFloat("YAngle", 450);
      engine::Prefs::SetFloat("ViewLen", 12);
      engine::Prefs::SetInt("LockH", 1);
      engine::Prefs::SetInt("LockV", 0);
    }
    CameraManager* cam = Init();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(engine::Camera::main()->transform()->parent(), cam->transform());
    EXPECT_EQ(engine::Camera::main()->gameObject()->GetComponents<CameraShake>().back(), CameraShake::Instance.get());
    EXPECT_EQ(cam->gameObject()->GetComponent<CameraTrans>(), CameraTrans::Instance.get());
    EXPECT_EQ(cam->mLookTarget.get(), main);
    EXPECT_EQ(CameraManager::Shared.value().bLockHorizontal, c.lockH);
    EXPECT_EQ(CameraManager::Shared.value().bLockVertical, c.lockV);
    EXPECT_EQ(CameraManager::Shared.value().viewType, c.expectedViewType);
    EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, c.distance);
    // The stored length is remembered for every view type that has a key, even where the camera
    // itself starts at 10.
    EXPECT_FLOAT_EQ(CameraManager::Shared.value().mSaveCameraDistance, c.viewType >= 0 ? 12 : 17);
    EXPECT_FLOAT_EQ(cam->CameraAngleX, c.pitch);
    EXPECT_FLOAT_EQ(cam->CameraAngleY, c.yaw);
    EXPECT_FLOAT_EQ(PresentationPorts::HeadNameFov().FovScale, 1);
    Drop(cam);
  }
}

TEST_F(CameraManagerTest, StoredValuesThatAreNoNumbersAreIgnoredWithAWarning) {
  engine::Prefs::SetInt("ViewType", 3);
  // Each bad value falls back on its own: the pitch to 10 and the distances to 10 and 17, while
  // the valid yaw of 30 is still used.
  engine::Prefs::SetFloat("XAngle", std::numeric_limits<float>::quiet_NaN());
  engine::Prefs::SetFloat("YAngle", 30);
  engine::Prefs::SetFloat("ViewLen", std::numeric_limits<float>::infinity());
  CameraManager* cam = Init();
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 10);
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 30);
  EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, 10);
  EXPECT_FLOAT_EQ(CameraManager::Shared.value().mSaveCameraDistance, 17);
  int warned = 0;
  for (const std::string& w : warnings) warned += w.find("is not a finite number") != std::string::npos;
  // A lower bound, one warning for each of the two bad values; further ones are accepted.
  EXPECT_GE(warned, 2);
}

TEST_F(CameraManagerTest, ThePitchLockTurnsVerticalDragsIntoFlyingAndTheReleaseStopsBoth) {
  engine::Prefs::SetInt("ViewType", 2);
  engine::Prefs::SetFloat("XAngle", 20);
  CameraManager* cam = Init();
  ASSERT_TRUE(CameraManager::Shared.value().bLockVertical);
  // The press gets a frame of its own so that the drag is measured from this point.
  Press({500, 500});
  Frame();
  ASSERT_TRUE(MainPlayerController::Instance);
  DragTo({500, 540});
  Frame();
  EXPECT_EQ(FlyButtons(), std::make_pair(true, false));
  // The drag went into flying, so the locked pitch has not moved.
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 20);
  // Positions are absolute: this is 80 below the last point, so the direction flips and the other
  // button takes over.
  DragTo({500, 460});
  Frame();
  EXPECT_EQ(FlyButtons(), std::make_pair(false, true));
  Release();
  Frame();
  EXPECT_EQ(FlyButtons(), std::make_pair(false, false));
}

TEST_F(CameraManagerTest, ADragTurnsTheViewByAQuarterDegreePerPixelWithinThePitchLimits) {
  // Starting at yaw 350 and pitch 10, 80 pixels add 20 degrees and wrap to 10, and -120 pixels
  // raise the pitch by 30 to 40. The other rows reach the limits: 10 + 75 stops at 60, and 10 -
  // 100 stops at -30.
  struct Case {
    Vector2 by;
    float yaw, pitch;
  };
  const Case cases[] = {{{80, -120}, 10, 40}, {{0, -300}, 350, 60}, {{-40, 400}, 340, -30}};
  for (const Case& c : cases) {
    CameraManager* cam = Init();
    cam->needListenerMove = true;
    cam->CameraAngleY = 350;
    cam->CameraAngleX = 10;
    Press({300, 300});
    Frame();
    DragTo(Vector2(300, 300) + c.by);
    Frame();
    EXPECT_FLOAT_EQ(cam->CameraAngleY, c.yaw);
    EXPECT_FLOAT_EQ(cam->CameraAngleX, c.pitch);
    // Turning the view by hand switches off the automatic turn during a fight.
    EXPECT_FALSE(cam->bCanAutoFightRotate);
    EXPECT_EQ(CamCalls(), "OnMoveUICamera");
    Release();
    Frame();
    Idle();
    // The recorded calls accumulate, so they are emptied before the next case compares them.
    host->luaState->DoString("cam_calls = {}");
    Drop(cam);
  }
}

TEST_F(CameraManagerTest, TheLookPointRisesWithTheDistanceAndEqualLimitsGiveNoRange) {
  CameraManager* cam = Init();
  // At the default distance of 10 the limits 3 and 28 put the camera at (10 - 3) / 25 = 0.28 of
  // the range, which lifts the look point 0.42 above its base of 1.7.
  EXPECT_NEAR(cam->LookPointLift(*main, 3, 28), 2.12f, 1e-5f);
  main->Qmode = 1;
  EXPECT_NEAR(cam->LookPointLift(*main, 3, 28), 2.4f, 1e-5f);
  main->Qmode = 0;
  // Equal limits would divide by zero; only the base height is left.
  EXPECT_NEAR(cam->LookPointLift(*main, 10, 10), 1.7f, 1e-5f);
  // In a frame with a free view the camera sits the wanted distance from the look point.
  cam->CameraAngleX = 0;
  cam->CameraAngleY = 0;
  Frame();
  const Vector3 look(0, 2.12f, 0);
  // At yaw 0 the camera sits on the positive z side and looks back along negative z.
  EXPECT_NEAR((cam->transform()->position() - (look + Vector3(0, 0, 10))).magnitude(), 0, 1e-3f);
  EXPECT_NEAR((cam->transform()->forward() - Vector3(0, 0, -1)).magnitude(), 0, 1e-3f);
}

TEST_F(CameraManagerTest, AWallPullsTheCameraInAndAFreeViewLetsItBackOutAtTenUnitsPerSecond) {
  CameraManager* cam = Init();
  cam->CameraAngleX = 0;
  cam->CameraAngleY = 0;
  // The wall's near face is 1.2 in front of the look point (0, 2.12, 0), behind the role.
  engine::GameObject* wall = Wall(Vector3(0, 2, 1.7f), Vector3(10, 10, 1));
  Frame();
  EXPECT_NEAR(cam->CameraColliderDistance, 1.2f, 1e-3f);
  // The camera stops 0.5 short of the hit: 1.2 - 0.5 = 0.7.
  EXPECT_NEAR((cam->transform()->position() - Vector3(0, 2.12f, 0.7f)).magnitude(), 0, 1e-3f);
  // This close, the role would fill the view, so it is hidden until the camera has moved out
  // again.
  EXPECT_FALSE(main->ShowHide);
  EXPECT_EQ(cam->PulledInFrames, 1);
  engine::Object::Destroy(wall);
  Frame();
  EXPECT_NEAR(cam->CameraColliderDistance, 1.2f + 10.0f / 30, 1e-3f);
  EXPECT_TRUE(main->ShowHide);
  // About 8.47 units are left at a third of a unit per frame, which takes 26 frames. The spare
  // ones show that the distance stops at the wanted 10.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FLOAT_EQ(cam->CameraColliderDistance, 10);
}

TEST_F(CameraManagerTest, APinchZoomsAndAsksForWatchModeAndRidingDistancesAreKept) {
  CameraManager* cam = Init();
  input.delta = 100;
  Frame();
  // The delta stays set until it is changed, so without this each further frame would zoom again.
  input.delta = 0;
  // A pinch of 100 shortens the distance by 3, from 10 to 7.
  EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, 7);
  EXPECT_FLOAT_EQ(cam->GetSaveDistance(), 7);
  EXPECT_EQ(CamCalls(), "EnterWatchModel:true");
  // Below the role's minimum the distance comes back up to it.
  input.delta = 200;
  Frame();
  input.delta = 0;
  EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, 3);
  struct Case {
    float distance, stored;
  };
  // Dismounting remembers the riding distance, but no less than 17: 12 is stored as 17 and 20 as
  // it is. The camera then returns to the saved walking distance.
  for (const Case c : {Case{12, 17}, Case{20, 20}}) {
    CameraManager::Shared.value().CameraDistance = c.distance;
    cam->OnRideHorse(false);
    EXPECT_FLOAT_EQ(CameraManager::Shared.value().mLastHorseCameraDistance, c.stored);
    EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, cam->GetSaveDistance());
  }
  CameraManager::Shared.value().CameraDistance = 9;
  cam->OnRideHorse(true);
  EXPECT_FLOAT_EQ(cam->GetSaveDistance(), 9);
  // Mounting saves the 9 for later and brings back the 20 left by the last case above.
  EXPECT_FLOAT_EQ(CameraManager::Shared.value().CameraDistance, 20);
}

TEST_F(CameraManagerTest, TheAutoPathTurnClosesOnTheHeadingAndNoControllerStopsTheLateStep) {
  CameraManager* cam = Init();
  cam->SetAutoPathRotate(true);
  // The role keeps turning toward its target rotation, so both face the heading.
  main->transform()->set_eulerAngles(Vector3(0, 10, 0));
  main->set_TargetRotation(main->transform()->rotation());
  cam->CameraAngleY = 350;
  cam->transform()->set_eulerAngles(Vector3(0, 350, 0));
  // Lets the half-second frame below count in full instead of being cut to the engine's limit.
  engine->time.maximumDeltaTime = 0.5;
  Frame(0.5f);
  // From 350 to the heading of 10 the short way is 20 degrees up through 0. The frame covers 8 of
  // them, while the long way round would have lowered the angle.
  EXPECT_NEAR(cam->CameraAngleY, 358, 1e-3f);

  engine::Object::DestroyImmediate(MainPlayerController::Instance.get());
  const Vector3 before = cam->transform()->position();
  cam->CameraAngleY = 90;
  Frame();
  // The new yaw of 90 would have moved the camera if the late step had run.
  EXPECT_EQ(cam->transform()->position(), before);
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 90);
}

TEST_F(CameraManagerTest, FreeAnglesWhileSeatedKeepTheLocksAndGiveThemBackWithTheStoredPitch) {
  CameraManager* cam = Init();
  ASSERT_TRUE(ScenePorts::Camera().Exists());
  auto& shared = CameraManager::Shared.value();
  shared.bLockHorizontal = true;
  shared.bLockVertical = true;
  engine::Prefs::SetFloat("XAngle", 25);
  cam->CameraAngleX = 40;
  ScenePorts::Camera().Set3DCameraAngle(false);
  EXPECT_TRUE(shared.bLockVertical) << "nothing to give back before the angles were freed";
  ScenePorts::Camera().Set3DCameraAngle(true);
  // Saving again here would store the locks already freed and lose the real ones.
  ScenePorts::Camera().Set3DCameraAngle(true);  // a repeated boarding keeps the first saved locks
  EXPECT_FALSE(shared.bLockHorizontal);
  EXPECT_FALSE(shared.bLockVertical);
  ScenePorts::Camera().Set3DCameraAngle(false);
  EXPECT_TRUE(shared.bLockHorizontal);
  EXPECT_TRUE(shared.bLockVertical);
  // The pitch comes from the stored preference, not from the 40 the camera had before boarding.
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 25);
}

TEST_F(CameraManagerTest, TheFollowCameraAnswersThePortsOfTheLowerLayers) {
  // Before a rig exists the port reports no camera, so callers have to ask Exists() first.
  EXPECT_FALSE(UiPorts::FollowCamera().Exists());
  CameraManager* cam = Init();
  cam->CameraAngleX = 12;
  cam->CameraAngleY = 34;
  cam->bPlayCutScene = true;
  EXPECT_TRUE(UiPorts::FollowCamera().Exists());
  EXPECT_FLOAT_EQ(UiPorts::FollowCamera().CameraAngleX(), 12);
  EXPECT_FLOAT_EQ(UiPorts::FollowCamera().CameraAngleY(), 34);
  EXPECT_FLOAT_EQ(UiPorts::FollowCamera().FirstPersonAngleX(), 0) << "no first-person limits yet";
  cam->SetFirstPerson(nullptr, 30, 60);
  EXPECT_FLOAT_EQ(UiPorts::FollowCamera().FirstPersonAngleX(), 30);
  EXPECT_FLOAT_EQ(UiPorts::FollowCamera().FirstPersonAngleY(), 60);
  EXPECT_TRUE(UiPorts::FollowCamera().CutScenePlaying());
  EXPECT_EQ(RolesPorts::Camera().LookTarget(), main);
  cam->SetLookTarget(nullptr);
  EXPECT_EQ(RolesPorts::Camera().LookTarget(), main);  // the main player's controller's role
}

}  // namespace

namespace {

TEST_F(CameraManagerTest, AFlightTurnsTheShortWayHoldsFliesBackAndEndsInFollow) {
  CameraManager* cam = Init();
  Frame();
  CameraTrans* trans = CameraTrans::Instance.get();
  ASSERT_NE(trans, nullptr);
  cam->transform()->set_eulerAngles(Vector3(0, 0, 0));
  const Vector3 start = cam->transform()->position();
  // A view along bearing 270 from bearing 0: a quarter turn to the left.
  trans->SetMoveMsg(Vector3(5, 3, 5), 1, Vector3(-1, 0, 0), 0.5f, 0, 1);
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::CodeControl);
  // Bearing 270 is 90 degrees to the left of 0, and turning there in 0.5 s makes -180 degrees per
  // second.
  EXPECT_NEAR(trans->mAngleYSpeed, -180, 1e-3f);
  EXPECT_NEAR(trans->mDeltaY, 90, 1e-3f);
  EXPECT_TRUE(trans->IsCamOnTrans());
  EXPECT_TRUE(main->ShowHide);
  // The bound of 300 frames turns a flight that does not finish into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 300 && cam->GetCameraState() != CameraManager::CameraState::Follow; ++i) Frame();
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::Follow);
  // With a stay of 0 no StartStay is announced between the two flights.
  EXPECT_EQ(CamCalls(), "StartMove StartRevert EndRevert");
  // Compared loosely, because the follow step is already placing the camera again by this point.
  EXPECT_LT((cam->transform()->position() - start).magnitude(), 0.5f);

  // A flight with a stay announces it once, is not "on trans" while holding, and a stop cuts
  // to the flight back.
  host->luaState->DoString("cam_calls = {}");
  trans->SetMoveMsg(Vector3(5, 3, 5), 1, Vector3(0, 0, 1), 0.2f, 5, 1);
  for (int i = 0; i < 300 && !trans->mStay; ++i) Frame();
  EXPECT_FALSE(trans->IsCamOnTrans());
  // One more frame while holding shows that the stay is not announced a second time.
  Frame();
  EXPECT_EQ(CamCalls(), "StartMove StartStay");
  // Most of the 5 s stay is still to come, yet two frames later the camera is back in Follow.
  trans->StopMove();
  Frame();
  Frame();
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::Follow);
  EXPECT_EQ(CamCalls(), "StartMove StartStay StartRevert EndRevert");
}

TEST_F(CameraManagerTest, ACodeControlledCameraWithoutAFlightGoesBackToTheOriginOnceWarned) {
  CameraManager* cam = Init();
  // The true forces the change; with false, as in the next call, a code-controlled camera keeps
  // its state.
  cam->SetCameraState(CameraManager::CameraState::CodeControl, true);
  cam->SetCameraState(CameraManager::CameraState::Follow, false);  // refused while code-controlled
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::CodeControl);
  for (int i = 0; i < 30 && cam->GetCameraState() != CameraManager::CameraState::Follow; ++i) Frame();
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::Follow);
  EXPECT_EQ(CamCalls(), "StartRevert EndRevert");
  int warned = 0;
  for (const std::string& w : warnings) warned += w.find("code-controlled with no flight") != std::string::npos;
  // The warning comes once for the whole episode, not once per frame.
  EXPECT_EQ(warned, 1);
}

}  // namespace
