// The one-shot movers: the curve and rotation in between, the delayed zero-length move that
// lands on the first frame after its delay and never at time scale 0, DelayCall's cancel, two
// movers on one object, waiting while inactive, a bad path, and the panels' port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "toolkit/ToolkitTestUtil.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/tween/TweenLite.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Runs movers on simulated frames: a test starts one on an object, advances the clock with
// Step(frames, seconds), then reads the transform and what the callbacks recorded. SetUp makes a
// fresh target under the UI root and runs one frame before any mover starts. Callbacks capture
// test locals by reference, so a count or list shows both whether and in what order they ran. Time
// scale is global, so TearDown puts it back to 1 for the next test.
class TweenLiteTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    go = AddChild("Mover", rootGo);
    Step(1, 0.1);  // game time runs
  }
  void TearDown() override { engine::Time::set_timeScale(1); }
  int Movers() const { return static_cast<int>(go->GetComponents<TweenLite>().size()); }

  GameObject* go = nullptr;
};

constexpr int kBessel = static_cast<int>(TweenLite::eMoveType::eBessel);
constexpr int kRotate = static_cast<int>(TweenLite::eMoveType::eRotate);
constexpr int kLocalLine = static_cast<int>(TweenLite::eMoveType::eLocalLine);

// For positions in between, where summed frame times leave rounding error; end positions are
// compared exactly instead.
void ExpectNear(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.z, want.z, 1e-3);
}

TEST_F(TweenLiteTest, CurveAndLongWayRotationInBetweenAndExactEnds) {
  int ended = 0;
  // The middle point pulls the curve without lying on it. At half time the weights are 0.25, 0.5
  // and 0.25, so y is 0.5 * 2 = 1 and x is 0.5 * 1 + 0.25 * 2 = 1.
  TweenLite::BesselMove(go, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, 1, 0, [&] { ++ended; }, kBessel);
  Step(5, 0.1);  // half way
  ExpectNear(go->transform()->position(), {1, 1, 0});
  // Elapsed time reaches 0.5 + 0.6 = 1.1 of 1 second, so the exact match below needs progress to
  // be capped at the end.
  Step(2, 0.3);  // overshoots: lands on the end
  EXPECT_EQ(go->transform()->position(), Vector3(2, 0, 0));
  EXPECT_EQ(ended, 1);
  Step();
  EXPECT_EQ(Movers(), 0);

  GameObject* spinner = AddChild("Spinner", rootGo);
  // The angles are interpolated as plain numbers: half way from 350 to 10 is 180. A shortest-arc
  // rotation would pass through 0 instead.
  TweenLite::MoveTo(spinner, {0, 350, 0}, {0, 10, 0}, 1, 0, nullptr, kRotate);
  Step(5, 0.1);
  EXPECT_LT(Quaternion::Angle(spinner->transform()->rotation(), Quaternion::Euler(0, 180, 0)), 0.1f);
  Step(6, 0.1);
  EXPECT_LT(Quaternion::Angle(spinner->transform()->rotation(), Quaternion::Euler(0, 10, 0)), 0.01f);
}

TEST_F(TweenLiteTest, ZeroLengthMoveEndsOnTheFirstFrameAfterItsDelayAndNeverAtTimeScaleZero) {
  int ended = 0;
  TweenLite::MoveTo(go, {0, 0, 0}, {5, 0, 0}, 0, 0.5f, [&] { ++ended; }, kLocalLine);
  // 0.4 seconds is still inside the 0.5 delay; the next two frames bring it to 0.6, clear of
  // rounding at the boundary.
  Step(4, 0.1);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
  Step(2, 0.1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(5, 0, 0));

  GameObject* held = AddChild("Held", rootGo);
  int heldEnded = 0;
  TweenLite::MoveTo(held, {0, 0, 0}, {5, 0, 0}, 0, 0.5f, [&] { ++heldEnded; }, kLocalLine);
  engine::Time::set_timeScale(0);
  // Three unscaled seconds pass, far beyond the delay, so a delay counted in unscaled time would
  // fail here.
  Step(30, 0.1);
  EXPECT_EQ(heldEnded, 0);
  engine::Time::set_timeScale(1);
  Step(6, 0.1);
  EXPECT_EQ(heldEnded, 1);
}

