/*
 * Drives an AnimationEx on a small skeleton through a real Player, one frame of 0.02 s at a time,
 * and reads the result from the bones. A pose clip holds one constant x, so a bone's local x tells
 * which state wrote it and how far a fade has come. States overlap by layer and by play order. A
 * covered state may keep its clock running without writing, and when the covering state stops, the
 * bones fade back to it over 0.1 s. The first frame after a Play does not advance time, which is
 * why several step counts are one higher than length divided by frame time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClipFixtures.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"

using engine::Quaternion;
using engine::Vector3;
using engine::WrapMode;
using namespace animtest;

namespace {

constexpr double kDt = 0.02;  // a fade of 0.1 s takes five frames

// The engine, player and skeleton are built anew for each test. What outlives a test is static:
// the log counts, reset in SetUp, and the bone mask, emptied in TearDown.
class AnimationExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests expect zero logged errors, so counts left by an earlier test must not carry over.
    engine::ResetLogCounts();
    skel = MakeSkeleton();
    anim = skel.root->AddComponent<AnimationEx>();
  }
  // BoneMask belongs to the class and not to an instance. Without this, the mask set by one test
  // would stay in force for the next.
  void TearDown() override { AnimationEx::InitBoneMask(""); }

  // The returned pointer is borrowed: the animation shares ownership of the state, so it must not
  // be used after RemoveClip unless a shared_ptr from Item is held. Wrap mode and layer are set
  // here, before any Play, because Play decides by them which states to cover or disable.
  AnimationStateEx* Add(const std::string& name, CompressedClipAsset data, WrapMode mode, int layer) {
    anim->AddClip(Ready(std::move(data), name), name);
    AnimationStateEx* s = (*anim)[name];
    s->wrapMode = mode;
    s->layer = layer;
    return s;
  }
  // crossFade is the blend flag stored with the clip's bones. With false, the bones jump to the
  // new pose even when CrossFade is called with a length.
  AnimationStateEx* AddPose(const std::string& name, float x, WrapMode mode, int layer, bool crossFade = true) {
    return Add(name, PoseClip(BodyBones(), {x, 0, 0}, crossFade), mode, layer);
  }
  float X(const std::string& bone) const { return skel.Bone(bone)->localPosition().x; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(kDt);
  }

  engine::Engine engine;
  // Must stay below engine: members are built in order of declaration, and the player is
  // constructed from a reference to it.
  engine::Player player{engine};
  Skeleton skel;
  AnimationEx* anim = nullptr;
};

TEST_F(AnimationExTest, BoneMapHoldsEveryTransformOnceByName) {
  EXPECT_EQ(anim->AllTrans.size(), 8u);  // the root and seven bones
  EXPECT_EQ(anim->AllTransName.front(), "role");
  // A later transform with a used name replaces the earlier one and keeps its place.
  engine::GameObject* second = engine::GameObject::Create("arm");
  // Hanging the second "arm" under the leg leaves two transforms with one name in the tree, which
  // the rebuilt map has to reduce to one.
  second->transform()->SetParent(skel.Bone("leg"), false);
  const int32_t before = anim->InitBoneId;
  anim->SaveBoneDic();
  // The id goes up by one with each rebuild, so a change in it shows that the map was built again.
  EXPECT_EQ(anim->InitBoneId, before + 1);
  EXPECT_EQ(anim->AllTrans.size(), 8u);
  EXPECT_EQ(anim->AllTransDic["arm"].get(), second->transform());

  AddPose("stand", 1, WrapMode::Loop, 1);
  anim->Play("stand");
  Step();
  EXPECT_FLOAT_EQ(second->transform()->localPosition().x, 1.0f);
  // Reached through the chest, because the name alone no longer tells the two arms apart. The
  // earlier arm has lost its place in the map and so keeps x = 0.
  EXPECT_FLOAT_EQ(skel.Bone("chest")->Find("arm")->localPosition().x, 0.0f);
}

TEST_F(AnimationExTest, PlayWritesThePoseAndLeavesBonesOutsideTheClip) {
  AddPose("stand", 1, WrapMode::Loop, 1);
  anim->Play("stand");
  EXPECT_TRUE(anim->IsPlaying("stand"));
  Step();
  for (const std::string& b : BodyBones()) EXPECT_FLOAT_EQ(X(b), 1.0f) << b;
  // The root is in the bone map but not in the clip, so it keeps its own position.
  EXPECT_FLOAT_EQ(skel.root->transform()->localPosition().x, 0.0f);
}

TEST_F(AnimationExTest, UnknownNamesAndMissingClipsDoNothing) {
  AddPose("stand", 1, WrapMode::Loop, 1);
  // Three ways an add is turned down: no clip, an empty name, and a name already in use. The count
  // of one below shows that none of them made a state.
  anim->AddClip(nullptr, "x");
  anim->AddClip(Ready(PoseClip(BodyBones(), {9, 0, 0})), "");
  anim->AddClip(Ready(PoseClip(BodyBones(), {9, 0, 0})), "stand");  // already present
  EXPECT_EQ(anim->AllStates.size(), 1u);
  anim->Play("");
  anim->Play("none");
  anim->CrossFade("none", 0.2f);
  anim->Stop("none");
  anim->RemoveClip("none");
  EXPECT_EQ(anim->Item(""), nullptr);
  EXPECT_FALSE(anim->IsPlaying("none"));
  Step();
  // "stand" exists but was never played, so a value other than 0 would mean that one of the calls
  // above had started something.
  EXPECT_FLOAT_EQ(X("hips"), 0.0f);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(AnimationExTest, PlayRestartsOnceStatesButNotPlayingLoops) {
  AnimationStateEx* loop = AddPose("stand", 1, WrapMode::Loop, 1);
  AnimationStateEx* once = AddPose("hit", 2, WrapMode::Once, 2);
  anim->Play("stand");
  const uint32_t id = loop->PlayId;
  // More than one frame is needed here, since time is still 0 after the first.
  Step(3);
  const float t = loop->time;
  EXPECT_GT(t, 0.0f);
  anim->Play("stand");
  // PlayId changes when a state really starts. Playing a loop that is already running leaves both
  // its id and its time alone, so repeated calls do not make the motion jump.
  EXPECT_EQ(loop->PlayId, id);
  EXPECT_FLOAT_EQ(loop->time, t);

  anim->Play("hit");
  const uint32_t hitId = once->PlayId;
  anim->Play("hit");
  // No frame passes between the two calls, so the restart is seen in the id and not in the time.
  EXPECT_GT(once->PlayId, hitId);
}

TEST_F(AnimationExTest, TheLastPlayedOfOneLayerWritesAndALoopDisablesTheOther) {
  AnimationStateEx* a = AddPose("a", 1, WrapMode::Loop, 1);
  AnimationStateEx* b = AddPose("b", 3, WrapMode::Loop, 1);
  anim->Play("a");
  anim->Play("b");
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 3.0f);
  // Two loops on one layer cannot run together: the later one disables the earlier, unlike a loop
  // on a higher layer, which leaves the lower one running.
  EXPECT_FALSE(a->Enable);
  EXPECT_FALSE(a->NeedUpdate);
  EXPECT_TRUE(b->Enable);
  EXPECT_EQ(anim->BoneControllState("hips"), "b");
}

TEST_F(AnimationExTest, ALoopingUpperStateKeepsTheStandRunningAndTheStandFadesBackIn) {
  AnimationStateEx* stand = AddPose("stand", 1, WrapMode::Loop, 1);
  AnimationStateEx* upper = AddPose("upper", 3, WrapMode::Loop, 3);
  anim->Play("stand");
  Step();
  anim->Play("upper");
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 3.0f);
  EXPECT_TRUE(stand->Enable);
  // Enable and NeedUpdate are separate. Enable keeps the state's clock running, while NeedUpdate
  // says that it writes bones. A covered stand has the first without the second, so it resumes at
  // the right time and not from its start.
  EXPECT_FALSE(stand->NeedUpdate);
  const float standTime = stand->time;
  Step(2);
  EXPECT_GT(stand->time, standTime);  // still running underneath

  anim->Stop("upper");
  EXPECT_FALSE(upper->Enable);
  EXPECT_TRUE(stand->NeedUpdate);
  // From the upper pose back to the stand over 0.1 s, a fifth of the way each frame.
  for (float expected : {2.6f, 2.2f, 1.8f, 1.4f, 1.0f}) {
    Step();
    // The gap from 3 to 1 is 2, and 0.02 s of 0.1 s is a fifth, so each frame moves the bone by
    // 0.4: 3 - 0.4 = 2.6, then 2.2, and so on to 1.
    EXPECT_NEAR(X("hips"), expected, 1e-3f);
  }
  // One frame past the end of the fade, to see that the pose holds and the weight has settled at
  // 1.
  Step();
  EXPECT_NEAR(X("hips"), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(stand->weight, 1.0f);
}

TEST_F(AnimationExTest, AOnceStateOverTheStandEndsAndTheStandFadesBackIn) {
  AnimationStateEx* stand = AddPose("stand", 1, WrapMode::Loop, 1);
  AnimationStateEx* attack = Add("attack", PoseClip(BodyBones(), {5, 0, 0}, true, 4, 0.1f), WrapMode::Once, 3);
  anim->Play("stand");
  Step();
  anim->Play("attack");
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 5.0f);
  EXPECT_TRUE(stand->Enable);
  // The limit of 20 keeps a state that never ends from hanging the run; the assertion after the
  // loop then reports it.
  int frames = 0;
  while (attack->Enable && frames++ < 20) Step();
  ASSERT_FALSE(attack->Enable);
  // Time stops at the clip's length and does not run past it, although the frames do not divide
  // 0.1 s evenly once rounding is counted.
  EXPECT_FLOAT_EQ(attack->time, 0.1f);
  // The bones already belong to the stand when the loop leaves, so no frame passes without an
  // owner. The next frame is a fifth of the way from 5 to 1, which is 4.2.
  EXPECT_EQ(anim->BoneControllState("leg"), "stand");
  Step();
  EXPECT_NEAR(X("hips"), 4.2f, 1e-3f);
  Step(4);
  EXPECT_NEAR(X("hips"), 1.0f, 1e-3f);
}

TEST_F(AnimationExTest, CrossFadeOnAStateThatWritesNothingFadesInOverPointOne) {
  AnimationStateEx* x = AddPose("x", 1, WrapMode::Loop, 1);
  AddPose("y", 3, WrapMode::Loop, 1);
  anim->Play("x");
  Step();
  anim->Play("y");
  Step();
  ASSERT_FALSE(x->NeedUpdate);
  // "x" has stopped writing, so the requested 0.3 s gives way to the fixed 0.1 s. Over 0.3 s the
  // first frame would have shown about 2.87 and not 2.6.
  anim->CrossFade("x", 0.3f);
  for (float expected : {2.6f, 2.2f, 1.8f, 1.4f, 1.0f}) {
    Step();
    EXPECT_NEAR(X("spine"), expected, 1e-3f);
  }
}

TEST_F(AnimationExTest, CrossFadeOnAWritingStateUsesTheGivenLength) {
  AddPose("x", 1, WrapMode::Loop, 1);
  AddPose("y", 4, WrapMode::Loop, 1);
  anim->Play("x");
  Step();
  anim->CrossFade("y", 0.3f);  // a new state is marked as writing
  // Five frames are 0.1 s of the 0.3 s, giving 1 + (4 - 1) / 3 = 2. The ten that follow complete
  // the fifteen frames of the fade.
  Step(5);
  EXPECT_NEAR(X("hips"), 2.0f, 1e-3f);  // a third of the way
  Step(10);
  EXPECT_NEAR(X("hips"), 4.0f, 1e-3f);
}

TEST_F(AnimationExTest, BonesWithoutTheBlendFlagSwitchAtOnce) {
  AddPose("x", 1, WrapMode::Loop, 1);
  AddPose("y", 3, WrapMode::Loop, 1, /*crossFade=*/false);
  anim->Play("x");
  Step();
  anim->CrossFade("y", 0.3f);
  // A single frame is enough to reach 3. With the blend flag set, the bone would have moved by a
  // fifteenth of the way.
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 3.0f);
}

