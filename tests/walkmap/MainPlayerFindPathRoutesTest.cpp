#include <gtest/gtest.h>

#include "core/MapConfig.h"
#include "engine/physics/Collider.h"
#include "walkmap/AutoMoveFixture.h"

using engine::Vector2;
using engine::Vector3;
using walktest::AutoMoveTest;
using walktest::ExpectNear;
using walktest::kBuildingLayer;
using Strings = std::vector<std::string>;
using Points = std::vector<Vector2>;

namespace {

// The exit point from map `from` toward map `to`, as the tables below write it.
Vector2 Exit(int from, int to) { return Vector2(10.0f + from, static_cast<float>(to)); }

class MainPlayerFindPathRoutesTest : public AutoMoveTest {
 protected:
  void SetUp() override {
    AutoMoveTest::SetUp();
    role->riding = true;
  }
  // Exit lists: map id to its neighbours in column order, each exit at Exit(map, neighbour).
  void ExitLists(const std::vector<std::pair<int, std::vector<int>>>& lists) {
    std::string text = "ID\tChangeMapList\r\n";
    for (const auto& [map, next] : lists) {
      text += std::to_string(map) + "\t";
      for (std::size_t k = 0; k < next.size(); ++k) {
        const Vector2 e = Exit(map, next[k]);
        text += (k ? "|" : "") + std::to_string(next[k]) + ";" + std::to_string(e.x) + ";" + std::to_string(e.y);
      }
      text += "\r\n";
    }
    NewConfigInstance<MapConfig>()->LoadConfig(text);
  }
  void ExpectRoute(const Points& want) {
    const Points& got = MainPlayerFindPathController::Route().mapPath;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) ExpectNear(got[k], want[k], "leg " + std::to_string(k));
  }
  void Block(Vector3 center, Vector3 size) {
    engine::GameObject* go = engine::GameObject::Create("block");
    go->set_layer(kBuildingLayer);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = center;
    box->size = size;
  }
  // A way line along x at height 10 from x = 5 in steps of 5, with its loop indices.
  std::shared_ptr<BusWayClientTab> WayLine(int id, int points, int loopStart, int loopEnd) {
    auto tab = std::make_shared<BusWayClientTab>();
    tab->Id = id;
    for (int k = 0; k < points; ++k) tab->Points.emplace_back(5.0f + 5 * k, 10, 20);
    tab->m_iLoopStartIndex = loopStart;
    tab->m_iLoopEndIndex = loopEnd;
    WalkMapPorts::BusWays().rows[id] = tab;
    return tab;
  }
  const Vector2 end{30, 35};
};

}  // namespace

TEST_F(MainPlayerFindPathRoutesTest, TheDepthFirstSearchRelinksAMapReachedInFewerHops) {
  // S 1, A 2, B 3, C 4, D 5, T 6: T is first reached through A, C and D; B then relinks D.
  scene.map = 1;
  ExitLists({{1, {2, 3}}, {2, {4}}, {4, {5}}, {5, {6}}, {3, {5}}});
  EXPECT_GT(paths->FindPath(end, 6, false, false, 0), 0);
  ExpectRoute({Exit(1, 3), Exit(3, 5), Exit(5, 6), end});
  EXPECT_TRUE(MainPlayerFindPathController::Route().isMapFindPath);
  EXPECT_EQ(Calls(), Strings{"OnFindPathMove 2"});
  ExpectNear(paths->wayPath->back(), Exit(1, 3));

  // S 1, A 2, B 3, F 4, C 5, D 6, E 7, X 8, T 9, G1 10, G2 11, G3 12: B relinks E but not X or T;
  // F reaches T in five hops and relinks it, though S, B, E, X, T has four.
  paths->Stop();
  ExitLists({{1, {2, 3, 4}}, {2, {5}}, {5, {6}}, {6, {7}}, {7, {8}}, {8, {9}}, {3, {7}},
             {4, {10}}, {10, {11}}, {11, {12}}, {12, {9}}});
  paths->FindPath(end, 9, false, false, 0);
  ExpectRoute({Exit(1, 4), Exit(4, 10), Exit(10, 11), Exit(11, 12), Exit(12, 9), end});
}

TEST_F(MainPlayerFindPathRoutesTest, ARequestForTheCurrentMapIsThePlainRequest) {
  MainPlayerFindPathController::Route().mapPath = {Vector2(1, 1)};
  MainPlayerFindPathController::Route().isMapFindPath = true;
  EXPECT_FLOAT_EQ(paths->FindPath(Vector2(15, 20), 1001, false, false, 2.5f), 10);
  const auto& route = MainPlayerFindPathController::Route();
  EXPECT_FALSE(route.isMapFindPath);
  EXPECT_TRUE(route.mapPath.empty());
  EXPECT_EQ(route.mapIndex, 0);
  EXPECT_FLOAT_EQ(route.findPathRadius, 2.5f);
  EXPECT_EQ(paths->state(), T::FindPath);
}

