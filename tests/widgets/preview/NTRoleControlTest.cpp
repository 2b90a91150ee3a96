// The role preview: its render target 1.5 times the texture widget, the display role under its
// parent on the UI layer, the drag turn of 0.3° a pixel, the facing kept across models, the
// scripts' placement calls, skill previews through the skills' stand-in, and the clean-up.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/render/RenderTexture.h"
#include "scene/SceneTestSupport.h"
#include "toolkit/UITexture.h"
#include "widgets/WidgetsPorts.h"
#include "widgets/preview/NTRoleControl.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kSurface = "role/kinds/player.txt";

// Brings the yaw into 0 to 360, so that a turn of -3 and one of 357 both read as 357.
float Yaw(const engine::Transform* t) { return std::fmod(t->eulerAngles().y + 360.0f, 360.0f); }

class NTRoleControlTest : public scenetest::SceneTest {
 protected:
  // The parent stands away from the origin, so a model left at the origin would fail the position
  // check. The 400 by 300 texture is the base of the expected render target size.
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    WidgetsPorts::SetSkills(&skills);
    camera = GameObject::Create("PreviewCamera");
    camera->AddComponent<engine::Camera>();
    parent = GameObject::Create("RoleParent");
    parent->transform()->set_position(Vector3(0, -1000, 5));
    texture = GameObject::Create("RoleTexture");
    texture->AddComponent<toolkit::UITexture>()->SetDimensions(400, 300);
    preview = GameObject::Create("Preview")->AddComponent<NTRoleControl>();
  }
  // The port holds a pointer to a member of this fixture, so it is emptied before the fixture goes
  // away.
  void TearDown() override {
    WidgetsPorts::SetSkills(nullptr);
    scenetest::SceneTest::TearDown();
  }
  // The surface stays the same from call to call; just the reset of the facing varies.
  RoleObject* Show(bool resetDir) { return preview->Show3DRoleModel(kSurface, std::nullopt, resetDir, 0); }

  IPreviewSkills skills;
  GameObject* camera = nullptr;
  GameObject* parent = nullptr;
  GameObject* texture = nullptr;
  NTRoleControl* preview = nullptr;
};

TEST_F(NTRoleControlTest, TheCameraDrawsTheUiAndEffectLayersIntoATargetOneAndAHalfTimesTheWidget) {
  preview->InitShowGameObject(camera, parent, texture);
  auto* cam = camera->GetComponent<engine::Camera>();
  auto* rt = dynamic_cast<engine::RenderTexture*>(cam->targetTexture());
  ASSERT_NE(rt, nullptr);
  // 400 by 300 times 1.5 gives 600 by 450.
  EXPECT_EQ(rt->width(), 600);
  EXPECT_EQ(rt->height(), 450);
  EXPECT_EQ(rt->depth(), 24);
  EXPECT_EQ(rt->format(), engine::RenderTextureFormat::ARGB32);
  EXPECT_EQ(rt->filterMode, engine::FilterMode::Bilinear);
  EXPECT_EQ(texture->GetComponent<toolkit::UITexture>()->mainTexture(), rt);
  EXPECT_EQ(cam->cullingMask,
            ConstDefine::LayerMask::Effect | ConstDefine::LayerMask::EffectBlend | ConstDefine::LayerMask::UI);
  EXPECT_EQ(parent->layer(), ConstDefine::Layer::UI);

  // The model stands under the parent, on the UI layer, named for the preview.
  RoleObject* role = Show(false);
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->gameObject()->name(), "ShowObj");
  EXPECT_EQ(role->transform()->parent(), parent->transform());
  EXPECT_EQ(role->transform()->position(), parent->transform()->position());
  EXPECT_EQ(role->gameObject()->layer(), ConstDefine::Layer::UI);

  // Clear destroys the model and the target: a later preview sets itself up again.
  engine::Ref<engine::RenderTexture> target(rt);
  engine::Ref<RoleObject> shown(role);
  preview->Clear();
  Step();
  EXPECT_FALSE(target.get());
  EXPECT_FALSE(shown.get());
  EXPECT_EQ(cam->targetTexture(), nullptr);
}

TEST_F(NTRoleControlTest, ADragTurnsTheModelAFifthOfADegreeAPixelTheOtherWay) {
  preview->InitShowGameObject(camera, parent, texture);
  RoleObject* role = Show(false);
  ASSERT_NE(role, nullptr);
  // Moves of up to one pixel don't count, nor does the vertical part. If they did, the three would
  // add up to half a pixel and leave the yaw at -0.15°, outside the tolerance.
  for (float dx : {1.0f, -1.0f, 0.5f}) preview->OnEventDrag(Vector2(dx, 30));
  EXPECT_NEAR(Yaw(role->transform()), 0, 1e-3f);
  preview->OnEventDrag(Vector2(10, 0));
  // Ten pixels to the right turn the model by -3°, which reads as 357.
  EXPECT_NEAR(Yaw(role->transform()), 357, 1e-3f);
  // curEulerY may be held as -3 or as 357; adding 360 before the remainder accepts both.
  EXPECT_NEAR(std::fmod(preview->curEulerY + 360, 360.0f), 357, 1e-3f);
  // The role's target rotation has to move along with the transform, or the two would disagree on
  // the facing.
  EXPECT_NEAR(Quaternion::Angle(role->TargetRotation(), role->transform()->rotation()), 0, 1e-2f);
  preview->OnEventDrag(Vector2(-20, 0));
  // From -3°, 20 pixels to the left add 6° and end at 3.
  EXPECT_NEAR(Yaw(role->transform()), 3, 1e-3f);
}

