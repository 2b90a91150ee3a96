// Another player's replay on the real walk map, the real roles and the engine's frames: the queue's
// timing, the catch-up factor and the late flush, the move steps and the handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/ReplayWorld.h"
#include "engine/math/Quaternion.h"
#include "roles/BusTab.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using controltest::ReplayTest;
using engine::Vector2;
using engine::Vector3;

namespace {

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-3f; }

class PlayerControllerTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    ro = Player(2, Vector3(10, 0, 10));
    c = &P(ro);
  }
  Vector3 At() const { return ro->transform()->position(); }
  bool ListsEmpty() const {
    return c->MoveTypeList.empty() && c->MoveEndPositionList.empty() && c->ForceMoveList.empty();
  }
  // A stamp whose record falls due in the next frame.
  double DueStamp() const { return Now() - 0.3; }
  RoleObject* ro = nullptr;
  PlayerController* c = nullptr;
};

}  // namespace

// A record falls due 0.3 s after its stamp and a frame lasts 0.02 s. Both speed changes are due at
// the first step, yet the second waits for the next frame.
TEST_F(PlayerControllerTest, TheQueueStartsOneDueRecordPerFrameInItsOrderOfArrival) {
  c->AddSpeedChange(7, DueStamp());
  c->AddSpeedChange(9, DueStamp());
  Step();
  EXPECT_EQ(c->counts.RecordsDispatched, 1);
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 7);
  Step();
  EXPECT_EQ(c->counts.RecordsDispatched, 2);
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 9);

  // An alive change has no stamp but waits behind a record that is not due yet.
  c->AddSpeedChange(4, Now() + 0.5);
  c->AddAliveType(2);
  Steps(10);
  EXPECT_FALSE(ro->Dead);
  EXPECT_EQ(c->ActionDatas.size(), 2u);
  // The speed record is due 0.5 + 0.3 = 0.8 s after it was added. The ten frames and this jump use
  // up 0.2 + 0.6 of that, so the next frame plays it and the one after plays the alive change.
  AdvanceServer(0.6);
  Steps(2);
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 4);
  EXPECT_TRUE(ro->Dead);
  EXPECT_TRUE(c->ActionDatas.empty());
}

TEST_F(PlayerControllerTest, AnArrivingMoveSetsTheCatchUpFactorFromTheTimeLeft) {
  // Stamp 0.1 s behind the server, delay 0.3, speed 5: the role may be (0.3 - 0.1 + 0.2) x 5 = 2
  // units away before it hurries.
  struct Case {
    float distance;
    float factor;
  } cases[] = {{10, 1.1f}, {2.5f, 1.1f}, {1.5f, 0.95f}, {0, 0.95f}};
  for (const Case& k : cases) {
    // Each target also lies 5 units up, and distance 0 still gives 0.95: height does not count
    // toward the distance.
    c->AddMove(At() + Vector3(k.distance, 5, 0), 1, Now() - 0.1);
    EXPECT_FLOAT_EQ(c->addSpeed, k.factor) << k.distance;
  }
  // The factor scales the walk, from the frame the move starts in.
  c->ActionDatas.clear();
  // For a stamp that is just due the allowance shrinks to (0.3 - 0.3 + 0.2) x 5 = 1 unit, so this
  // walk of 50 hurries and covers 5 x 1.1 x 0.02 = 0.11 in its first frame.
  c->AddMove(At() + Vector3(50, 0, 0), 1, DueStamp());
  ASSERT_FLOAT_EQ(c->addSpeed, 1.1f);
  Step();
  EXPECT_NEAR(At().x, 10 + 5 * 1.1f * 0.02f, 1e-4f);
}

TEST_F(PlayerControllerTest, AMoveMoreThanASecondLatePutsTheRoleOnItsPointAndPlaysTheWholeQueueAtOnce) {
  c->AddMove(Vector3(30, 0, 10), 1, DueStamp());
  Step();
  ASSERT_EQ(c->MoveTypeList.size(), 1u);
  // These three are not due for more than 5 s, so the flush has to ignore their stamps. With the
  // first move and the late one they make the 5 dispatched records, and speed 8 shows that they
  // are played, not dropped.
  c->AddSpeedChange(8, Now() + 5);
  c->AddMove(Vector3(40, 0, 10), 1, Now() + 5);
  c->AddSkillStop(3, Now() + 5);
  c->AddMove(Vector3(20, 7, 30), 1, Now() - 1.2);
  EXPECT_PRED2(Near, At(), Vector3(20, 0, 30));
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 8);
  EXPECT_EQ(c->counts.RecordsDispatched, 5);
  EXPECT_EQ(c->counts.LateFlushes, 1);
  EXPECT_TRUE(c->ActionDatas.empty());
  EXPECT_TRUE(ListsEmpty());
  Steps(5);
  EXPECT_PRED2(Near, At(), Vector3(20, 0, 30));
}

