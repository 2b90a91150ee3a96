// The follow camera's modes: accelerated turns, watch mode, the first-person view with its turret
// report, the aiming circle and camera clips with their easing back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/core/Application.h"
#include "engine/assets/Template.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationPending.h"
#include "roles/BusTab.h"
#include "scene/AreaMapManager.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Records the frame events of a camera clip as the pivot's components receive them.
class ClipEventRecorder : public engine::Behaviour {
  MM_OBJECT(ClipEventRecorder, engine::Behaviour)
 public:
  struct Event {
    int32_t frame;
    float time;
  };
  // Stores the engine time beside the frame number, so a test can check both which clip frame was
  // reported and when the call came. SetUp registers this method by name with Reflect.
  void CameraEventFunc(int32_t frame) { events.push_back({frame, engine::Time::time()}); }
  std::vector<Event> events;
};

// Drives the camera through CameraManager's public methods and fields, one engine frame at a time.
// Turret reports are caught on the Lua side and read back as text.
class CameraModesTest : public camtest::CameraTest {
 protected:
  void SetUp() override {
    camtest::CameraTest::SetUp();
    engine::Reflect<ClipEventRecorder>().Method("CameraEventFunc", &ClipEventRecorder::CameraEventFunc);
    // Replaces the Lua sender with one that keeps each call as "count:values". The count comes
    // from select('#'), and %g drops trailing zeros, so a heading of 90 reads as "90" in the
    // expected strings.
    host->luaState->DoString(R"(
      reports = {}
      GameData.SendClientSkill = function(...)
        local n, parts = select('#', ...), {}
        for i = 1, n do parts[i] = string.format('%g', (select(i, ...))) end
        reports[#reports + 1] = n .. ':' .. table.concat(parts, ',')
      end
    )");
  }
  int Reports() { return std::stoi(Lua("#reports")); }
  // Runs the late steps for `seconds` in frames of `dt`, calling `each` after every frame.
  template <class F>
  void Run(float seconds, float dt, F each) {
    engine->time.maximumDeltaTime = dt;
    // Stopping half a frame early keeps rounding in the summed time from adding a frame: 1 s at
    // 1/30 gives 30 frames.
    for (float t = 0; t < seconds - dt / 2; t += dt) {
      Frame(dt);
      each();
    }
  }
  void Run(float seconds, float dt = 0.01f) {
    Run(seconds, dt, [] {});
  }
};

// The expected numbers follow from a mean speed of 25 degrees a second: 90 / 25 = 3.6 s, with a
// peak of twice the mean, 50. The first fifth, 0.72 s, covers 50 × 0.72 / 2 = 18 degrees, and the
// other four fifths brake over the remaining 72.
TEST_F(CameraModesTest, AHeadingTurnSpeedsUpOverAFifthAndBrakesToTheTargetInItsPlannedTime) {
  CameraManager* cam = Init();
  cam->CameraAngleY = 0;
  cam->SetCameraLockPlayerDirect(false, 90, 1);
  // Behind heading 90 is 270, nearest to 0 as -90.
  EXPECT_FLOAT_EQ(cam->CameraAngleTargetY, -90);
  // The planned time carries the sign of the turn, so a turn towards smaller angles has a negative
  // one.
  EXPECT_FLOAT_EQ(cam->CameraAutoTime, -3.6f);
  EXPECT_FLOAT_EQ(cam->CameraAngleTargetY2, -18);
  // From d = a·t²/2 the acceleration is 2 × 18 / 0.72², about 69.4 degrees per second squared,
  // negative like the turn.
  EXPECT_NEAR(cam->CameraAutoAngleAcceleration, -36 / 0.5184f, 1e-3f);
  EXPECT_TRUE(cam->IsAutoRotation);
  EXPECT_TRUE(cam->m_IsLockCamera);

  float peak = 0, peakAt = 0, elapsed = 0;
  // Speed is sampled after each frame. At 0.01 s a frame it changes by about 0.7 while
  // accelerating, so the tolerance of 0.8 on the peak allows for roughly one frame.
  Run(3.6f, 0.01f, [&] {
    elapsed += 0.01f;
    if (std::fabs(cam->CameraAutoAngleSpeed) > peak) {
      peak = std::fabs(cam->CameraAutoAngleSpeed);
      peakAt = elapsed;
    }
  });
  EXPECT_NEAR(peak, 50, 0.8f);
  EXPECT_NEAR(peakAt, 0.72f, 0.03f);
  EXPECT_NEAR(cam->CameraAngleY, -90, 0.5f);
  // A few more frames let the turn notice its arrival and clear its flag; the angle must not drift
  // meanwhile.
  Run(0.1f);
  EXPECT_FALSE(cam->IsAutoRotation);
  EXPECT_NEAR(cam->CameraAngleY, -90, 0.5f);
}

// Both calls plan the same 5 degrees from 185 to 190, which separates storing a target from
// starting the turn.
TEST_F(CameraModesTest, SmallTurnsStoreTheirTargetButOnlyTheMeanSpeedTurnStartsThem) {
  CameraManager* cam = Init();
  cam->CameraAngleY = 185;
  cam->SetCameraLockPlayerDirect(false, 10, 1);
  EXPECT_FLOAT_EQ(cam->CameraAngleTargetY, 190);
  // 5 degrees at the mean of 25 a second; the time is written even though no turn begins.
  EXPECT_FLOAT_EQ(cam->CameraAutoTime, 0.2f);
  EXPECT_FALSE(cam->IsAutoRotation) << "a turn of 5 degrees starts nothing";

  // Behind the ground direction of heading 10 is 190 as well; at 40 degrees a second on average.
  const float b = 10 * engine::Mathf::Deg2Rad;
  cam->SetDirectionExp(Vector2(std::sin(b), std::cos(b)), 40);
  EXPECT_NEAR(cam->CameraAngleTargetY, 190, 1e-3f);
  // Here the caller's mean speed replaces the 25, giving 0.125 s, so the 0.3 s run below leaves
  // ample time to finish.
  EXPECT_NEAR(cam->CameraAutoTime, 5.0f / 40, 1e-4f);
  EXPECT_TRUE(cam->IsAutoRotation);
  Run(0.3f);
  EXPECT_NEAR(cam->CameraAngleY, 190, 0.2f);
  EXPECT_FALSE(cam->IsAutoRotation);

  // The constant-speed turn goes the short way at its speed.
  cam->SetDirection(Vector2(0, 1), 30);
  // Direction (0, 1) is heading 0, and behind it is 180. From 190 the short way is 10 degrees
  // down, hence the negative speed.
  EXPECT_NEAR(cam->CameraAngleTargetY, 180, 1e-3f);
  EXPECT_FLOAT_EQ(cam->CameraAutoAngleSpeed, -30);
}

TEST_F(CameraModesTest, TheVerticalLockKeepsJoystickDirectionsLevelAndWatchModeEndsAtSeventeen) {
  CameraManager* cam = Init();
  cam->CameraAngleX = 40;
  Frame();
  // With a pitch of 40 the view's forward has y = -sin 40°, about -0.64, which is below the -0.5
  // checked next.
  const Vector3 flying = cam->GetDirection(Vector3(0, 1, 0), false);
  EXPECT_LT(flying.y, -0.5f) << "a flying player moves along the view";
  // Passing true levels the direction without the shared lock.
  EXPECT_NEAR(cam->GetDirection(Vector3(0, 1, 0), true).y, 0, 1e-5f);
  CameraManager::Shared.value().bLockVertical = true;
  // A diagonal input of length 1.41 must still come back with length 1, so flattening may not
  // change the length of the direction.
  const Vector3 level = cam->GetDirection(Vector3(1, 1, 0), false);
  EXPECT_NEAR(level.y, 0, 1e-5f);
  EXPECT_NEAR(level.magnitude(), 1, 1e-5f);
  // The lock lives in the shared state rather than in this camera, so it is switched off again
  // before the watch mode checks.
  CameraManager::Shared.value().bLockVertical = false;

  // The last two arguments are the pitch and distance the view settles on, as the checks after 1.1
  // s show.
  cam->EnterWatchModel(30, 5, 4);
  EXPECT_TRUE(cam->isInWatchModel());
  Run(1.1f);
  EXPECT_NEAR(CameraManager::Shared.value().CameraDistance, 4, 1e-3f);
  EXPECT_NEAR(cam->CameraAngleX, 5, 1e-3f);
  cam->LeaveWatchModel();
  EXPECT_FALSE(cam->isInWatchModel());
  Run(0.5f);
  // Leaving moves the distance from 4 to 17 at an even rate, so halfway it is 10.5. The tolerance
  // of 0.2 covers a frame's step of 0.13.
  EXPECT_NEAR(CameraManager::Shared.value().CameraDistance, 4 + 13 * 0.5f, 0.2f) << "13 units in 1 s";
  Run(0.6f);
  EXPECT_NEAR(CameraManager::Shared.value().CameraDistance, 17, 1e-3f);
  EXPECT_NEAR(cam->CameraAngleX, 40, 1e-3f) << "the saved pitch";
}

// The seat faces 90 degrees, so a yaw relative to the seat and a yaw in the world give different
// numbers in the checks.
TEST_F(CameraModesTest, TheFirstPersonViewReportsItsTurretAtMostEveryThreeTenthsAndOnlyWhenItTurned) {
  CameraManager* cam = Init();
  RoleObject* bus = AddMonster(50, 7, 3, 3);
  ASSERT_NE(bus, nullptr);
  main->BusRole = bus;
  engine::GameObject* seat = engine::GameObject::Create("seat");
  seat->transform()->set_position(Vector3(1, 2, 3));
  seat->transform()->set_eulerAngles(Vector3(0, 90, 0));
  cam->SetCameraState(CameraManager::CameraState::FirstPerson, false);
  cam->SetFirstPerson(seat->transform(), 30, 180);

  // The press reports the seat's heading at once.
  input.pointer = {true, true, false, Vector2(500, 500), Vector2(500, 500)};
  Frame();
  ASSERT_EQ(Reports(), 1);
  // Eleven values are sent and the sixth is the heading in world space, 90 here and 100 after the
  // drag.
  EXPECT_EQ(Lua("reports[1]"), "11:0,10000,1,0,0,90,0,0,0,0,0");
  // A drag of 100 px right and 50 px up: yaw 10, pitch 5, relative to the seat; reported once
  // 0.3 s have passed.
  input.pointer = {false, true, false, Vector2(600, 550), Vector2(500, 500)};
  Frame();
  // A pixel of drag is a tenth of a degree, measured from the point of the press and not from the
  // previous frame.
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 10);
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 5);
  EXPECT_EQ(cam->transform()->position(), Vector3(1, 2, 3));
  EXPECT_NEAR(cam->transform()->eulerAngles().y, 100, 1e-3f);
  // The view has already turned, but the report must wait for its interval.
  EXPECT_EQ(Reports(), 1);
  // These 30 frames are long enough for three reports, yet the pointer rests, so the one pending
  // heading goes out and nothing follows it.
  Run(1, camtest::kFrame);
  ASSERT_EQ(Reports(), 2) << "standing still reports nothing more";
  EXPECT_EQ(Lua("reports[2]"), "11:0,10000,1,0,0,100,0,0,0,0,0");
  // The player's target rotation takes the same world heading as the report.
  EXPECT_NEAR(main->TargetRotation().eulerAngles().y, 100, 1e-3f);

  // Turning every frame for 1 s (30 frames) reports on frames 1, 11 and 21.
  int x = 600;
  // The callback runs after the frame, so a new position is seen by the frame that follows. Each 2
  // px step turns the view by 0.2 degrees.
  Run(1, camtest::kFrame, [&] {
    x += 2;
    input.pointer.Position = Vector2(static_cast<float>(x), 550);
  });
  // Two earlier reports plus three from this second.
  EXPECT_EQ(Reports(), 5);

  // Limits: the pitch to ±30; a yaw limit of 180 clamps relative to the seat, one above 180 turns
  // freely in world space.
  input.pointer.Position = Vector2(500 + 2500, 500 + 1000);
  // The raw angles are 250 and 100 degrees, both beyond their limits. The yaw stops at 180 and the
  // seat's 90 is added to it, giving 270 in the world.
  Frame();
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 30);
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 180);
  EXPECT_NEAR(cam->transform()->eulerAngles().y, 270, 1e-3f);
  // Above 180 the same drag keeps its full 250 degrees and the seat's heading is no longer added.
  cam->FirstPersonAngleY = 200;
  Frame();
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 250);
  EXPECT_NEAR(cam->transform()->eulerAngles().y, 250, 1e-3f);

  // Without a bone the view falls back to following.
  engine::Object::Destroy(seat);
  // Two frames leave room for the destruction to take hold and for the camera to find its bone
  // gone.
  Frame();
  Frame();
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::Follow);
}