TEST_F(AnimationExTest, AMixAtTheChestDrivesTheChestAndBelowOnly) {
  AddPose("run", 1, WrapMode::Loop, 1);
  AnimationStateEx* attack = AddPose("attack", 5, WrapMode::Loop, 3);
  // The mix takes in the named bone and what hangs below it: chest, neck, head and arm, the four
  // names counted further down. The other bones stay with "run".
  attack->AddMixingTransform("chest");
  anim->Play("run");
  anim->Play("attack");
  Step();
  for (const char* b : {"chest", "neck", "head", "arm"}) EXPECT_FLOAT_EQ(X(b), 5.0f) << b;
  for (const char* b : {"hips", "spine", "leg"}) EXPECT_FLOAT_EQ(X(b), 1.0f) << b;
  EXPECT_EQ(anim->BoneControllState("head"), "attack");
  EXPECT_EQ(anim->BoneControllState("spine"), "run");
  EXPECT_EQ(attack->MixTransNames().size(), 4u);

  // Ending the mix hands the bones back over 0.1 s.
  attack->RemoveMixingTransform();
  EXPECT_FALSE(attack->Enable);
  EXPECT_EQ(anim->BoneControllState("chest"), "run");
  Step();
  EXPECT_NEAR(X("chest"), 4.2f, 1e-3f);
  float w = 0;
  // The fade back is kept per bone. The chest has changed hands and is fading from 5 to 1, while
  // the hips were written by "run" throughout and have nothing to fade.
  EXPECT_TRUE(anim->BoneEndCrossFade("chest", w));
  EXPECT_FALSE(anim->BoneEndCrossFade("hips", w));
  Step(4);
  EXPECT_NEAR(X("chest"), 1.0f, 1e-3f);
  EXPECT_FLOAT_EQ(X("hips"), 1.0f);
  // The fifth frame brings the pose home; the end of the mix is checked one frame later, when its
  // fade has been cleared.
  Step();
  EXPECT_FALSE(anim->BoneEndCrossFade("chest", w));
  EXPECT_FALSE(attack->IsEndingMix());
}