TEST_F(PlayerControllerTest, AJumpRisesSnapsToItsApexFallsOnAndLandsOnce) {
  ro->transform()->set_position(Vector3(10, 0, 10));
  const Vector3 apex(12, 1.5f, 10), falling(14, 1, 10), landed(16, 0, 10);
  c->AddMove(apex, 2, DueStamp());
  c->AddMove(falling, 3, DueStamp());
  c->AddMove(landed, 4, DueStamp());
  Step();
  EXPECT_TRUE(ro->IsJump);
  // The rise starts at speed 7 and loses 15 per second: (7 - 0.3) x 0.02 = 0.134 after one frame.
  EXPECT_NEAR(At().y, (7 - 15 * 0.02f) * 0.02f, 1e-4f);
  bool snapped = false;
  for (int i = 0; i < 200 && !(ListsEmpty() && c->ActionDatas.empty()); ++i) {
    const float before = c->dropSpeed;
    Step();
    // `dropSpeed` is negative in the rise and positive in the fall, so the frame in which its sign
    // turns is the apex, and the role must stand on that point. The cap of 200 frames (4 s) ends
    // the loop if the landing does not come.
    if (before < 0 && c->dropSpeed > 0) snapped = Near(At(), apex);
  }
  EXPECT_TRUE(snapped);
  EXPECT_EQ(Landings(), 1);
  EXPECT_FALSE(ro->IsJump || ro->IsDrop);
  EXPECT_PRED2(Near, At(), landed);
}

TEST_F(PlayerControllerTest, AFlightStraightUpKeepsTheFacingAndIgnoresTheCatchUpFactor) {
  const engine::Quaternion facing = ro->transform()->rotation();
  const Vector3 forward = facing * Vector3(0, 0, 1);
  c->AddMove(At() + Vector3(0, 40, 0), 5, DueStamp());
  // A far walk queued behind it raises the factor.
  c->AddMove(At() + Vector3(50, 0, 0), 1, Now() + 5);
  ASSERT_FLOAT_EQ(c->addSpeed, 1.1f);
  Step();
  // With the factor applied the climb would be 0.11; 0.1 shows the plain speed. A straight climb
  // has no horizontal direction to turn to, so the facing stays.
  EXPECT_NEAR(At().y, 5 * 0.02f, 1e-4f);
  EXPECT_PRED2(Near, ro->transform()->rotation() * Vector3(0, 0, 1), forward);
}

TEST_F(PlayerControllerTest, AGlideLastsItsDistanceOverItsSpeedAndEndsExactlyOnThePoint) {
  // 6 units at speed 3 take 2 s, or 100 frames. The first step starts the glide without moving the
  // role, 95 more bring it to 15.7, and the last 6 pass the end, where it stops on the point and
  // the start time returns to its unset value.
  c->AddForceMove(Vector3(16, 0, 10), 5, DueStamp(), 3, 0, false);
  Step();  // dispatched, and the glide begins
  Steps(95);
  EXPECT_NEAR(At().x, 10 + 6 * 95 / 100.0f, 0.01f);
  EXPECT_FALSE(ListsEmpty());
  Steps(6);
  EXPECT_PRED2(Near, At(), Vector3(16, 0, 10));
  EXPECT_TRUE(ListsEmpty());
  EXPECT_EQ(c->ForceBeginEndBeginTime, replay::kLargest);
}

