/*
 * Exercises a head display's frame step against a test camera: when it rebuilds, where it is
 * placed, how large it is drawn and when its objects are active. Tests create displays, change
 * their state through setters or test switches such as inScreen and fail, then advance frames with
 * Step and read the result. Setters largely mark a display dirty, and a later step rebuilds it.
 * The displays share the manager's registry and per-frame rebuild limit, plus static settings such
 * as FovScale and ShowAllPlayerHeadName. Building needs a first SetRangeVisible(true), so most
 * tests call it before stepping.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HudTestWorld.h"
#include "engine/core/Time.h"

using engine::Vector3;
using namespace hudtest;

namespace {

class HeadNameTest : public HudWorld {};

constexpr float kEps = 1e-4f;

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, kEps);
  EXPECT_NEAR(got.y, want.y, kEps);
  EXPECT_NEAR(got.z, want.z, kEps);
}

// Counts the activations of the object it sits on.
class ActivationCounter : public engine::Behaviour {
  MM_OBJECT(ActivationCounter, engine::Behaviour)

 public:
  // Counting transitions catches an object switched on and off again inside one step, which
  // activeSelf read afterwards would miss.
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

}  // namespace

TEST_F(HeadNameTest, ABubbleRootWithoutABubbleStaysOffFromFrameToFrame) {
  CameraAt(10);
  TestDisplay* d = Display();
  d->SetRangeVisible(true);
  engine::GameObject* part = engine::GameObject::Create("bubble part");
  part->transform()->SetParent(d->BubbleRoot.get(), false);
  auto* counter = part->AddComponent<ActivationCounter>();
  Step(5);
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  // Still 1 after five steps: later frames must not reactivate the root, even briefly, before
  // hiding it again.
  EXPECT_EQ(counter->enables, 1);  // when it was added
  EXPECT_EQ(counter->disables, 1);  // the first late step
  d->bubbleEndTime = engine::Time::time() + 0.05f;  // a bubble for two more frames
  Step(5);
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  // A bubble costs one activation and one deactivation however many frames it lasts.
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(counter->disables, 2);
}

// The registry is keyed by the role's instance id and holds one display per role. A display being
// destroyed may remove the entry only if the entry is its own, otherwise the second display would
// unregister the first.
TEST_F(HeadNameTest, CreateBuildsTheTreeAndRegistersUnderTheRole) {
  RoleObject* role = PlayerRole();
  TestDisplay* d = Display(role);
  ASSERT_TRUE(d->Root && d->BubbleRoot && d->GatherFlagParent);
  EXPECT_EQ(d->Root->gameObject()->name(), "HeadNameRoot");
  EXPECT_EQ(d->BubbleRoot->gameObject()->name(), "BubbleRoot");
  EXPECT_EQ(d->GatherFlagParent->parent(), d->Root.get());
  EXPECT_FALSE(d->GatherFlagParent->gameObject()->activeSelf());
  EXPECT_EQ(d->Root->gameObject()->layer(), role->GetLayer());
  EXPECT_EQ(d->ParentRole(), role);
  EXPECT_EQ(manager->allHeadName.at(role->GetInstanceID()).get(), d);

  // A second display under the same role keeps the first registered; destroying the second
  // leaves the first.
  TestDisplay* second = Display(role);
  EXPECT_EQ(manager->allHeadName.at(role->GetInstanceID()).get(), d);
  engine::Object::Destroy(second);
  Step();
  EXPECT_EQ(manager->allHeadName.at(role->GetInstanceID()).get(), d);
  engine::Object::Destroy(d);
  Step();
  EXPECT_FALSE(manager->allHeadName.contains(role->GetInstanceID()));
  manager->DeleteHeadName(12345);  // absent: nothing
}

// The limit is shared by all displays. One that finds it used up stays dirty and is served in a
// later frame, so its rebuild is delayed, not lost.
TEST_F(HeadNameTest, AtMostTwoDisplaysRebuildInAFrame) {
  CameraAt(10);
  TestDisplay* a = Display();
  TestDisplay* b = Display();
  TestDisplay* c = Display();
  Step();  // nothing dirty yet
  for (TestDisplay* d : {a, b, c}) d->SetRangeVisible(true);
  Step();
  EXPECT_EQ(a->BuildCount + b->BuildCount + c->BuildCount, 2);
  // The display created last is the one that waits.
  EXPECT_EQ(c->BuildCount, 0);
  EXPECT_TRUE(c->IsDirty);
  Step();
  EXPECT_EQ(c->BuildCount, 1);
  EXPECT_EQ(a->BuildCount + b->BuildCount, 2);
  Step();  // clean: nothing more
  EXPECT_EQ(a->BuildCount + b->BuildCount + c->BuildCount, 3);
  // A maximum over frames: the steps rebuilt 0, 2, 1 and 0 displays.
  EXPECT_EQ(manager->MostRebuildsInAFrame, 2);
  // The manager's step comes first in each frame: the count it leaves is this frame's rebuilds.
  EXPECT_EQ(HeadName::CreateCountThisFrame(), 0);
}

// Until the first range entry, setters store their values without marking the display dirty.
// Entering range then causes a single rebuild that takes in everything stored.
TEST_F(HeadNameTest, SettersBeforeTheFirstRangeBuildNothing) {
  TestDisplay* d = Display();
  d->SetShowHp(true);
  d->SetTitle("title.prefab", "Hero", 3, false);
  Step(3);
  EXPECT_EQ(d->BuildCount, 0);
  EXPECT_FALSE(d->IsDirty);
  EXPECT_TRUE(d->ShowHp);
  d->SetRangeVisible(true);
  Step();
  EXPECT_EQ(d->BuildCount, 1);
  ASSERT_TRUE(d->TitleParent);  // the stored title gets its holder at that rebuild
  // Out of range again: the lines hide at once, building stays allowed.
  d->SetRangeVisible(false);
  EXPECT_FALSE(d->Root->gameObject()->activeSelf());
  // Being hidden does not block this: once a display has been in range, setters mark it dirty and
  // the next step rebuilds it.
  d->SetShowHp(false);
  EXPECT_TRUE(d->IsDirty);
  Step();
  EXPECT_EQ(d->BuildCount, 2);
  // SetDirty marks even a display that may not build yet.
  TestDisplay* fresh = Display();
  fresh->SetDirty();
  EXPECT_TRUE(fresh->IsDirty);
  Step();
  EXPECT_EQ(fresh->BuildCount, 0);
}

TEST_F(HeadNameTest, PlacementScalesWithTheDistanceAndPullsTowardTheCamera) {
  // The expected scales follow from m, the camera distance less the radius r. For other players
  // the root is m / 7 below 7, 1 in the middle and m / 15 above 15, so 20 gives 4/3. For the main
  // player it grows as m / 10 above 10, so 12 gives 1.2. The bubble is 1.5 times a scale that
  // already grows above 10 for everyone: another player at 12 has root 1 but bubble 1.8. The fov
  // factor multiplies both.
  struct Case {
    bool mainPlayer;
    float m;
    float fov;
    float root, bubble;
  } cases[] = {
      {true, 9, 1, 1, 1.5f},
      {true, 12, 1, 1.2f, 1.8f},
      {true, 4.25f, 1, 0.5f, 0.75f},
      {false, 12, 1, 1, 1.8f},
      {false, 20, 1, 4.0f / 3, 3},
      {false, 9, 1, 1, 1.5f},
      {false, 5, 1, 5.0f / 7, 5.0f / 7 * 1.5f},
      {true, 9, 2, 2, 3},
      {false, 12, 2, 2, 3.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mainPlayer ? "main" : "other") << " m=" << c.m << " fov=" << c.fov);
    HeadName::FovScale() = c.fov;
    TestDisplay* d = Display();
    d->mainPlayer = c.mainPlayer;
    d->SetRangeVisible(true);
    CameraAt(c.m + 1);  // r = 0.9 + 0.1
    d->UpdatePositionScale();
    // The pull toward the camera equals r, here 1, whatever the distance; the bubble root keeps
    // its 0.4 height.
    ExpectNear(d->Root->position(), Vector3(0, 0, -1));
    ExpectNear(d->BubbleRoot->position(), Vector3(0, 0.4f, -1));
    ExpectNear(d->Root->localScale(), Vector3(1, 1, 1) * c.root);
    ExpectNear(d->BubbleRoot->localScale(), Vector3(1, 1, 1) * c.bubble);
    // The display looks along the camera's view direction, not back at the camera.
    ExpectNear(d->transform()->forward(), Vector3(0, 0, 1));
  }
}

TEST_F(HeadNameTest, ACameraWithinTheBodyRadiusGivesFiniteSmallDisplays) {
  TestDisplay* d = Display();
  d->SetRangeVisible(true);
  // Less the radius of 1 these give m = 0, -0.5 and -1, all raised to 0.01, hence a scale of 0.01
  // / 7. At distance 0 the direction to the camera has no length either, yet the position must
  // stay finite.
  for (float distance : {1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(distance);
    CameraAt(distance);
    d->UpdatePositionScale();
    const Vector3 p = d->Root->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(d->Root->localScale().x, 0.01f / 7, kEps);
    EXPECT_GT(d->BubbleRoot->localScale().x, 0);
  }
}

// A team mark overrides both the range and the global switch, but a role fading out hides the
// lines even with a mark.
TEST_F(HeadNameTest, VisibilityRulesOfTheLines) {
  TestDisplay* d = Display();
  RoleObject* role = d->ParentRole();
  EXPECT_FALSE(d->IsHeadNameVisible());  // not in range
  d->SetTeamMark("mark.png");
  EXPECT_TRUE(d->IsHeadNameVisible());  // a team mark shows the lines out of range
  HeadName::ShowAllPlayerHeadName() = false;
  EXPECT_TRUE(d->IsHeadNameVisible());
  EXPECT_FALSE(d->IsBubbleVisible());
  role->AlphaEndType = 3;  // fading to full transparency
  EXPECT_FALSE(d->IsHeadNameVisible());
  role->AlphaEndType = 1;
  HeadName::ShowAllPlayerHeadName() = true;
  d->SetTeamMark("");
  d->SetRangeVisible(true);
  EXPECT_TRUE(d->IsHeadNameVisible());
  EXPECT_TRUE(d->Root->gameObject()->activeSelf());
  d->SetShowName(false);
  EXPECT_FALSE(d->IsHeadNameVisible());
  EXPECT_FALSE(d->Root->gameObject()->activeSelf());  // synced at once
  d->ForceSetShowName(true);
  EXPECT_TRUE(d->IsHeadNameVisible());
  // Overrides range and ShowName together, and takes the bubble root down as well.
  d->SetHideVisible(false);
  EXPECT_FALSE(d->IsHeadNameVisible());
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
}

TEST_F(HeadNameTest, AnOffScreenDisplayGoesToLayerZeroOnceAndBackWhenItsRoleReturns) {
  CameraAt(10);
  TestDisplay* d = Display();
  const int32_t roleLayer = d->ParentRole()->GetLayer();
  d->SetRangeVisible(true);
  Step();
  d->inScreen = false;
  Step();
  EXPECT_EQ(d->Root->gameObject()->layer(), 0);
  // The layer change reaches children of the root too, even inactive ones.
  EXPECT_EQ(d->GatherFlagParent->gameObject()->layer(), 0);
  EXPECT_FALSE(d->LastInScreen);
  // Off screen nothing is placed: a camera that moves leaves the last placement.
  const Vector3 kept = d->Root->position();
  CameraAt(30);
  Step(2);
  ExpectNear(d->Root->position(), kept);
  d->inScreen = true;
  Step();
  EXPECT_EQ(d->Root->gameObject()->layer(), roleLayer);
  EXPECT_EQ(d->BubbleRoot->gameObject()->layer(), roleLayer);
  // Placement resumes in the very step that restores the layer: the camera at 30 gives m = 29, so
  // 29 / 15.
  EXPECT_NEAR(d->Root->localScale().x, 29.0f / 15, kEps);
}

// In low quality, other players' displays keep their position and scale between placements two
// seconds apart, while the main player's is placed each step.
TEST_F(HeadNameTest, CrowdModePlacesOtherPlayersEveryTwoSeconds) {
  CameraAt(10);
  TestDisplay* other = Display();
  TestDisplay* self = Display();
  self->mainPlayer = true;
  for (TestDisplay* d : {other, self}) d->SetRangeVisible(true);
  crowd->IsLowQuality = true;
  Step();
  const float placedAt = engine::Time::time();
  CameraAt(20);
  Step();
  EXPECT_NEAR(other->Root->localScale().x, 1, kEps);      // only turned toward the camera
  EXPECT_NEAR(self->Root->localScale().x, 1.9f, kEps);     // the main player follows at once
  // The millisecond of slack absorbs rounding in the accumulated frame time, so the loop stops
  // just before the step that is due.
  while (engine::Time::time() < placedAt + 2 - 0.001f) {
    EXPECT_NEAR(other->Root->localScale().x, 1, kEps);
    Step();
  }
  Step();
  EXPECT_NEAR(other->Root->localScale().x, 19.0f / 15, kEps);
  // Leaving low quality places the display at the next step, without waiting out the two seconds.
  crowd->IsLowQuality = false;
  CameraAt(10);
  Step();
  EXPECT_NEAR(other->Root->localScale().x, 1, kEps);
}

// The failing display is created first, so the other one's rebuild shows that the failure does not
// stop the loop over displays.
TEST_F(HeadNameTest, AFailingDisplayEndsOnlyItsOwnStep) {
  CameraAt(10);
  TestDisplay* broken = Display();
  TestDisplay* next = Display();
  for (TestDisplay* d : {broken, next}) d->SetRangeVisible(true);
  broken->fail = true;
  Step();
  EXPECT_EQ(broken->BuildCount, 0);  // its step ended before the rebuild
  EXPECT_EQ(next->BuildCount, 1);
  ExpectNear(next->Root->position(), Vector3(0, 0, -1));
  broken->fail = false;
  Step();
  // The failed step left the display dirty, so it rebuilds without a new setter call.
  EXPECT_EQ(broken->BuildCount, 1);
}