TEST_F(CameraModesTest, AnEmptyPointerRecordReadsAsNotPressed) {
  // The input model's general record exists only after its first step.
  CameraManager* cam = Init();
  // Input() must still be usable after this and hand back a record that is not pressed.
  PresentationPending::SetInput(nullptr);
  engine::GameObject* seat = engine::GameObject::Create("seat");
  cam->SetCameraState(CameraManager::CameraState::FirstPerson, false);
  cam->SetFirstPerson(seat->transform(), 30, 60);
  EXPECT_FALSE(PresentationPending::Input().InputData().IsPressed);
  Frame();
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 0);
  // Missing input alone must not end the first-person view, unlike a missing bone.
  EXPECT_EQ(cam->GetCameraState(), CameraManager::CameraState::FirstPerson);
  // Puts the fixture's scripted input back for whatever still runs in this test's world.
  PresentationPending::SetInput(&input);
}

// Adds a loadable aiming circle to the camera world. Tests call Aim first, since it creates the
// camera, waits for the circle and sets the material that Colour reads.
class AimingTest : public CameraModesTest {
 protected:
  void SetUp() override {
    CameraModesTest::SetUp();
    // The projector sits on a child, where the camera looks for it. The template and its index row
    // must both exist before SetBombCircle asks for the effect.
    engine::TemplateBuilder b("Effect_screen");
    b.Child("projector").Component("Projector");
    Single(CameraManager::kScreenEffect, b.ToText());
    Index({"1\t" + std::string(CameraManager::kScreenEffect) + "\t" +
           resource_path::WithBytesExtension(engine::ToLowerInvariant(CameraManager::kScreenEffect))});
  }
  // The main player's seat with that water check.
  void SeatWater(BusSeatTab::ECheckWater check) {
    // A new seat record replaces the previous one on each call, so a test can change the check
    // between frames.
    auto seat = std::make_shared<BusSeatTab>();
    seat->m_ECheckWarter = check;
    main->BusSeatTab = seat;
  }
  // The circle as loaded, with a material that takes the aim colour.
  CameraManager* Aim(float radius, float range) {
    CameraManager* cam = Init();
    cam->SetBombCircle(radius, range);
    EXPECT_TRUE(Settle());
    EXPECT_TRUE(cam->BombProjectorGo);
    // This helper returns a value, and gtest's fatal assertions need a void function, so a missing
    // projector is recorded as a failure and the camera is still returned.
    if (engine::Projector* projector = cam->BombProjector.get()) {
      EXPECT_TRUE(projector->orthographic);
      EXPECT_FLOAT_EQ(projector->orthographicSize, radius);
      // A set bit means the layer is skipped: the circle is drawn on terrain and not on water.
      EXPECT_EQ(projector->ignoreLayers & ConstDefine::LayerMask::Terrain, 0);
      EXPECT_NE(projector->ignoreLayers & ConstDefine::LayerMask::Water, 0);
      material = engine::Object::New<engine::Material>(static_cast<engine::Shader*>(nullptr));
      // Projector and camera must share one material, because the camera writes the colour and
      // Colour reads it back here.
      projector->material = material;
      cam->BombMaterial = material;
    } else {
      ADD_FAILURE() << "the projector on the circle's first child";
    }
    return cam;
  }
  // 0.5 is the colour of an allowed aim and 1.5 that of a refused one.
  float Colour() { return material->GetFloat("_ShowColorType"); }
  // The view straight down at (10, 0, 0), the circle at the origin, for the next frame's aim.
  void LookDown(CameraManager* cam) {
    cam->transform()->set_position(Vector3(10, 20, 0));
    cam->transform()->set_eulerAngles(Vector3(90, 0, 0));
    cam->BombProjectorGo->transform()->set_position(Vector3::zero());
  }