TEST_F(PlayerControllerTest, AForcedWalkShowsTheServersDirectionAndArrivesWithinATenth) {
  c->AddForceMove(Vector3(10, 0, 30), 1, DueStamp(), 5, 90, true);
  Step();
  // The 90 degrees are shown, not walked: `MoveDir` points along +x while the role goes along +z
  // to its point.
  EXPECT_PRED2(Near, ro->MoveDir, Vector3(1, 0, 0));
  EXPECT_NEAR(At().z, 10 + 5 * 1.1f * 0.02f, 1e-3f);
  EXPECT_TRUE(ro->IsMove);

  // Within 0.1 of its point the head arrives.
  c->ClearMoveData();
  ro->transform()->set_position(Vector3(20, 0, 20.05f));
  c->AddForceMove(Vector3(20, 0, 20), 1, DueStamp(), 5, 0, false);
  Step();
  EXPECT_PRED2(Near, At(), Vector3(20, 0, 20));
  EXPECT_TRUE(ListsEmpty());

  // A forced walk that walks, followed by one that does not, stops the walk on its arrival.
  ro->transform()->set_position(Vector3(20, 0, 19.5f));
  // The first walk has 0.5 units to go at about 0.1 a frame, so it is still under way after two
  // frames and arrives within the next six. The second then moves the role on toward z 25 with
  // `IsMove` false.
  c->AddForceMove(Vector3(20, 0, 20), 1, DueStamp(), 5, 0, true);
  c->AddForceMove(Vector3(20, 0, 25), 1, DueStamp(), 5, 0, false);
  Steps(2);
  ASSERT_EQ(c->MoveTypeList.size(), 2u);
  EXPECT_TRUE(ro->IsMove);
  Steps(6);
  EXPECT_EQ(c->MoveTypeList.size(), 1u);
  EXPECT_FALSE(ro->IsMove);
  Steps(5);
  EXPECT_GT(At().z, 20.2f);
  EXPECT_FALSE(ro->IsMove);
}

TEST_F(PlayerControllerTest, AForcedMoveWithoutSpeedArrivesAtOnceAndHoldsUpNothing) {
  // Distance over a speed of 0 gives no usable duration, so both kinds must end at once and let
  // the walk behind them start. Its 4 units take about 40 of the 60 frames.
  for (int type : {1, 5}) {
    c->AddForceMove(Vector3(15, 0, 10), type, DueStamp(), 0, 0, false);
    c->AddMove(Vector3(15, 0, 14), 1, DueStamp());
    Steps(3);
    EXPECT_EQ(c->MoveTypeList.size(), 1u) << type;
    EXPECT_EQ(c->MoveTypeList.front(), 1) << type;
    Steps(60);
    EXPECT_PRED2(Near, At(), Vector3(15, 0, 14));
    ro->transform()->set_position(Vector3(10, 0, 10));
  }
}

TEST_F(PlayerControllerTest, ARoleStopsOnlyWhenNoMoveIsLeftInTheListsOrTheQueue) {
  c->AddMove(Vector3(10.5f, 0, 10), 1, DueStamp());
  // Stamped a second ahead, this record is not due for 1.3 s, so it is still queued when the first
  // walk arrives within ten frames (0.2 s).
  c->AddMove(Vector3(11, 0, 10), 1, Now() + 1);
  Steps(10);
  EXPECT_PRED2(Near, At(), Vector3(10.5f, 0, 10));
  EXPECT_TRUE(ro->IsMove);  // the queued walk keeps it walking
  c->ActionDatas.clear();
  c->AddMove(Vector3(11, 0, 10), 1, DueStamp());
  c->AddSkillStop(3, Now() + 1);
  Steps(10);
  EXPECT_PRED2(Near, At(), Vector3(11, 0, 10));
  EXPECT_FALSE(ro->IsMove);  // a skill record does not
}

TEST_F(PlayerControllerTest, AFullyHiddenPlayerFreezesItsQueueAndItsMoves) {
  c->AddMove(Vector3(20, 0, 10), 1, DueStamp());
  Step();
  Step();
  const Vector3 at = At();
  ro->HideStop = true;
  // This record is due already but stays queued while the role is hidden; one frame after it shows
  // again, both the record and the walk go on.
  c->AddSpeedChange(9, DueStamp());
  Steps(10);
  EXPECT_PRED2(Near, At(), at);
  EXPECT_EQ(c->ActionDatas.size(), 1u);
  ro->HideStop = false;
  Step();
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 9);
  EXPECT_GT(At().x, at.x);
}

TEST_F(PlayerControllerTest, ABlinkDropsThePendingMovesAndTheNextGlideStartsAfresh) {
  c->AddForceMove(Vector3(40, 0, 10), 5, DueStamp(), 3, 0, false);
  Steps(20);
  ASSERT_NE(c->ForceBeginEndBeginTime, replay::kLargest);
  c->AddBlink(Vector2(30, 30), 4, 0, nullptr, DueStamp());
  Step();
  EXPECT_TRUE(ListsEmpty());
  EXPECT_EQ(c->ForceBeginEndBeginTime, replay::kLargest);
  EXPECT_PRED2(Near, At(), Vector3(30, 0, 30));
  // The next glide starts where the blink ended, with its whole duration ahead.
  c->AddForceMove(Vector3(36, 0, 30), 5, DueStamp(), 3, 0, false);
  // A start time left over from the dropped glide would put the role partway along at once. A
  // fresh one gives no progress in the first frame and 3 units after 50 more (1 s).
  Step();
  EXPECT_PRED2(Near, At(), Vector3(30, 0, 30));
  Steps(50);
  EXPECT_NEAR(At().x, 33, 0.05f);
}