TEST_F(TweenLiteTest, DelayCallCancelsARunningMotionAndTwoMovesBothCallBack) {
  std::vector<std::string> told;
  TweenLite::MoveTo(go, {0, 0, 0}, {10, 0, 0}, 1, 0, [&] { told.push_back("move"); }, kLocalLine);
  Step(2, 0.1);
  TweenLite::DelayCall(go, 0.3f, [&] { told.push_back("delay"); });
  // Two seconds outlast both the 0.3 delay and the 0.8 the move had left, so a missing "move"
  // means it was cancelled, not just late.
  Step(20, 0.1);
  EXPECT_EQ(told, (std::vector<std::string>{"delay"}));
  EXPECT_LT(go->transform()->localPosition().x, 10);
  EXPECT_EQ(Movers(), 0);

  told.clear();
  TweenLite::MoveTo(go, {0, 0, 0}, {1, 0, 0}, 0.2f, 0, [&] { told.push_back("a"); }, kLocalLine);
  // Unlike DelayCall, a second MoveTo leaves the first running; the different durations fix the
  // callback order.
  TweenLite::MoveTo(go, {0, 0, 0}, {0, 1, 0}, 0.4f, 0, [&] { told.push_back("b"); }, kLocalLine);
  EXPECT_EQ(Movers(), 2);
  Step(6, 0.1);
  EXPECT_EQ(told, (std::vector<std::string>{"a", "b"}));

  // Clear takes a mover without its callback; an object without one is left alone.
  told.clear();
  TweenLite::MoveTo(go, {0, 0, 0}, {1, 0, 0}, 0, 0, [&] { told.push_back("cleared"); }, kLocalLine);
  TweenLite::Clear(go);
  Step(2, 0.1);
  TweenLite::Clear(go);
  EXPECT_TRUE(told.empty());
}

TEST_F(TweenLiteTest, InactiveObjectWaitsThenJumpsAndABadPathEndsWithoutMoving) {
  TweenLite::MoveTo(go, {0, 0, 0}, {10, 0, 0}, 1, 0, nullptr, kLocalLine);
  go->SetActive(false);
  // The clock keeps counting while the object is inactive: 0.7 seconds here plus one active frame
  // gives 0.8, hence x = 8.
  Step(7, 0.1);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
  go->SetActive(true);
  Step(1, 0.1);
  ExpectNear(go->transform()->localPosition(), {8, 0, 0});

  GameObject* other = AddChild("Other", rootGo);
  int ended = 0;
  other->transform()->set_position({3, 3, 3});
  // Two points are one short of the curve used above, so the mover goes away without touching the
  // position or calling back.
  TweenLite::BesselMove(other, {{0, 0, 0}, {1, 1, 1}}, 1, 0, [&] { ++ended; }, kBessel);
  Step();
  EXPECT_EQ(other->transform()->position(), Vector3(3, 3, 3));
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(other->GetComponents<TweenLite>().empty());

  // Destroyed with its object: no callback.
  GameObject* doomed = AddChild("Doomed", rootGo);
  TweenLite::MoveTo(doomed, {0, 0, 0}, {1, 0, 0}, 0.5f, 0, [&] { ++ended; }, kLocalLine);
  engine::Object::Destroy(doomed);
  Step(8, 0.1);
  EXPECT_EQ(ended, 0);
}

TEST_F(TweenLiteTest, PanelsSlideThroughThePort) {
  bool ended = false;
  // After 0.3 of 0.5 seconds progress is 0.6, so x is -100 + 60 = -40.
  UiPorts::Tween().MoveTo(go, {-100, 0, 0}, {0, 0, 0}, 0.5f, 0, [&] { ended = true; }, ITweenLite::eLocalLine);
  Step(3, 0.1);
  ExpectNear(go->transform()->localPosition(), {-40, 0, 0});
  Step(3, 0.1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
  UiPorts::Tween().MoveTo(go, {0, 0, 0}, {1, 0, 0}, 0.5f, 0, nullptr, ITweenLite::eLocalLine);
  UiPorts::Tween().Clear(go);
  // Twice the duration passes, so an uncleared move would have reached x = 1.
  Step(10, 0.1);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