TEST_F(AnimationExTest, AMixBelowALaterRunOnTheSameLayerWritesNothing) {
  AnimationStateEx* mix = AddPose("mix", 5, WrapMode::Loop, 1);
  mix->AddMixingTransform("chest");
  AddPose("run", 1, WrapMode::Loop, 1);
  anim->Play("mix");
  anim->Play("run");
  Step();
  // "run" has no mix, was played later and sits on the same layer, so it takes the chest branch
  // too. With no bone left to write, the mix loses NeedUpdate.
  EXPECT_FALSE(mix->NeedUpdate);
  EXPECT_FLOAT_EQ(X("chest"), 1.0f);
  EXPECT_FLOAT_EQ(X("head"), 1.0f);
}

TEST_F(AnimationExTest, AMixAtAnUnknownBoneIsIgnored) {
  AnimationStateEx* s = AddPose("mix", 5, WrapMode::Loop, 3);
  s->AddMixingTransform("tail");
  // The unknown name leaves no trace, so the state goes on covering the whole body and is not left
  // as a mix without bones.
  EXPECT_FALSE(s->IsMixBone);
  EXPECT_TRUE(s->MixBoneName.empty());
}

TEST_F(AnimationExTest, UpdateFrameTwoWritesOnEveryThirdFrameWhileTimeRunsOn) {
  // The constant pose supplies the bone list and 31 keys over one second; its position curve is
  // then swapped for a ramp, so that x shows which moment was sampled.
  CompressedClipAsset ramp = PoseClip({"hips"}, {0, 0, 0}, true, 31, 1.0f);
  ramp.PositionCurves[0] = RampX(31, 30.0f);  // x = 30 * time
  AnimationStateEx* s = Add("ramp", ramp, WrapMode::Loop, 1);
  anim->Play("ramp");
  Step();  // the first frame does not advance time
  ASSERT_FLOAT_EQ(X("hips"), 0.0f);
  anim->UpdateFrame = 2;
  float last = X("hips");
  for (int frame = 1; frame <= 9; ++frame) {
    Step();
    EXPECT_NEAR(s->time, 0.02f * frame, 1e-4f);
    // Two frames are skipped between writes, so bones change on frames 2, 5 and 8. Frame 2 writes
    // 30 * 0.04 = 1.2, which holds through 3 and 4 until frame 5 writes 30 * 0.1 = 3.
    const bool written = frame % 3 == 2;
    if (written) {
      EXPECT_NEAR(X("hips"), 30.0f * s->time, 1e-3f) << frame;
    } else {
      EXPECT_FLOAT_EQ(X("hips"), last) << frame;
    }
    last = X("hips");
  }
}