TEST_F(PlayerControllerTest, AServerClockOfMillionsOfSecondsKeepsStampsToTheHundredth) {
  // A float near 8.4 million steps by whole seconds, so a stamp that passed through one would lose
  // the 0.3 - 0.25 = 0.05 s left here. Two frames (0.04 s) must not play the record, the third
  // (0.06 s) must.
  ticks = static_cast<std::int64_t>(8400000.37 * static_cast<double>(engine::TimeSpan::TicksPerSecond));
  // The role queues a skill stop that is due in 0.05 s.
  ro->OnSkillStop(3, Now() - 0.25);
  ASSERT_EQ(c->ActionDatas.size(), 1u);
  Steps(2);  // 0.04 s
  EXPECT_EQ(c->counts.RecordsDispatched, 0);
  Step();
  EXPECT_EQ(c->counts.RecordsDispatched, 1);
}

// --- Handlers ----------------------------------------------------------------------------------

class PlayerHandlersTest : public PlayerControllerTest {
 protected:
  void SetUp() override {
    PlayerControllerTest::SetUp();
    // A chain skill plays nothing for an action without a row, and the speed of 30 turns each
    // distance into a flight time.
    auto row = std::make_shared<RoleActionRow>();
    row->ID = kAction;
    RolesPorts::SkillActions().actionTabs[kAction] = row;
    fireBalls.speeds[kAction] = 30;
  }
  void TearDown() override {
    RolesPorts::SkillActions().actionTabs.clear();
    PlayerControllerTest::TearDown();
  }
  static RecordingActionPlayer& Played(RoleObject* r) { return dynamic_cast<RecordingActionPlayer&>(*r->ActionPlayer); }
  // The targets of the plays of `r` at that timing.
  static std::vector<RoleObject*> PlayedToward(RoleObject* r, int32_t timing) {
    std::vector<RoleObject*> out;
    for (const auto& a : Played(r).Played)
      if (a.time == timing) out.push_back(a.target.get());
    return out;
  }
  static constexpr int32_t kAction = 600, kSkillLink = 22, kSkillChain = 27;
};

TEST_F(PlayerHandlersTest, ALinkSkillPlaysEachPairOfPresentNeighbours) {
  RoleObject* a = Monster(10, Vector3(20, 0, 10));
  RoleObject* b = Monster(11, Vector3(30, 0, 10));
  RoleObject* d = Monster(12, Vector3(40, 0, 10));
  c->AddUseLinkSkill(kAction, {a, b, d}, DueStamp());
  // The missing middle role leaves no pair: were the gap bridged, the plays of `a` would list `d`
  // as well. A single role has no neighbour.
  c->AddUseLinkSkill(kAction, {a, nullptr, d}, DueStamp());
  c->AddUseLinkSkill(kAction, {a}, DueStamp());
  Steps(3);
  EXPECT_EQ(PlayedToward(a, kSkillLink), std::vector<RoleObject*>{b});
  EXPECT_EQ(PlayedToward(b, kSkillLink), std::vector<RoleObject*>{d});
  EXPECT_TRUE(PlayedToward(d, kSkillLink).empty());
  EXPECT_TRUE(PlayedToward(ro, kSkillLink).empty());
}

