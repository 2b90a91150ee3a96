// The controller base on real scene roles: clip names on two-seat mounts, play requests, the
// lock-on skill's facing and lock, and the death clip.
#include <gtest/gtest.h>

#include "ControllerWorld.h"
#include "engine/core/Time.h"
#include "roles/CMultiplayerHorse.h"

using namespace animtest;
using engine::Vector3;

namespace {

class AnimationControllerBaseTest : public ControllerWorld {};

// The clip name is asked for first without a mount and then on three mounts. Only the one that is
// both changing and seated gets the "_m" ending.
TEST_F(AnimationControllerBaseTest, ClipNamesTakeTheTwoRiderVariantOnlyOnATwoSeatMount) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  EXPECT_EQ(ac->GetAnimationName(AnimationNameEnum::HorseStand), "ridestand");  // no mount component
  RoleObject* passenger = RoleObject::CreatePlayer("player.txt", 0, nullptr, false);
  struct Case {
    bool changing;
    bool seated;
    const char* name;
  };
  for (const Case& c : {Case{false, true, "ridestand"}, Case{true, false, "ridestand"}, Case{true, true, "ridestand_m"}}) {
    // Drops the mount data of the case before, so that each case starts from its own
    // InitMultiPlayerRideMaster call.
    ro->ClearMultiplayerHorseData();
    ro->InitMultiPlayerRideMaster(c.changing);
    auto* own = dynamic_cast<CMultiplayerHorse*>(ro->MultiplayerHorse());
    ASSERT_NE(own, nullptr);
    if (c.seated) own->AddSeater(passenger);
    // The two flags are added to the message so that a failure shows which case it came from.
    EXPECT_EQ(ac->GetAnimationName(AnimationNameEnum::HorseStand), c.name) << c.changing << c.seated;
    if (c.seated && c.changing) {
      EXPECT_EQ(ac->GetAnimationName(AnimationNameEnum::MultiplayerSingleToDouble), "changedouble_m");
    }
    engine::Object::DestroyImmediate(own);
  }
  // The table has an entry at index Max itself, so it holds at least Max + 1 names.
  EXPECT_EQ(AnimationControllerBase::AnimationNames[static_cast<int>(AnimationNameEnum::Max)], "changesingle");
}

TEST_F(AnimationControllerBaseTest, APlayRequestIsStoredAndChangesBackToNormalOnlyOutOfBattle) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  ro->InBattle = true;
  ac->PlayAnim("attack", 1.5f, true, false, false, true, true, false, true);
  EXPECT_EQ(ac->CurAnimName, "attack");
  EXPECT_EQ(ac->CurSpeed, 1.5f);
  EXPECT_TRUE(ac->CurLoop && ac->CurInterrupt && ac->CurStopEnd);
  EXPECT_FALSE(ac->CurMix || ac->CurMovePlay || ac->CurCrossFade);
  EXPECT_FALSE(ac->CurChangeNormal);  // in battle: unchanged

  ro->InBattle = false;
  // The flags are the reverse of the first call's except for the change-back, which both calls ask
  // for. Only InBattle decides that it is taken up here and not before.
  ac->PlayAnim("attack", 1, false, true, true, false, true, true, false);
  EXPECT_TRUE(ac->CurChangeNormal);
  ac->PlayAnim("attack", false);  // a false change-back never clears it
  EXPECT_TRUE(ac->CurChangeNormal);
  EXPECT_TRUE(ac->CurMix && ac->CurMovePlay && ac->CurCrossFade);
}