TEST_F(AnimationExTest, AOnceStateEndsOnTimeWhileItsRenderersAreNotVisible) {
  AnimationStateEx* stand = AddPose("stand", 1, WrapMode::Loop, 1);
  AnimationStateEx* attack = Add("attack", PoseClip(BodyBones(), {5, 0, 0}, true, 4, 0.1f), WrapMode::Once, 3);
  anim->cullingType = AnimationEx::CullingType::BasedOnRenderers;
  anim->Play("stand");
  Step();
  ASSERT_FLOAT_EQ(X("hips"), 1.0f);

  anim->IsRenderUpdate = false;
  anim->Play("attack");
  int frames = 0;
  while (attack->Enable && frames++ < 20) {
    Step();
    EXPECT_FLOAT_EQ(X("hips"), 1.0f);  // nothing written while hidden
  }
  EXPECT_FALSE(attack->Enable);
  // The condition stops at Enable before it counts, so frames equals the number of steps taken.
  EXPECT_LE(frames, 8);  // 0.1 s at 0.02 s a frame, plus the first frame
  // Ending the attack hands the bones back to the stand even though the attack never wrote them.
  EXPECT_TRUE(stand->NeedUpdate);
  EXPECT_EQ(anim->BoneControllState("hips"), "stand");
}

