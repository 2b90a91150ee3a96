// The model base's timed scale blends, its translation tweens, its idle spin and bob, and its
// layers, on a loaded scene role.
#include <gtest/gtest.h>

#include "RoleTestWorld.h"
#include "core/ConstDefine.h"
#include "engine/core/Time.h"
#include "roles/CTweenMoveRotation.h"
#include "toolkit/Tweens.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

using namespace roletest;
using L = BaseObject::LoadingType;
using engine::Vector3;

namespace {

// The blend tests set the game clock by hand, so each check names the exact instant it looks at
// and does not depend on how many frames ran.
class BaseObjectScaleTest : public RoleWorld {
 protected:
  // A finished role at game time `at`.
  RoleObject* Loaded(double at = 10) {
    RoleObject* ro = Monster(Vector3(0, 0, 5));
    ro->LoadSurface("hero.txt");
    // The load completes inside a frame, not inside LoadSurface, so the stage check below needs
    // this step.
    Step();
    EXPECT_EQ(ro->IsLoading, L::Finish);
    // Set after the finishing step, which itself moves the clock on; a blend started by the caller
    // then begins at exactly `at`.
    At(at);
    return ro;
  }
  void At(double t) { engine.time.time = t; }
  // The per-frame step of the model base at game time `t`.
  void StepAt(RoleObject* ro, double t) {
    At(t);
    // The qualified name bypasses virtual dispatch, so an override of Update in a derived role
    // takes no part in these checks.
    ro->BaseObject::Update();
  }
  static float BoneScale(RoleObject* ro) { return ro->BoneRootTransform->localScale().x; }
  static bool Logged(const std::string& part) {
    // Looks at all errors recorded since the last clear. A test that expects the same message
    // several times must clear the list before each attempt, or an old entry would satisfy it.
    for (const std::string& text : LogManager::ErrorData())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(BaseObjectScaleTest, ARoleScaleBlendIsLinearAndEndsExactlyOnItsTarget) {
  RoleObject* ro = Loaded(10);
  ro->SetRoleScaleBase(2, 1);
  StepAt(ro, 10.5);
  // Half of the one second has passed: 1 + (2 - 1) * 0.5 = 1.5.
  EXPECT_FLOAT_EQ(ro->roleScale, 1.5f);
  EXPECT_FLOAT_EQ(BoneScale(ro), 1.5f);
  StepAt(ro, 11);  // not yet later than the end: the blend still runs
  EXPECT_EQ(ro->roleScaleStartTime, 10.0f);
  // The end is 10 + 1 = 11 and only a later time completes the blend. The last step writes the
  // target itself, not an interpolated value, so the checks below can ask for exact equality. The
  // largest float as start time then marks that no blend runs.
  StepAt(ro, 11.02);
  EXPECT_EQ(ro->roleScale, 2.0f);
  EXPECT_EQ(ro->roleScaleStartTime, std::numeric_limits<float>::max());
  EXPECT_EQ(BoneScale(ro), 2.0f);
  // No blend runs: the scale stays, even when a caller changes the factor itself.
  ro->SetRoleScale(3);
  StepAt(ro, 12);
  EXPECT_EQ(BoneScale(ro), 2.0f);
}

TEST_F(BaseObjectScaleTest, BlendsWaitForTheFinishAndOneOfNoDurationEndsAtTheNextStep) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  At(1);
  // Starts at 1 and is due at 1.5, long before the model exists, so the request has to survive the
  // wait for the skeleton.
  ro->SetRoleScaleBase(3, 0.5);
  StepAt(ro, 4);  // not loaded: nothing happens
  EXPECT_EQ(ro->roleScale, 1.0f);
  ro->LoadSurface("hero.txt");
  StepAt(ro, 4.1);  // the finish step, then the overdue blend completes at once
  ASSERT_EQ(ro->IsLoading, L::Finish);
  EXPECT_EQ(ro->roleScale, 3.0f);

  ro->SetActionScaleBase(2, 0, true);
  // With no duration the end equals the start, 4.1, and a step at that same time is not past it.
  StepAt(ro, 4.1);  // no later than the start
  EXPECT_EQ(ro->actionScale, 1.0f);
  StepAt(ro, 4.12);
  EXPECT_EQ(ro->actionScale, 2.0f);
  // The role factor and the action factor multiply on the skeleton: 3 * 2 = 6.
  EXPECT_FLOAT_EQ(BoneScale(ro), 6.0f);
}

TEST_F(BaseObjectScaleTest, ActionScaleBeginAndEndWithOneFactorCancelAlsoWhenTheyOverlap) {
  struct Case {
    const char* what;
    double endAt;  // when the end call comes, the begin call being at 10
  };
  // The first blend runs from 10 to 10.2. At 10.5 it is over and the factor is 1.5; at 10.1 it is
  // halfway, at about 1.25.
  for (const Case& c : {Case{"after the first blend", 10.5}, Case{"while the first blend runs", 10.1}}) {
    SCOPED_TRACE(c.what);
    RoleObject* ro = Loaded(10);
    ro->SetActionScaleBase(1.5f, 0.2f, true);
    StepAt(ro, c.endAt);
    const float reached = ro->actionScale;
    // Ending divides the target, not the factor reached so far: 1.5 / 1.5 = 1 in both cases.
    // Dividing the halfway value would leave about 1.25 / 1.5 = 0.83, and the role would stay too
    // small.
    ro->SetActionScaleBase(1.5f, 0.2f, false);
    EXPECT_EQ(ro->actionScaleBegin, reached);  // the second blend starts from where the first was
    StepAt(ro, c.endAt + 0.1);
    // The second blend lasts 0.2, so 0.3 after its start it is complete, while the step before it
    // fell in its middle.
    StepAt(ro, c.endAt + 0.3);
    EXPECT_FLOAT_EQ(ro->actionScale, 1.0f);
    EXPECT_FLOAT_EQ(ro->actionScaleTarget, 1.0f);
    RoleObjectPool::Instance->DeleteRole(ro);
  }
}

TEST_F(BaseObjectScaleTest, AnActionFactorThatIsNotAboveZeroIsRefused) {
  RoleObject* ro = Loaded(10);
  ro->SetActionScaleBase(2, 0.2f, true);
  // Each comparison with NaN is false, so a check written as "factor <= 0" would let it through;
  // the refusal has to cover it too.
  for (float factor : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(factor);
    LogManager::ErrorData().clear();
    ro->SetActionScaleBase(factor, 0.2f, false);
    EXPECT_TRUE(Logged("is not above 0"));
    EXPECT_EQ(ro->actionScaleTarget, 2.0f);
  }
  // The refused calls did not disturb the blend begun at 10, which still reaches 2 after its 0.2
  // seconds.
  StepAt(ro, 11);
  EXPECT_EQ(ro->actionScale, 2.0f);
  // A division by zero or by NaN would show up here as an infinite or undefined bone scale.
  EXPECT_TRUE(std::isfinite(BoneScale(ro)));
}

TEST_F(BaseObjectScaleTest, TranslationClearsTheRunningTweenAndMovesBackOrAlongACurve) {
  ITweenLite tweens;
  UiPorts::SetTween(&tweens);
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->SetRoleTranslate(nullptr, Vector3(0, 0, 0), 0, true);  // before the finish: nothing
  EXPECT_TRUE(tweens.calls.empty());
  ro->LoadSurface("hero.txt");
  Step();
  engine::GameObject* skeleton = ro->BoneRootTransform->gameObject();
  ro->BoneRootTransform->set_localPosition(Vector3(1, 2, 3));

  // The flag true means moving back: no target is needed, and the path is a straight line in local
  // space from the present local position to the given offset.
  ro->SetRoleTranslate(nullptr, Vector3(0, 0, 0), 0, true);
  ASSERT_EQ(tweens.calls.size(), 2u);
  EXPECT_EQ(tweens.calls[0].kind, "Clear");
  EXPECT_EQ(tweens.calls[0].obj, skeleton);
  // Refers into the call list, so it holds only until the list is cleared further down.
  const ITweenLite::Call& back = tweens.calls[1];
  EXPECT_EQ(back.kind, "MoveTo");
  EXPECT_EQ(back.obj, skeleton);
  EXPECT_EQ(back.eType, ITweenLite::eLocalLine);
  EXPECT_EQ(back.duration, 0.0f);
  EXPECT_EQ(back.delay, 0.0f);
  ASSERT_EQ(back.points.size(), 2u);
  EXPECT_EQ(back.points[0], Vector3(1, 2, 3));
  EXPECT_EQ(back.points[1], Vector3(0, 0, 0));

  // Away: from the skeleton's world position, pulled towards the target's turned deviation.
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->set_position(Vector3(10, 0, 0));
  target->transform()->set_rotation(engine::Quaternion::Euler(0, 90, 0));
  tweens.calls.clear();
  // The way out is measured in world space, unlike the way back, and is noted before the call for
  // comparison.
  const Vector3 from = ro->BoneRootTransform->position();
  ro->SetRoleTranslate(target->transform(), Vector3(0, 0, 2), 0.5f, false);
  ASSERT_EQ(tweens.calls.size(), 2u);
  EXPECT_EQ(tweens.calls[0].kind, "Clear");
  const ITweenLite::Call& away = tweens.calls[1];
  EXPECT_EQ(away.kind, "BesselMove");
  EXPECT_EQ(away.eType, ITweenLite::eBessel);
  EXPECT_EQ(away.duration, 0.5f);
  ASSERT_EQ(away.points.size(), 3u);
  EXPECT_EQ(away.points[0], from);
  // The deviation (0, 0, 2) turned by 90 degrees about y becomes (2, 0, 0); added to the target at
  // (10, 0, 0) it gives the middle point (12, 0, 0). The turn brings rounding, hence the
  // tolerance.
  EXPECT_NEAR(away.points[1].x, 12, 1e-4);
  EXPECT_NEAR(away.points[1].z, 0, 1e-4);
  EXPECT_EQ(away.points[2], Vector3(10, 0, 0));

  // Away without a target: refused.
  tweens.calls.clear();
  ro->SetRoleTranslate(nullptr, Vector3(0, 0, 0), 0.5f, false);
  // Not even a Clear is sent, so a refused move leaves a running tween alone.
  EXPECT_TRUE(tweens.calls.empty());
  EXPECT_TRUE(Logged("no target to move to"));
  // The tween service is a local of this test, so the port must let go of it before it is
  // destroyed.
  UiPorts::SetTween(nullptr);
}

TEST_F(BaseObjectScaleTest, TheDefaultLayerLeavesEffectPartsOnTheEffectLayer) {
  engine::GameObject* glow = engine::GameObject::Create("glow_fx");
  res.assets["glow.prefab"] = glow;
  auto fx = Part("fx", 4, 1, false, true);
  fx->M2B = "glow.prefab";
  config.models["fx.txt"] = fx;
  config.roles["hero_fx.txt"] = Description(
      Columns({"hero", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt|head.txt|fx.txt"}));
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->LoadSurface("hero_fx.txt");
  Step();
  ASSERT_EQ(ro->IsLoading, L::Finish);
  ModelObject* effect = nullptr;
  for (const auto& part : ro->AllMeshRender)
    if (part->EffectModel) effect = part.get();
  // Stops here if the effect was not built, since the checks below go through its instance.
  ASSERT_TRUE(effect && effect->templateInstance);

  ro->SetDefaultLayer(5);
  EXPECT_EQ(ro->gameObject()->layer(), 5);
  EXPECT_EQ(ro->BoneRootTransform->gameObject()->layer(), 5);
  EXPECT_EQ(effect->templateInstance->layer(), ConstDefine::Layer::Effect);
  // Pins the number as well, so that a changed constant cannot slip past the comparison above.
  EXPECT_EQ(ConstDefine::Layer::Effect, 17);

  // Effect parts switch off and on through the effect service.
  ro->SetModelEffectActive(false);
  EXPECT_FALSE(effect->templateInstance->activeSelf());
  ro->SetModelEffectActive(true);
  EXPECT_TRUE(effect->templateInstance->activeSelf());
}

TEST_F(BaseObjectScaleTest, ADescriptionThatAsksForIdleMotionGetsASpinAndABob) {
  auto tab = Description(Columns({"hero", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt|head.txt"}));
  tab->bOpenRotation = true;
  tab->bOpenMove = true;
  tab->fRotationTime = 12;
  tab->fMoveTime = 3;
  tab->fMoveOffset = 0.5f;
  config.roles["spin.txt"] = tab;
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->LoadSurface("spin.txt");
  Step();
  auto* motion = ro->BoneRootTransform->gameObject()->GetComponent<CTweenMoveRotation>();
  ASSERT_TRUE(motion);
  auto* spin = motion->m_TweenRotation.get();
  auto* bob = motion->m_TweenPosition.get();
  ASSERT_TRUE(spin && bob);
  EXPECT_EQ(spin->duration, 12.0f);
  EXPECT_EQ(spin->style, toolkit::UITween::Style::Loop);
  // One full turn in 12 seconds, 30 degrees a second; looping from 360 back to 0 shows no jump.
  EXPECT_EQ(spin->to.y, 360.0f);
  EXPECT_EQ(bob->duration, 3.0f);
  EXPECT_EQ(bob->style, toolkit::UITween::Style::Loop);
  // Only the difference is compared, because the bob starts from the height the skeleton already
  // has.
  EXPECT_NEAR(bob->to.y - bob->from.y, 0.5f, 1e-6);
  // A straight line would give 0.5644 here, so this sample shows that the bob follows its own
  // eased curve.
  EXPECT_NEAR(bob->animationCurve.Evaluate(0.5644f), 0.241f, 1e-4);

  // Both off: the tweens stop and play once from then on.
  motion->SetMoveRotationData(false, false, 12, 3, 0.5f);
  EXPECT_FALSE(spin->enabled());
  EXPECT_FALSE(bob->enabled());
  EXPECT_EQ(spin->style, toolkit::UITween::Style::Once);
  EXPECT_EQ(bob->style, toolkit::UITween::Style::Once);

  // A role whose description asks for none gets no motion component.
  RoleObject* plain = Monster(Vector3(0, 0, 5));
  plain->LoadSurface("hero.txt");
  Step();
  EXPECT_FALSE(plain->BoneRootTransform->gameObject()->GetComponent<CTweenMoveRotation>());
}

}  // namespace
