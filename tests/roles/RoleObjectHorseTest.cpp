/*
 * Drives a role and its mount through real frames and checks where the rider ends up, which mount
 * object it holds and which clip the mount plays. The fixture builds a terrain mesh and an
 * in-memory mount description; a test then makes a rider, calls `CreateHorse` and `RideHorse`, and
 * steps frames until the mount has loaded. The x a rider is placed at picks the ground under it:
 * -70 is flat, 20 lies on a side slope and 80 on a slope along z. Later tests work on the land-fly
 * states, which decide whether such a mount runs on the ground, takes off, flies or lands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "RoleTestWorld.h"
#include "animation/AnimationControllerBase.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "roles/CMultiplayerHorse.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Quaternion;
using engine::Vector3;
using namespace roletest;

namespace {

// Ground in three strips along x, each a plane over z in [-100, 100]: flat at 0 for x < -40,
// rising along x (y = 0.5 (x - 20)) for x in [0, 40], rising along z (y = 0.5 z) for x in [60, 100].
float GroundHeight(float x, float z) {
  // The function also answers between the strips, but `Terrain` builds no mesh for x in (-40, 0)
  // or (40, 60), so roles must be placed inside a strip. On the second strip the height runs from
  // -10 at x = 0 through 0 at x = 20 to 10 at x = 40.
  if (x <= -40) return 0;
  if (x <= 40) return 0.5f * (x - 20);
  return 0.5f * z;
}

void Terrain() {
  std::vector<Vector3> v;
  std::vector<int> t;
  for (auto [x0, x1] : {std::pair{-100.0f, -40.0f}, std::pair{0.0f, 40.0f}, std::pair{60.0f, 100.0f}}) {
    // Index of this strip's first corner: the strips share one vertex list, so their triangles
    // must be offset by what is already in it (0, 4, 8).
    const int b = static_cast<int>(v.size());
    for (auto [x, z] : {std::pair{x0, -100.0f}, std::pair{x1, -100.0f}, std::pair{x1, 100.0f}, std::pair{x0, 100.0f}})
      v.push_back(Vector3(x, GroundHeight(x, z), z));
    // Two triangles per strip, wound so that the cross product of their edges points up. Reversing
    // the order would turn the ground's faces downwards.
    t.insert(t.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
  }
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices(v);
  mesh->set_triangles(t);
  engine::GameObject* go = engine::GameObject::Create("ground");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// The role world on the three-strip ground, with the mount description "horse.txt": a skeleton
// whose "ride" bone stands 1.5 above its root, and the clips "normalstand", "normalrun",
// "flyjump" (0.6 s), "flyidle" and "flydown".
class RoleObjectHorseTest : public RoleWorld {
 protected:
  // The base runs first because the lines below fill in its scene, resources and configuration.
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;  // no visibility tick: the roles stay shown as the tests set them
    Terrain();
    engine::GameObject* bone = engine::GameObject::Create("horse_bone");
    engine::GameObject* bip = engine::GameObject::Create("Bip001");
    bip->transform()->SetParent(bone->transform(), false);
    engine::GameObject* ride = engine::GameObject::Create("ride");
    ride->transform()->SetParent(bone->transform(), false);
    ride->transform()->set_localPosition(Vector3(0, 1.5f, 0));
    res.assets["horse_bone.prefab"] = bone;
    // The only clip with a length that matters: 0.6 s is 30 frames of 0.02 s, which the take-off
    // test counts.
    res.assets["jump.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 0, 0}, true, 31, 0.6f), "jump.clip");
    res.assets["loop.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 0, 0}), "loop.clip");
    // Clip names and clip files are two lists matched by position: "flyjump" is third and so is
    // "jump.clip". A new name needs a file at the same place.
    config.roles["horse.txt"] = Description(Columns({"horse", "horse_bone.prefab", "root",
                                                     "normalstand|normalrun|flyjump|flyidle|flydown",
                                                     "loop.clip|loop.clip|jump.clip|loop.clip|loop.clip", "body.txt"}));
    config.roles["horse.txt"]->BodyRadius = Vector3(2, 2, 3);
  }
  // Makes a loaded player standing at `at`. It is placed before loading, and `ShowRole` is set by
  // hand because no visibility tick runs here to do it.
  RoleObject* Rider(Vector3 at, bool mainPlayer = false) {
    RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, mainPlayer);
    ro->transform()->set_position(at);
    LoadNow(ro);
    ro->ShowRole = true;
    return ro;
  }
  // Mounts the rider on "horse.txt" and runs the frames that load it.
  void Mount(RoleObject* ro, bool fly = false) {
    ro->CreateHorse("horse.txt", 1, 0, Vector3(0, 0, 0), "", false);
    ro->RideHorse(true, fly);
    Step(2);
    // A failed ASSERT returns only from this helper, which must therefore stay void; the calling
    // test carries on.
    ASSERT_TRUE(ro->Horse && ro->Horse->IsLoading == BaseObject::LoadingType::Finish);
  }
  // World height, which on the flat strip is also the height above the ground, since that strip
  // lies at 0.
  float Height(RoleObject* ro) { return ro->transform()->position().y; }

};

// For a role heading along +z, the x part of this vector shows a sideways roll.
Vector3 UpOf(Quaternion q) { return q * Vector3(0, 1, 0); }
// The y part of this vector shows the nose going up or down, the z part how far the role still
// faces +z.
Vector3 ForwardOf(Quaternion q) { return q * Vector3(0, 0, 1); }

}  // namespace

TEST_F(RoleObjectHorseTest, TheMountLoadsUnderTheRiderSeatsItOnTheRideBoneAndGoesOnDismount) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0));
  // Scaled before the mount exists, so the mount has to pick the rider's factor up as it is made:
  // 1.5 times 2 gives the 3 expected below. The timed scale test covers the other order.
  ro->SetRoleScale(2);
  engine::GameObject* go = ro->CreateHorse("horse.txt", 1.5f, 0, Vector3(0, 0.25f, 0), "ridecustom", false);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), ro->gameObject()->name() + "_horse");
  EXPECT_EQ(go->transform()->parent(), ro->transform());
  EXPECT_FALSE(go->activeSelf());  // inactive until it has loaded and the rider rides
  ro->RideHorse(true, false);
  Step(2);
  ASSERT_EQ(ro->Horse->IsLoading, BaseObject::LoadingType::Finish);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_FLOAT_EQ(ro->Horse->roleScale, 3);  // the mount's scale times the rider's
  EXPECT_TRUE(ro->Horse->IsPlaying("normalstand"));
  ASSERT_NE(ro->AnimController(), nullptr);
  EXPECT_TRUE(ro->AnimController()->isRideHorse);
  // Places the rider on the seat by hand, so the position can be read straight away without
  // another frame moving anything.
  ro->UpdateHorse(false);
  engine::Transform* ride = ro->Horse->FindBone("ride");
  ASSERT_NE(ride, nullptr);
  // The offset runs along the bone's own up direction and counts in world units: it stays 0.25
  // although the mount's scale is 3.
  const Vector3 seat = ride->position() + ride->up() * 0.25f;
  EXPECT_LT((ro->BoneRootTransform->position() - seat).magnitude(), 1e-4f);

  // Another role's mount is destroyed when it gets off; the rider stands on the ground again.
  ro->RideHorse(false, false, true);
  EXPECT_FALSE(ro->IsRideHorse);
  EXPECT_EQ(ro->Horse.get(), nullptr);
  // Seating moves the rider's bone root, so getting off has to put it back to zero under the role;
  // otherwise the body would stay hanging at seat height.
  EXPECT_EQ(ro->BoneRootTransform->localPosition(), Vector3(0, 0, 0));
}

TEST_F(RoleObjectHorseTest, RidingAgainChangesNothingAndTheMainPlayerKeepsItsMountForTheSameRide) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0), true);
  ro->RideHorse(true, false);
  // Serves as a marker. The next call passes false for flying, so the flag stays true only if
  // riding again leaves the state alone.
  ro->isHorseFly = true;  // as another caller may have left it
  ro->RideHorse(true, false);
  EXPECT_TRUE(ro->isHorseFly);

  engine::GameObject* first = ro->CreateHorse("horse.txt", 1, 2, Vector3(0, 1, 0), "a", false);
  // Equal arguments give the main player the same object back, without a reload.
  EXPECT_EQ(ro->CreateHorse("horse.txt", 1, 2, Vector3(0, 1, 0), "a", false), first);
  // Each case keeps the changes of the ones before it and alters exactly one more argument, so a
  // new mount can only be due to that argument. The order of the rows therefore matters.
  struct Case {
    const char* what;
    std::function<engine::GameObject*(RoleObject*)> create;
  } cases[] = {
      {"scale", [](RoleObject* r) { return r->CreateHorse("horse.txt", 1.1f, 2, Vector3(0, 1, 0), "a", false); }},
      {"height", [](RoleObject* r) { return r->CreateHorse("horse.txt", 1.1f, 3, Vector3(0, 1, 0), "a", false); }},
      {"offset", [](RoleObject* r) { return r->CreateHorse("horse.txt", 1.1f, 3, Vector3(0, 2, 0), "a", false); }},
      {"groundfly", [](RoleObject* r) { return r->CreateHorse("horse.txt", 1.1f, 3, Vector3(0, 2, 0), "a", true); }},
  };
  // A freed mount's address may be handed out again: compare weak references, which tell
  // a new object from an old one at the same address.
  engine::Ref<engine::GameObject> last(first);
  // `last` moves along with each case, so every mount is compared with its direct predecessor and
  // not with the first one.
  for (const Case& c : cases) {
    const engine::Ref<engine::GameObject> next(c.create(ro));
    EXPECT_FALSE(next == last) << c.what;
    EXPECT_TRUE(next) << c.what;
    last = next;
  }
  // A ground-flying mount hangs 3 above the rider's root.
  EXPECT_EQ(last->transform()->localPosition(), Vector3(0, 3, 0));
  // The main player's controller flies at the mount's height.
  ASSERT_NE(PartOf(ro->MainPlayerController.get()), nullptr);
  // The height has been 3 since the second case, and the last call the controller got carries it.
  EXPECT_EQ(PartOf(ro->MainPlayerController.get())->Calls.back(), "FlyHeight(3)");

  // Keeping the mount is for the main player only: another role asking twice with equal arguments
  // gets two different objects.
  RoleObject* other = Rider(Vector3(-60, 0, 0));
  const engine::Ref<engine::GameObject> a(other->CreateHorse("horse.txt", 1, 0, Vector3(0, 0, 0), "", false));
  const engine::Ref<engine::GameObject> b(other->CreateHorse("horse.txt", 1, 0, Vector3(0, 0, 0), "", false));
  EXPECT_FALSE(a == b);
}

TEST_F(RoleObjectHorseTest, TheMainPlayerGettingOffKeepsTheMountInactiveAndTellsTheCamera) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0), true);
  Mount(ro);
  engine::GameObject* horse = ro->Horse->gameObject();
  // `Mount` has caused exactly one notice so far, for getting on.
  ASSERT_EQ(presentation.rides, std::vector<bool>{true});
  ro->RideHorse(false, false, true);
  EXPECT_EQ(presentation.rides, (std::vector<bool>{true, false}));
  // Unlike another role's mount, which is gone after the same call, this one stays attached and is
  // only switched off.
  EXPECT_EQ(ro->Horse->gameObject(), horse);
  EXPECT_FALSE(horse->activeSelf());
  // Asking for the same mount finds the kept object and switches it on again, with no second load.
  EXPECT_EQ(ro->CreateHorse("horse.txt", 1, 0, Vector3(0, 0, 0), "", false), horse);
  EXPECT_TRUE(horse->activeSelf());
}

// Each row gives the rider's starting height and the height wanted right after getting on. An
// ordinary mount drops to the ground from any height tried here. A flying mount is lifted to the
// limit if it is below it (2 becomes 3) and left alone above it (5 stays 5). A land-fly mount
// follows its state: on the ground it drops, in the sky it keeps its height.
TEST_F(RoleObjectHorseTest, GettingOnSnapsTheRiderByMountKindAndHeight) {
  struct Case {
    const char* what;
    float above;
    bool fly;
    RoleObject::ELandHorseFlyState landFly;
    float want;  // height above the ground afterwards
  } cases[] = {
      {"ordinary mount, high up", 10, false, RoleObject::ELandHorseFlyState::TypeNone, 0},
      {"flying mount within the limit", 2, true, RoleObject::ELandHorseFlyState::TypeNone, 3},
      {"flying mount beyond the limit", 5, true, RoleObject::ELandHorseFlyState::TypeNone, 5},
      {"land-fly mount on the ground state", 2, false, RoleObject::ELandHorseFlyState::TypeGroundMove, 0},
      {"land-fly mount in the sky, 5 up", 5, false, RoleObject::ELandHorseFlyState::TypeSkyMove, 5},
  };
  for (const Case& c : cases) {
    RoleObject* ro = Rider(Vector3(-70, c.above, 0));
    config.roles["horse.txt"]->BodyRadius = Vector3(2, 2, 3);  // body height 2: the limit is 3
    ro->m_eHorseLandFly = c.landFly;
    ro->CreateHorse("horse.txt", 1, 0, Vector3(0, 0, 0), "", false);
    // The mount loads before the rider gets on, the reverse of the order in `Mount`, so the height
    // is read right after `RideHorse` with no frame in between.
    Step(2);
    ro->RideHorse(true, c.fly);
    EXPECT_NEAR(Height(ro), c.want, 1e-3f) << c.what;
  }
}

// Runs one role over the strips with different bodies, where x of the body is its width and z its
// length. A body of 1 by 4 does not roll on a side slope while one of 2 by 2 does, and both pitch
// when heading uphill. If the ground found lies 1 below the root, the role stays level.
TEST_F(RoleObjectHorseTest, TheGroundTiltLeansByBodyShapeAndSkipsAFarGroundEstimate) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0));
  ro->RoleTab->IsTank = true;
  struct Case {
    const char* what;
    float x, z, above;
    Vector3 body;
    bool rolls, pitches;
  } cases[] = {
      {"flat ground", -70, 0, 0, Vector3(2, 2, 2), false, false},
      {"long tank on a side slope", 20, 0, 0, Vector3(1, 1, 4), false, false},
      {"square body on a side slope", 20, 0, 0, Vector3(2, 1, 2), true, false},
      {"long tank up a slope", 80, 0, 0, Vector3(1, 1, 4), false, true},
      {"square body up a slope", 80, 0, 0, Vector3(2, 1, 2), false, true},
      {"ground estimate 1 below the root", 80, 0, 1, Vector3(2, 1, 2), false, false},
  };
  for (const Case& c : cases) {
    ro->RoleTab->BodyRadius = c.body;
    // Stands the role on the strip's own height, plus the gap the case asks for.
    ro->transform()->set_position(Vector3(c.x, GroundHeight(c.x, c.z) + c.above, c.z));
    ro->MoveDir = Vector3(0, 0, 1);
    // The old target faces +x while the move goes along +z, so the last check also proves that the
    // heading comes from `MoveDir` and not from the previous rotation.
    ro->set_TargetRotation(Quaternion::Euler(0, 90, 0));
    ro->UpdateHorse(true);
    const Quaternion q = ro->TargetRotation();
    // Both slopes rise 0.5 per unit, about 26.6 degrees. A role lying flat on one has 0.447 in the
    // tilted part and 0.894 left along its heading, so 0.1 and 0.8 separate the outcomes with room
    // to spare.
    EXPECT_EQ(std::fabs(UpOf(q).x) > 0.1f, c.rolls) << c.what;
    EXPECT_EQ(ForwardOf(q).y > 0.1f, c.pitches) << c.what;
    EXPECT_GT(ForwardOf(q).z, 0.8f) << c.what;  // still facing the move
  }
}

// The bound is strict: 0.9 above the ground lands, 1.0 does not. A path finder in its flying state
// prevents the landing even at height 0.
TEST_F(RoleObjectHorseTest, LandFlyLandingNeedsTheGroundWithinOneAndAPathFinderThatDoesNotFly) {
  using Finder = MainPlayerFindPathController::FindPathType;
  struct Case {
    float above;
    Finder finder;
    bool lands;
  } cases[] = {
      {0.9f, Finder::None, true},
      {1.0f, Finder::None, false},
      {0.0f, Finder::FlyFindPath, false},
  };
  for (const Case& c : cases) {
    RoleObject* ro = Rider(Vector3(-70, c.above, 0), true);
    Mount(ro);
    // The controller is a shared instance and keeps its state between cases, so each case sets its
    // own.
    MainPlayerFindPathController::Instance->set_state(c.finder);
    // Getting on an ordinary mount has just snapped the rider to the ground, so the height of the
    // case must be set again.
    ro->transform()->set_position(Vector3(-70, c.above, 0));
    ro->SetLandHorseState(RoleObject::ELandHorseFlyState::TypeSkyMove);
    EXPECT_EQ(ro->SetLandHorseGroundState(), c.lands) << c.above << " " << static_cast<int32_t>(c.finder);
    EXPECT_EQ(ro->IsLandHorseFlyState(), !c.lands);
    EXPECT_EQ(ro->LandHorseFlyDown(), c.lands);
    // The landing clip is looked for only where a landing took place.
    if (c.lands) {
      EXPECT_TRUE(ro->Horse->IsPlaying("flydown"));
    }
  }
}

TEST_F(RoleObjectHorseTest, ALedgeFallBecomesFlightOnlyAfterAQuarterSecond) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0));
  struct Case {
    float fallen;
    bool flies;
  } cases[] = {{0.2f, false}, {0.3f, true}};
  for (const Case& c : cases) {
    // The case that flies leaves the sky state behind, so every round starts from the ground state
    // again.
    ro->SetLandHorseState(RoleObject::ELandHorseFlyState::TypeGroundMove);
    ro->IsDrop = true;
    // Back-dates the start of the fall instead of running frames: 0.2 s lies below the quarter
    // second and 0.3 s above it.
    ro->set_DropStartTime(engine::Time::time() - c.fallen);
    EXPECT_EQ(ro->SetLandHorseFlyState(), c.flies) << c.fallen;
    // Turning into flight ends the drop; a refused change leaves the role falling.
    EXPECT_EQ(ro->IsDrop, !c.flies);
  }
  ro->SetLandHorseUpFlyState(true);
  EXPECT_TRUE(ro->GetLandHorseUpState());
  ro->ClearLandHorseData();
  ro->SetLandHorseUpFlyState(true);
  EXPECT_FALSE(ro->GetLandHorseUpState());  // no land-fly mount
}

// Counts frames of 0.02 s. The first take-off would end at frame 30; the second one, started at
// frame 20, moves the end to frame 50.
TEST_F(RoleObjectHorseTest, ASecondTakeOffRestartsTheDelayAndAnotherPlayersTakeOffSkipsTheJump) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0), true);
  Mount(ro);
  ro->SetLandHorseState(RoleObject::ELandHorseFlyState::TypeGroundMove);
  ro->OnLandHorseJump();
  EXPECT_TRUE(ro->LandHorseFlyJump() && ro->IsMove && ro->IsLandHorseFlyState());
  EXPECT_TRUE(ro->Horse->IsPlaying("flyjump"));
  Step(20);  // 0.4 s of the 0.6 s clip
  ro->OnLandHorseJump();
  // Frame 40 in all: had the second jump not restarted the delay, the take-off would be over by
  // now.
  Step(20);  // past the first take-off's end, not the second's
  EXPECT_TRUE(ro->LandHorseFlyJump());
  // Frame 55, past the end at 50, so the mount has gone over to its idle flight.
  Step(15);
  EXPECT_FALSE(ro->LandHorseFlyJump());
  EXPECT_TRUE(ro->Horse->IsPlaying("flyidle"));
  EXPECT_FALSE(ro->Horse->IsPlaying("flyjump"));

  RoleObject* other = Rider(Vector3(-60, 0, 0));
  Mount(other);
  other->SetLandHorseState(RoleObject::ELandHorseFlyState::TypeGroundMove);
  // The synchronised state goes straight to idle flight, with no take-off phase to wait for.
  other->SynLandFlyHorseState();
  EXPECT_TRUE(other->IsLandHorseFlyState());
  EXPECT_TRUE(other->Horse->IsPlaying("flyidle"));
  EXPECT_FALSE(other->LandHorseFlyJump());
  other->SynLandHorseGroundState();
  EXPECT_EQ(other->GetLandHorseState(), RoleObject::ELandHorseFlyState::TypeGroundMove);
}

TEST_F(RoleObjectHorseTest, TheMainPlayersFootEffectFollowsTheMountAndTheSkyState) {
  // Must be set before `Mount`, because the effect is set up when the mount finishes loading.
  config.roles["horse.txt"]->bOpenFootCloudEffect = true;
  RoleObject* ro = Rider(Vector3(-70, 0, 0), true);
  // Already in the sky when the mount arrives, so the effect is expected to be shown from the
  // start.
  ro->SetLandHorseState(RoleObject::ELandHorseFlyState::TypeSkyMove);
  Mount(ro);  // the finished mount sets the effect up
  PendingRolePart* effect = nullptr;
  for (PendingRolePart* part : ro->gameObject()->GetComponents<PendingRolePart>())
    if (part->Kind == "CFootLandHorseEffect") effect = part;
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(ro->OnFootLandHorseStep.Count(), 1u);
  EXPECT_EQ(effect->Count("SetShowFootEffectState(true)"), 1);
  // Goes through the role's event, so the count also proves that the effect is subscribed to it.
  ro->SetLandHorseEffectState(true);
  EXPECT_EQ(effect->Count("OnAddStep(true)"), 1);
  ro->RideHorse(false, false, true);  // getting off clears the land-fly data and the effect
  EXPECT_EQ(ro->OnFootLandHorseStep.Count(), 0u);
  EXPECT_EQ(ro->OnFootLandHorseEffectState.Count(), 0u);
  EXPECT_EQ(ro->GetLandHorseState(), RoleObject::ELandHorseFlyState::TypeNone);
}

TEST_F(RoleObjectHorseTest, AMultiSeatMasterGetsOneComponentThatPassengersBoardThrough) {
  RoleObject* master = Rider(Vector3(-70, 0, 0));
  RoleObject* passenger = Rider(Vector3(-60, 0, 0));
  // A role with no multi-seat component counts as its own master, though not as riding a
  // multi-seat mount.
  EXPECT_TRUE(master->IsHorseMaster());
  EXPECT_FALSE(master->IsRideMultiplayerHorse());
  master->InitMultiPlayerRideMaster(true);
  auto* seat = dynamic_cast<CMultiplayerHorse*>(master->MultiplayerHorse());
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(seat->GetMultiplayerHorseMaster(), master);
  EXPECT_EQ(seat->CurretSeatName(), "");
  EXPECT_TRUE(seat->m_bSingleToDouble);
  EXPECT_TRUE(master->IsRideMultiplayerHorse() && master->IsHorseMaster());
  // The second call finds the component already there and keeps it. Its flag stays true although
  // false is passed.
  master->InitMultiPlayerRideMaster(false);
  EXPECT_EQ(master->MultiplayerHorse(), seat);
  EXPECT_TRUE(seat->m_bSingleToDouble);
  passenger->BeginDropHorse();
  EXPECT_TRUE(passenger->IsDrop && passenger->IsDropFromHorse);
  // This role never boarded a shared mount, so the position it answers with is that of its own
  // bone root.
  EXPECT_EQ(passenger->GetMultiplayerHorsePosition(), passenger->BoneRootTransform->position());
}

TEST_F(RoleObjectHorseTest, ATimedScaleChangeScalesTheMountByItsOwnFactorToo) {
  RoleObject* ro = Rider(Vector3(-70, 0, 0));
  ro->CreateHorse("horse.txt", 1.5f, 0, Vector3(0, 0, 0), "", false);
  ro->RideHorse(true, false);
  Step(2);
  ASSERT_TRUE(ro->Horse && ro->Horse->IsLoading == BaseObject::LoadingType::Finish);
  // The mount is already loaded, so the change has to reach it while it runs: the rider goes to 2
  // and the mount to 2 times its own 1.5.
  ro->SetRoleScale(2, 1);  // over one second
  Step(75);                // 1.5 s of 0.02 s frames
  EXPECT_FLOAT_EQ(ro->roleScale, 2);
  EXPECT_FLOAT_EQ(ro->Horse->roleScale, 3);
}