TEST_F(AnimationExTest, TheVisibilityQueryGatesBoneWritesOnlyWhenCullingByRenderers) {
  AddPose("stand", 1, WrapMode::Loop, 1);
  bool visible = false;
  // Captures the flag by reference, so changing it later changes the answer without setting the
  // query again.
  anim->renderersVisible = [&] { return visible; };
  anim->Play("stand");
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 1.0f);  // AlwaysAnimate ignores it

  // The bone stands at 1 from the step before. Moved to 0, it shows whether the next frame writes.
  skel.Bone("hips")->set_localPosition({0, 0, 0});
  anim->cullingType = AnimationEx::CullingType::BasedOnRenderers;
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 0.0f);
  visible = true;
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 1.0f);
}

TEST_F(AnimationExTest, MaskedBonesKeepTheirPoseWhileTheMaskIsActive) {
  // Line ends of either kind are accepted and blank lines do not count as names, hence two
  // entries.
  AnimationEx::InitBoneMask("arm\r\n\r\nhead\r\n");
  EXPECT_EQ(AnimationEx::BoneMask.size(), 2u);
  AddPose("stand", 1, WrapMode::Loop, 1);
  anim->Play("stand");
  anim->IsBoneMaskActive = true;
  Step();
  EXPECT_FLOAT_EQ(X("arm"), 0.0f);
  EXPECT_FLOAT_EQ(X("head"), 0.0f);
  EXPECT_FLOAT_EQ(X("neck"), 1.0f);

  anim->IsBoneMask = false;  // this player does not honour the mask
  Step();
  EXPECT_FLOAT_EQ(X("arm"), 1.0f);

  AnimationEx::InitBoneMask("leg\nspine");  // a new mask replaces the old one
  EXPECT_EQ(AnimationEx::BoneMask.size(), 2u);
  anim->IsBoneMask = true;
  // Both bones hold 1 from the last step, so they are moved to 0 to tell a fresh write from an old
  // pose.
  skel.Bone("leg")->set_localPosition({0, 0, 0});
  skel.Bone("arm")->set_localPosition({0, 0, 0});
  Step();
  EXPECT_FLOAT_EQ(X("leg"), 0.0f);
  EXPECT_FLOAT_EQ(X("arm"), 1.0f);
}

TEST_F(AnimationExTest, OnlyTheChannelsTheClipAnimatesAreWritten) {
  CompressedClipAsset data = PoseClip({"hips", "spine"}, {0, 0, 0}, true, 31, 1.0f);
  data.PositionCurves[0] = RampX(31, 30.0f);
  RotationCurve rot;  // identity, within the decoding's resolution
  rot.FrameIndex = {0};
  // The casts are required: these constants do not fit in int32_t, and a braced list refuses a
  // narrowing conversion.
  rot.Value = {static_cast<int32_t>(0x80008000u), static_cast<int32_t>(0xFFFF8000u)};
  data.RotationCurves = {rot};
  // The index lists run parallel to the clip's bones, and -1 means that the bone has no curve for
  // that channel. Here the hips have only a position, the spine only a rotation and a scale.
  data.RotationBoneIndex = {-1, 0};
  ScaleCurve scale;
  scale.FrameIndex = {0};
  scale.Value = {43690};  // 2
  data.ScaleCurves = {scale};
  data.ScaleBoneIndex = {-1, 0};
  data.PositionBoneIndex = {0, -1};
  Add("c", data, WrapMode::Loop, 1);

  // Values that the clip does not contain, so an untouched channel can be told from one written
  // with a default.
  const Quaternion turned = Quaternion::Euler(0, 45, 0);
  skel.Bone("hips")->set_localRotation(turned);
  skel.Bone("spine")->set_localRotation(turned);
  skel.Bone("spine")->set_localPosition({7, 0, 0});
  anim->Play("c");
  // Six frames are 0.1 s of clip time, since the first adds none; the ramp then stands at 3.
  Step(6);
  EXPECT_NEAR(X("hips"), 30.0f * 0.1f, 1e-3f);
  EXPECT_TRUE(skel.Bone("hips")->localRotation() == turned);
  EXPECT_TRUE(skel.Bone("spine")->localRotation() == Quaternion::identity());
  EXPECT_FLOAT_EQ(X("spine"), 7.0f);
  EXPECT_NEAR(skel.Bone("spine")->localScale().y, 2.0f, 1e-4f);
}