  engine::Material* material = nullptr;
};

TEST_F(AimingTest, TheCircleClosesFourTenthsAFrameOnTheAimAndColoursTheVerdict) {
  CameraManager* cam = Aim(4, 50);
  LookDown(cam);
  EXPECT_TRUE(cam->BombMode);
  // Aiming starts at the screen's centre, so a view straight down hits the ground directly below
  // the camera.
  EXPECT_EQ(cam->BombScreenPosition, Vector2(engine::Screen::width() / 2, engine::Screen::height() / 2));
  Frame();
  EXPECT_NEAR((cam->BombPosition - Vector3(10, 0, 0)).magnitude(), 0, 1e-3f);
  // The aim is 10 away along x and the circle covers 0.4 of that in one frame, reaching x = 4.
  EXPECT_NEAR((cam->BombProjectorGo->transform()->position() - Vector3(4, 2, 0)).magnitude(), 0, 1e-3f);
  EXPECT_EQ(cam->FireBullet, 1);
  EXPECT_FLOAT_EQ(Colour(), 0.5f);

  // The aim now lies farther from the player than the range allows, which changes the verdict from
  // 1 to 2.
  cam->BombRange = 0.001f;
  Frame();
  EXPECT_EQ(cam->FireBullet, 2);
  EXPECT_FLOAT_EQ(Colour(), 1.5f);

  // A second circle only shows the first again.
  cam->SetBombCircleState(false);
  Frame();
  EXPECT_FALSE(cam->BombProjectorGo->activeSelf());
  // The new radius and range are not taken while a circle exists, so the radius stays 4. The flag
  // changes at once; the object becomes active in the next frame.
  cam->SetBombCircle(9, 90);
  EXPECT_TRUE(cam->m_bBombShowState);
  EXPECT_FLOAT_EQ(cam->BombRadius, 4);
  Frame();
  EXPECT_TRUE(cam->BombProjectorGo->activeSelf());

  // Zero radius and range end the aiming and release the circle and its material.
  cam->SetBombCircle(0, 0);
  EXPECT_FALSE(cam->BombMode);
  EXPECT_FALSE(cam->BombProjectorGo);
  EXPECT_FALSE(cam->BombMaterial);
}