TEST_F(MainPlayerFindPathRoutesTest, ALegWaitsAtItsExitAndTheEndMapWalksOn) {
  scene.map = 1;
  ExitLists({{1, {2}}, {2, {3}}});
  paths->FindPath(end, 3, false, false, 0);
  Calls();
  // The first leg never ends while legs follow: the player waits at the exit.
  Frame(120);
  EXPECT_EQ(paths->state(), T::FindPath);
  ExpectNear(Vector2(role->at().x, role->at().z), Exit(1, 2), "at the exit", 0.3f);

  scene.map = 2;
  paths->OnChangeScene();
  EXPECT_EQ(MainPlayerFindPathController::Route().mapIndex, 1);
  EXPECT_EQ(Calls(), (Strings{"ClearWayPoint", "OnFindPathMove 2"}));
  ExpectNear(paths->wayPath->back(), Exit(2, 3));

  // The end map's end point lies off its walk map: length 0, still in FindPath.
  MainPlayerFindPathController::Route().mapPath.back() = Vector2(100, 100);
  scene.map = 3;
  paths->OnChangeScene();
  EXPECT_EQ(Calls(), (Strings{"ClearWayPoint", "EnterNewMapFindPath 0"}));
  EXPECT_EQ(paths->state(), T::FindPath);
}

TEST_F(MainPlayerFindPathRoutesTest, ArrivingInAnUnexpectedMapPlansAgainFromThere) {
  scene.map = 1;
  ExitLists({{1, {2}}, {2, {3}}, {4, {3}}});
  paths->FindPath(end, 3, false, false, 0);
  Calls();
  scene.map = 4;  // a teleport elsewhere: map 2's exit would lead nowhere here
  paths->OnChangeScene();
  ExpectRoute({Exit(4, 3), end});
  ExpectNear(paths->wayPath->back(), Exit(4, 3));
  EXPECT_EQ(MainPlayerFindPathController::Route().mapIndex, 0);

  // From a map with no way to the end the move stops.
  scene.map = 5;
  paths->OnChangeScene();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_FALSE(MainPlayerFindPathController::Route().isMapFindPath);
  EXPECT_GT(Control().Stops, 0);
}

TEST_F(MainPlayerFindPathRoutesTest, ATransferWaitWalksOnWhereverItLands) {
  scene.map = 1;
  ExitLists({{1, {2}}});
  EXPECT_EQ(paths->JumpMapFindPath(Vector2(20, 20), 7, false, 1), 0);
  EXPECT_TRUE(paths->IsJumpMapTrans());
  Frame(2);
  EXPECT_EQ(paths->state(), T::None) << "TransMap ends by itself";
  EXPECT_TRUE(paths->IsJumpMapTrans());
  scene.map = 9;
  paths->OnChangeScene();
  EXPECT_EQ(paths->state(), T::FindPath);
  ExpectNear(paths->wayPath->back(), Vector2(20, 20));

  // Without a route and without the jump, the request stops the move.
  paths->Stop();
  EXPECT_EQ(paths->FindPath(end, 8, false, false, 0), 0);
  EXPECT_EQ(paths->state(), T::None);
  // With the jump it waits for a transfer, standing still in FindPath.
  EXPECT_EQ(paths->FindPath(end, 8, false, true, 0), 0);
  EXPECT_EQ(paths->state(), T::FindPath);
  EXPECT_EQ(MainPlayerFindPathController::Route().mapIndex, -1);
}

TEST_F(MainPlayerFindPathRoutesTest, LandingPointsUnderClosedSkyAreSkippedWithoutASearch) {
  // A roof close over the end's flight point; a canopy over the sky of every landing point left open.
  Block(Vector3(50, 12, 13), Vector3(4, 2, 6));
  Block(Vector3(50, 21, 20), Vector3(16, 2, 16));
  Place(Vector3(5, 30, 20));
  std::optional<std::vector<Vector3>> probe = std::vector<Vector3>();
  const uint64_t start = map->CastCount();
  EXPECT_FALSE(map->FlyFindPath(Vector3(5, 30, 20), Vector2(50, 20), 6, probe));
  const uint64_t search = map->CastCount() - start;

  const uint64_t before = map->CastCount();
  paths->FindPath(Vector2(50, 20), true);
  // One ground query per landing point, no flight search for any of them.
  EXPECT_EQ(map->CastCount() - before, search + 12);
  EXPECT_EQ(paths->state(), T::FindPath) << "walks, and flies again later";
  EXPECT_TRUE(paths->flyReFindPath);
  EXPECT_FALSE(paths->m_bFlyJoinFindPathState);
}