TEST_F(AnimationExTest, LoopsWrapAndAZeroLengthLoopKeepsTimeZero) {
  AnimationStateEx* loop = AddPose("loop", 1, WrapMode::Loop, 1);
  anim->Play("loop");
  Step(1 + 75);  // 1.5 s after the first frame
  // The clip lasts one second, so 1.5 s wraps to 0.5.
  EXPECT_NEAR(loop->time, 0.5f, 1e-3f);

  AnimationStateEx* still = Add("still", PoseClip(BodyBones(), {2, 0, 0}, true, 1, 0.0f), WrapMode::Loop, 2);
  anim->Play("still");
  Step(3);
  // Wrapping by a length of zero could give NaN, which would fail this equality as well.
  EXPECT_EQ(still->time, 0.0f);
  EXPECT_FLOAT_EQ(X("hips"), 2.0f);
}

TEST_F(AnimationExTest, RemovingTheWritingStateGivesTheBonesBack) {
  AnimationStateEx* stand = AddPose("stand", 1, WrapMode::Loop, 1);
  AddPose("upper", 3, WrapMode::Loop, 3);
  anim->Play("stand");
  anim->Play("upper");
  Step();
  anim->RemoveClip("upper");
  EXPECT_EQ(anim->Item("upper"), nullptr);
  EXPECT_EQ(anim->AllStates.size(), 1u);
  EXPECT_TRUE(stand->NeedUpdate);
  Step();
  // Removal uses the same 0.1 s fade as Stop: 3 - 2 / 5 = 2.6.
  EXPECT_NEAR(X("hips"), 2.6f, 1e-3f);
}

TEST_F(AnimationExTest, StopAllDisablesEveryStateAndBonesKeepTheirPose) {
  AddPose("stand", 1, WrapMode::Loop, 1);
  AddPose("upper", 3, WrapMode::Loop, 3);
  anim->Play("stand");
  anim->Play("upper");
  Step();
  anim->Stop();
  EXPECT_FALSE(anim->IsPlaying("stand"));
  EXPECT_FALSE(anim->IsPlaying("upper"));
  // A value no clip holds, so a write by either state would show.
  skel.Bone("hips")->set_localPosition({9, 0, 0});
  Step();
  EXPECT_FLOAT_EQ(X("hips"), 9.0f);
}

TEST_F(AnimationExTest, ABoneDestroyedAfterTheMapWasBuiltIsSkipped) {
  AddPose("stand", 1, WrapMode::Loop, 1);
  anim->Play("stand");
  // The bone map still has an entry for the arm. Writing must pass over it and go on with the
  // rest, without logging an error.
  engine::Object::DestroyImmediate(skel.Bone("arm")->gameObject());
  Step();
  EXPECT_FLOAT_EQ(X("head"), 1.0f);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(AnimationExTest, ADestroyedPlayerDropsItsStates) {
  AnimationStateEx* s = AddPose("stand", 1, WrapMode::Loop, 1);
  // This shared_ptr keeps the state alive after its player is destroyed; s alone would not.
  std::shared_ptr<AnimationStateEx> kept = anim->Item("stand");
  ASSERT_EQ(kept.get(), s);
  engine::Object::DestroyImmediate(anim);
  EXPECT_EQ(kept->Animation.get(), nullptr);
  kept->RemoveMixingTransform();  // its player is gone: nothing to stop
  // A further frame shows that the engine runs on without the destroyed component.
  Step();
}

}  // namespace