// A range of 1000 keeps distance out of the verdict, so a 3 can come from the surface alone.
TEST_F(AimingTest, ASeatsWaterCheckRefusesTheWrongSurface) {
  // The slab's top is at 0.6, above the ground, so the aim meets water before terrain. Wall puts
  // it on the collider layer, hence the change of layer.
  engine::GameObject* water = Wall(Vector3(0, 0.5f, 0), Vector3(2000, 0.2f, 2000));
  water->set_layer(ConstDefine::Layer::Water);
  CameraManager* cam = Aim(4, 1000);
  SeatWater(BusSeatTab::ECheckWater::TypeOther);
  Frame();
  EXPECT_EQ(cam->FireBullet, 3);
  EXPECT_FLOAT_EQ(Colour(), 1.5f);
  SeatWater(BusSeatTab::ECheckWater::TypeWater);
  Frame();
  EXPECT_EQ(cam->FireBullet, 1);
  // Removed at once so that the very next frame aims at bare ground, which a seat that needs water
  // refuses.
  engine::Object::DestroyImmediate(water);
  Frame();
  EXPECT_EQ(cam->FireBullet, 3);
  SeatWater(BusSeatTab::ECheckWater::TypeDefault);  // any surface, and the circle shows
  // Hidden first, so the last check shows that the frame itself turned the circle on again.
  cam->SetBombCircleState(false);
  Frame();
  EXPECT_EQ(cam->FireBullet, 1);
  EXPECT_TRUE(cam->m_bBombShowState);
}