TEST_F(MainPlayerFindPathRoutesTest, AnOpenLandingPointIsFlownToAndTheWalkFollowsTheDismount) {
  Block(Vector3(50, 12, 13), Vector3(4, 2, 6));  // the end's own flight point is closed
  Place(Vector3(5, 30, 20));
  EXPECT_GT(paths->FindPath(Vector2(50, 20), true), 0);
  EXPECT_EQ(paths->state(), T::FlyFindPath);
  ExpectNear(paths->flyWayPath->back(), Vector3(50, 7, 26), "the first landing point, along +y");
  EXPECT_TRUE(paths->m_bFlyJoinFindPathState);
  ExpectNear(paths->m_vecFlyJoinFindPathTargetPosition, Vector3(50, 20, 0));
  Place(Vector3(50, 0, 26));
  paths->UpdateFlyJoinFindPathState();
  EXPECT_EQ(paths->state(), T::FindPath);
  ExpectNear(paths->wayPath->back(), Vector2(50, 20));
  EXPECT_FALSE(paths->m_bFlyJoinFindPathState);
}

TEST_F(MainPlayerFindPathRoutesTest, AutoFlightCirclesItsLoopUntilSwitchedOff) {
  role->seat = walktest::TestRole::SeatState::Sit;
  Place(Vector3(5, 10, 20));
  WayLine(12, 5, 1, 3);
  paths->BeginAutoFly(12);
  EXPECT_EQ(paths->state(), T::AutoFly);
  EXPECT_EQ(paths->autoFlyIndex, 0);
  paths->SetFlyLoopState(12, true);
  float farthest = 0;
  for (int n = 0; n < 300; ++n) {
    Frame();
    farthest = std::max(farthest, role->at().x);
  }
  EXPECT_LE(farthest, 20.2f) << "the loop turns back at index 3";
  EXPECT_GE(paths->autoFlyIndex, 1);
  EXPECT_TRUE(Calls().empty());
  paths->Stop();
  EXPECT_EQ(paths->state(), T::AutoFly) << "Stop leaves automatic flight alone";

  paths->SetFlyLoopState(12, false);
  for (int n = 0; n < 150 && paths->autoFlyIndex < 4; ++n) Frame();
  EXPECT_EQ(paths->autoFlyIndex, 4);
  Frame(123);  // "OnAutoFlyEnd" at once and every 2 s
  EXPECT_EQ(Calls(), (Strings{"OnAutoFlyEnd", "OnAutoFlyEnd", "OnAutoFlyEnd"}));

  paths->StopAutoFly();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_EQ(Calls(), Strings{"ClearWayPoint"});
  EXPECT_FALSE(role->fastSpeed);
  paths->ClickGround(Vector3(20, 0, 20));
  paths->StopAutoFly();
  EXPECT_EQ(paths->state(), T::ClickGround) << "outside AutoFly nothing happens";
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MainPlayerFindPathRoutesTest, AWayLineMustHaveALegAndItsLoopInsideIt) {
  role->seat = walktest::TestRole::SeatState::Sit;
  Place(Vector3(5, 10, 20));
  WayLine(3, 1, 0, 0);
  paths->BeginAutoFly(3);
  EXPECT_EQ(paths->state(), T::None) << "one point is no line";
  paths->BeginAutoFly(404);
  EXPECT_EQ(paths->state(), T::None);

  WayLine(4, 4, 2, 9);
  paths->BeginAutoFly(4);
  paths->SetFlyLoopState(4, true);
  for (int n = 0; n < 150 && paths->autoFlyIndex < 3; ++n) Frame();
  EXPECT_EQ(paths->autoFlyIndex, 3) << "flown without the loop";
  WayLine(5, 4, 3, 3);
  paths->SetFlyLoopState(5, true);
  paths->StopAutoFly();
  Place(Vector3(5, 10, 20));
  paths->BeginAutoFly(5);
  for (int n = 0; n < 150 && paths->autoFlyIndex < 3; ++n) Frame();
  EXPECT_EQ(paths->autoFlyIndex, 3);
  int loops = 0;
  for (const std::string& e : errors) loops += e.find("flown without the loop") != std::string::npos;
  EXPECT_EQ(loops, 2) << "once per way line";
}