TEST_F(NTRoleControlTest, ANewModelKeepsTheFacingUnlessItIsReset) {
  preview->InitShowGameObject(camera, parent, texture);
  ASSERT_NE(Show(false), nullptr);
  preview->OnEventDrag(Vector2(100, 0));  // −30°
  // The second model replaces the first but takes over its -30°, read as 330.
  RoleObject* kept = Show(false);
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(Yaw(kept->transform()), 330, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(kept->TargetRotation(), kept->transform()->rotation()), 0, 1e-2f);
  RoleObject* reset = Show(true);
  EXPECT_NEAR(Quaternion::Angle(reset->transform()->rotation(), Quaternion::identity()), 0, 1e-2f);

  // Clearing keeps the cleared model's facing, and with nothing shown reset changes nothing.
  preview->OnEventDrag(Vector2(-50, 0));  // +15°
  preview->Clear();
  preview->InitShowGameObject(camera, parent, texture);
  // Reset is asked for here, yet the 15° stay: it acts on a model being shown, and Clear has
  // removed that one. The facing outlives both Clear and the new set-up.
  RoleObject* after = Show(true);
  ASSERT_NE(after, nullptr);
  EXPECT_NEAR(Yaw(after->transform()), 15, 1e-3f);
}

TEST_F(NTRoleControlTest, PlacementCallsNeedAModelAndResetFacesTheParent) {
  // With no model the getter answers (1, 1, 1), and the scale and reset calls must pass without
  // effect.
  EXPECT_EQ(preview->GetObjectRot(), Vector3(1, 1, 1));
  preview->SetObjectScale(Vector3(2, 2, 2));
  preview->Reset();
  EXPECT_EQ(Show(false), nullptr);  // no camera yet
  preview->InitShowGameObject(camera, parent, texture);
  RoleObject* role = Show(false);
  ASSERT_NE(role, nullptr);
  preview->SetObjectScale(Vector3(2, 2, 2));
  EXPECT_EQ(role->transform()->localScale(), Vector3(2, 2, 2));
  // The position is local to the parent, and the yaw also goes into curEulerY, from which later
  // drags carry on.
  preview->SetObjectPosAndRot(Vector3(1, 2, 3), Vector3(0, 45, 0));
  EXPECT_EQ(role->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_NEAR(preview->GetObjectRot().y, 45, 1e-3f);
  EXPECT_NEAR(preview->curEulerY, 45, 1e-3f);
  // The parent turns after the model was placed, so the 90° seen below can come from nothing but
  // Reset. It also drops the local offset of (1, 2, 3).
  parent->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  preview->Reset();
  EXPECT_EQ(role->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_NEAR(Yaw(role->transform()), 90, 1e-3f);
  EXPECT_NEAR(preview->curEulerY, 90, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(role->TargetRotation(), Quaternion::Euler(0, 90, 0)), 0, 1e-2f);
}

TEST_F(NTRoleControlTest, ASkillPreviewPlaysOnlyActionsTheTableHas) {
  preview->UseSkill(1, 500, 2, nullptr, Vector3(0, 0, 0), false);  // no model
  preview->InitShowGameObject(camera, parent, texture);
  RoleObject* role = Show(false);
  ASSERT_NE(role, nullptr);
  preview->UseSkill(1, 999, 2, nullptr, Vector3(0, 0, 0), false);
  EXPECT_TRUE(skills.played.empty());
  skills.rows = {500};
  preview->UseSkill(1, 500, 9, role, Vector3(1, 0, 2), true);
  ASSERT_EQ(skills.played.size(), 1u);
  const IPreviewSkills::PlayedAction& a = skills.played[0];
  EXPECT_EQ(a.role.get(), role);
  EXPECT_EQ(a.action, 500);
  EXPECT_EQ(a.time, 9);
  EXPECT_EQ(a.target.get(), role);
  EXPECT_EQ(a.position, Vector3(1, 0, 2));
  // The preview passes 0 for the channel and the buff count itself; the caller gives neither.
  EXPECT_EQ(std::make_tuple(a.channel, a.buffCount, a.isEnemy), std::make_tuple(0, 0, true));
}

}  // namespace