TEST_F(CameraModesTest, ACameraClipCallsItsFrameEventsStopsAtItsEndAndEasesBack) {
  const std::string clip = "Camera/swing.anim";
  // The event at 0.5 s of a 30 fps clip is frame 15. It names OnSwing, yet the recorder hears it
  // through CameraEventFunc with that frame number.
  Single(clip, R"({"name": "swing", "length": 1, "frameRate": 30,
    "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 30, 0, 0], [1, 32, 0, 0]]}],
    "events": [{"time": 0.5, "functionName": "OnSwing"}]})");
  Index({"1\t" + clip + "\t" + resource_path::WithBytesExtension(engine::ToLowerInvariant(clip))});
  CameraManager* cam = Init();
  Frame();
  auto* recorder = cam->gameObject()->AddComponent<ClipEventRecorder>();
  // A marker value: once the clip has ended, the distance must differ from it.
  AreaMapManager::Instance()->CameraViewDistance = 0.5f;
  cam->PlayAnim(clip);
  ASSERT_TRUE(player->StepUntil([&] { return cam->IsPlayAnim; }, 20));
  // Taken in the frame where playing was first seen, so the event's time is compared with a
  // tolerance of one frame.
  const float start = engine::Time::time();
  EXPECT_EQ(cam->AnimRes, clip);
  EXPECT_TRUE(cam->IsPlayAni());
  const auto* animation = cam->GetComponent<engine::Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_TRUE(animation->IsPlaying("play"));

  // Stops at 0.8 s, after the event but before the clip's end at 1 s.
  Run(0.8f, camtest::kFrame);
  ASSERT_EQ(recorder->events.size(), 1u);
  EXPECT_EQ(recorder->events[0].frame, 15);
  EXPECT_NEAR(recorder->events[0].time - start, 0.5f, camtest::kFrame + 1e-4f);
  EXPECT_TRUE(cam->IsPlayAnim);

  Run(0.3f, camtest::kFrame);
  EXPECT_FALSE(cam->IsPlayAnim) << "the clip's last event ended it";
  EXPECT_TRUE(cam->AnimRes.empty());
  EXPECT_TRUE(cam->IsCameraAdJustPos || cam->IsCameraAdJustRot) << "easing back";
  // IsPlayAnim covers the clip alone, while IsPlayAni stays true until the easing back is done
  // too.
  EXPECT_TRUE(cam->IsPlayAni());
  EXPECT_NE(AreaMapManager::Instance()->CameraViewDistance, 0.5f) << "the settings' view distance is back";
  ASSERT_TRUE(player->StepUntil([&] { return !cam->IsPlayAni(); }, 300));
  // Neither the clip's end nor the easing reaches the recorder as a further event.
  EXPECT_EQ(recorder->events.size(), 1u);
  EXPECT_EQ(cam->GetComponent<engine::Animation>(), nullptr);
}