TEST_F(AnimationControllerBaseTest, TheLockOnSkillFacesTheTargetAndLocksForTwoSeconds) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  // The target stands on the x axis, so the expected facing is LookRotation(1, 0, 0), a turn of 90
  // degrees from the z axis.
  RoleObject* target = Monster(Vector3(5, 0, 0));
  ac->UseLockSkill(ro);  // the role itself: ignored
  EXPECT_FALSE(ac->LockTarget());
  ac->UseLockSkill(target);
  const engine::Quaternion facing = engine::Quaternion::LookRotation(Vector3(1, 0, 0));
  // No step runs after UseLockSkill, so both the wanted and the actual rotation must have been set
  // inside the call.
  EXPECT_LT(engine::Quaternion::Angle(ro->TargetRotation(), facing), 0.01f);
  EXPECT_LT(engine::Quaternion::Angle(ro->transform()->rotation(), facing), 0.01f);
  EXPECT_TRUE(ac->IsMoveLock());

  const double used = engine.time.time;
  // The clock is moved by hand and no frame runs, so IsMoveLock has to compare the time itself;
  // 1.99 and 2.01 lie on either side of the limit.
  engine.time.time = used + 1.99;
  EXPECT_TRUE(ac->IsMoveLock());
  engine.time.time = used + 2.01;
  EXPECT_FALSE(ac->IsMoveLock());

  // The first lock has run out by now, so a new one is needed for the early endings that follow.
  ac->UseLockSkill(target);
  EXPECT_TRUE(ac->IsMoveLock());
  AnimationControllerBase::UnLockAoeSkill() = 1;  // a knock-back skill runs
  EXPECT_FALSE(ac->IsMoveLock());
  // The counter is static and not part of this controller, so it is put back or it would decide
  // the checks below.
  AnimationControllerBase::UnLockAoeSkill() = 0;
  target->Dead = true;
  EXPECT_FALSE(ac->IsMoveLock());  // at once when the target dies
  // Alive again, so that the next check can only fail the lock because the object is gone.
  target->Dead = false;
  engine::Object::DestroyImmediate(target->gameObject());
  EXPECT_FALSE(ac->IsMoveLock());  // or is gone
  EXPECT_FALSE(ac->LockTarget());
}

TEST_F(AnimationControllerBaseTest, TheLockOnSkillKeepsTheFacingWhenTheTargetIsOnTheSpotOrTheRoleMayNotTurn) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  const engine::Quaternion before = ro->transform()->rotation();
  ac->UseLockSkill(Monster(Vector3(0, 3, 0)));  // straight above: no ground direction
  EXPECT_EQ(ro->transform()->rotation(), before);
  // The flag is set after loading and still counts, since the role shares this description.
  description->NoRotation = true;
  ac->UseLockSkill(Monster(Vector3(5, 0, 0)));
  EXPECT_EQ(ro->transform()->rotation(), before);
  // Being unable to turn does not prevent the lock itself.
  EXPECT_TRUE(ac->IsMoveLock());
}

TEST_F(AnimationControllerBaseTest, ARoleLoadedDeadShowsTheLastPoseOfItsDeathAndStaysStill) {
  RoleObject* ro = RoleObject::CreatePlayer("player.txt", 0, nullptr, true);
  AnimationController* ac = Controller(ro);
  // Type 2 is dead and 1 alive. It is set before the model has loaded, so the death clip has to
  // wait for the end of loading.
  ro->SetAliveType(2);
  EXPECT_TRUE(ac->enabled());  // no clip to play yet
  Step(2);
  ASSERT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
  EXPECT_TRUE(ro->IsPlaying("die"));
  // The clip is placed 0.01 s before its end, not played from the start as for a role that dies in
  // view.
  EXPECT_NEAR(Clip(ro, "die")->time, ro->GetAnimLength("die") - 0.01f, 1e-5);
  EXPECT_EQ(Clip(ro, "die")->wrapMode, engine::WrapMode::ClampForever);
  EXPECT_FALSE(ac->enabled());
  // A forced refresh of the show type must not wake the controller of a dead role.
  ro->ForceUpdateShowType();
  Step(3);
  EXPECT_FALSE(ac->enabled());
  EXPECT_TRUE(ro->IsPlaying("die"));

  // Alive again: the controller runs and the role stands.
  ro->SetAliveType(1);
  EXPECT_TRUE(ac->enabled());
  EXPECT_EQ(Row(ro), 1);
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
  EXPECT_FALSE(ro->IsPlaying("die"));
}

TEST_F(AnimationControllerBaseTest, DyingInViewFadesTheDeathClipInAndDisablesTheController) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  ro->SetAliveType(2);
  EXPECT_TRUE(ro->IsPlaying("die"));
  // No step has run since the death, so a clip begun at its start still reads 0.
  EXPECT_EQ(Clip(ro, "die")->time, 0.0f);
  EXPECT_FALSE(ac->enabled());
}

}  // namespace