// A flight lasts its distance over the speed of 30: 15, 30 and 45 units give 0.5, 1 and 1.5 s. The
// next hop begins when the flight before it ends, so the frame counts bracket each arrival: 24
// frames (0.48 s) are too few, 26 are enough. A target gets the caster's id when the hop toward it
// starts.
TEST_F(PlayerHandlersTest, AChainHopsFromTheCasterAlongItsTargetsAfterEachFlight) {
  RoleObject* a = Monster(10, Vector3(25, 0, 10));   // 15 from the caster
  RoleObject* b = Monster(11, Vector3(55, 0, 10));   // 30 on
  RoleObject* d = Monster(12, Vector3(100, 0, 10));  // 45 on
  c->AddUseChainSkill(kAction, {a, b, d}, DueStamp());
  Step();
  ASSERT_EQ(PlayedToward(ro, kSkillChain), std::vector<RoleObject*>{a});
  EXPECT_FLOAT_EQ(*Played(ro).Played.back().damageTime, 0.5f);
  for (RoleObject* r : {a, b, d}) EXPECT_EQ(r->ChainSkillAttackUserID(), r == a ? ro->UserId : 0u);
  Steps(24);  // 0.48 s
  EXPECT_TRUE(PlayedToward(a, kSkillChain).empty());
  Steps(2);
  ASSERT_EQ(PlayedToward(a, kSkillChain), std::vector<RoleObject*>{b});
  EXPECT_FLOAT_EQ(*Played(a).Played.back().damageTime, 1);
  EXPECT_EQ(b->ChainSkillAttackUserID(), ro->UserId);
  Steps(48);
  EXPECT_TRUE(PlayedToward(b, kSkillChain).empty());
  Steps(3);
  ASSERT_EQ(PlayedToward(b, kSkillChain), std::vector<RoleObject*>{d});
  EXPECT_FLOAT_EQ(*Played(b).Played.back().damageTime, 1.5f);
  EXPECT_EQ(d->ChainSkillAttackUserID(), ro->UserId);
  EXPECT_EQ(c->counts.ChainHops, 3);

  // A second chain stops the first at once and starts from its own first hop.
  for (RoleObject* r : {ro, a, b, d}) Played(r).Played.clear();
  c->AddUseChainSkill(kAction, {a, b, d}, DueStamp());
  Step();
  // `d` is 90 units from the caster, a flight of 3 s. The 250 frames are 5 s, enough for the hop
  // from `d` to `b` and for a leftover of the first chain to show at `a`.
  c->AddUseChainSkill(kAction, {d, b}, DueStamp());
  Step();
  EXPECT_EQ(PlayedToward(ro, kSkillChain), (std::vector<RoleObject*>{a, d}));
  Steps(250);
  EXPECT_TRUE(PlayedToward(a, kSkillChain).empty());
  EXPECT_EQ(PlayedToward(d, kSkillChain), std::vector<RoleObject*>{b});

  // One target, or an action without a row, plays nothing.
  Played(ro).Played.clear();
  c->AddUseChainSkill(kAction, {a}, DueStamp());
  c->AddUseChainSkill(kAction + 1, {a, b}, DueStamp());
  Steps(3);
  EXPECT_TRUE(PlayedToward(ro, kSkillChain).empty());
}

TEST_F(PlayerHandlersTest, AWeaponStageReplayNamesItsTargetOrZero) {
  RoleObject* a = Monster(10, Vector3(25, 0, 10));
  c->AddClientSkill(Vector3(1, 2, 3), Vector3(4, 5, 6), 3, 1, nullptr, DueStamp());
  c->AddClientSkill(Vector3(1, 2, 3), Vector3(4, 5, 6), 3, 2, a, DueStamp());
  Steps(2);
  EXPECT_EQ(stages.Calls, (std::vector<std::string>{"PlayAction(3,1,2,0)", "PlayAction(3,2,2,10)"}));
}

TEST_F(PlayerHandlersTest, AFirstPersonSeatDropsThePendingMovesAndAnotherSeatKeepsThem) {
  RoleObject* bus = Monster(20, Vector3(12, 0, 10));
  IRoleVehicles vehicles;
  for (auto [seatid, view] : {std::pair{1, BusSeatTab::CameraType::FirstPerson},
                              std::pair{2, BusSeatTab::CameraType::None}}) {
    auto seat = std::make_shared<BusSeatTab>();
    seat->Id = seatid;
    seat->ViewType = view;
    vehicles.seats[seatid] = seat;
  }
  // The port is given the address of a local object, so it is reset at the end of the test, before
  // that object goes away.
  RolesPorts::SetVehicles(&vehicles);
  // Each round queues a long walk and then the boarding, and takes two frames for the two records.
  // Clearing the moves keeps the walk that survives seat 2 out of the check for seat 1.
  for (int seatid : {2, 1}) {
    c->AddMove(Vector3(50, 0, 10), 1, DueStamp());
    c->AddGetOnBus(bus, seatid, false, DueStamp());
    Steps(2);
    EXPECT_EQ(c->MoveTypeList.empty(), seatid == 1) << seatid;
    c->ClearMoveData();
  }
  RolesPorts::SetVehicles(nullptr);
}