TEST_F(CameraModesTest, SeatsSaveAndRestoreTheAnglesAndPlacingTakesDistanceAndAnglesFromThePose) {
  CameraManager* cam = Init();
  cam->CameraAngleX = 12;
  cam->CameraAngleY = 34;
  cam->SaveCurrentData();
  // Entering the first-person view clears the yaw even without a bone, so the restored values
  // below must come from the save.
  cam->SetFirstPerson(nullptr, 10, 20);
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 0);
  cam->UseSaveData();
  EXPECT_FLOAT_EQ(cam->CameraAngleX, 12);
  EXPECT_FLOAT_EQ(cam->CameraAngleY, 34);
  // The target is restored along with the angle; a stale target would leave the two apart.
  EXPECT_FLOAT_EQ(cam->CameraAngleTargetY, 34);

  // The look point is 1.6 + 0.1 above the player at the origin.
  cam->SetCameraRotation(Vector3(0, 1.7f, -8), engine::Quaternion::Euler(20, 0, 0));
  // The position is 8 units behind the look point at the same height. The pitch comes from the
  // rotation, and the yaw is 180 because the camera stands behind heading 0.
  EXPECT_NEAR(CameraManager::Shared.value().CameraDistance, 8, 1e-4f);
  EXPECT_NEAR(cam->CameraAngleX, 20, 1e-3f);
  EXPECT_NEAR(cam->CameraAngleY, 180, 1e-3f);
  // Angles are measured from the view's heading, 0 here, so (1, 0) lies 90 degrees to the right.
  EXPECT_NEAR(cam->GetAngleWithCurrent(Vector2(0, 1)), 0, 1e-3f);
  EXPECT_NEAR(cam->GetAngleWithCurrent(Vector2(1, 0)), 90, 1e-3f);

  // The quest-blur camera draws only its layer over the main camera, off until asked for.
  engine::Camera* blur = CameraManager::Shared.value().QuestBlurCamera.get();
  ASSERT_NE(blur, nullptr);
  EXPECT_FALSE(blur->enabled());
  EXPECT_EQ(blur->cullingMask, ConstDefine::LayerMask::QuestBlur);
  EXPECT_FLOAT_EQ(blur->depth, engine::Camera::main()->depth + 1);
  cam->SetQuestBlur(true);
  EXPECT_TRUE(blur->enabled());
}

}  // namespace
