// A scroll view after its release: momentum that carries the content on and dies out, springs
// that bring it back inside its view, scroll bars that drive it, and what scripts reach of it.
// Touches come through the input feed on 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "lua/State.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISpringPanel.h"

using engine::GameObject;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using namespace toolkit;
using DragEffect = UIScrollView::DragEffect;
using Movement = UIScrollView::Movement;

namespace {

constexpr double kFrame = 1.0 / 60;
// The whole glide a momentum m has left: SpringDampen's steps at strength 9 sum to this times m.
const float kGlidePerMomentum = 0.06f / -std::log(1.0f - 9 * 0.001f);

std::optional<std::string> ReadSupportChunk(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/luasupport/" + name + ".bytes", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 200 × 200 view (no softness) at the root's centre over a 1000 × 1000 content whose top edge
// is the view's top; the content takes touches and hands them to the view.
class ScrollMomentumTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    eventCamera->touchDragThreshold = 5;  // every 20 px move is a drag step
    viewGo = AddChild("View", rootGo);
    panel = viewGo->AddComponent<UIPanel>();
    panel->set_clipping(UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(Vector4(0, 0, 200, 200));
    panel->set_clipSoftness(Vector2(0, 0));
    view = viewGo->AddComponent<UIScrollView>();
    view->movement = Movement::Vertical;
    content = AddWidget("Content", viewGo, Vector3(0, -400, 0), 1000, 1000, 1, true);
    content->gameObject()->AddComponent<UIDragScrollView>();
    view->onMomentumMove.Add([this] { ++momentumSteps; });
    view->onStoppedMoving.Add([this] { ++stops; });
    Frame();
  }

  void Frame(int n = 1) { Step(n, kFrame); }
  void TouchAt(TouchPhase phase, float x, float y) {
    engine.inputFeed().Touch(0, phase, Pixel(x, y).x, Pixel(x, y).y);
    Frame();
  }
  // A press, `moves` moves of `dy` screen pixels a frame, and a release where the last one ended.
  void Fling(float dy, int moves = 3, float x = 0) {
    TouchAt(TouchPhase::Began, x, 0);
    for (int i = 1; i <= moves; ++i) TouchAt(TouchPhase::Moved, x, dy * i);
    TouchAt(TouchPhase::Ended, x, dy * moves);
  }
  float Y() const { return viewGo->transform()->localPosition().y; }
  float X() const { return viewGo->transform()->localPosition().x; }
  // Frames until the view tells it stopped (at most `limit`); the y after each.
  std::vector<float> FramesUntilStopped(int limit = 400) {
    std::vector<float> ys;
    const int before = stops;
    while (stops == before && static_cast<int>(ys.size()) < limit) {
      Frame();
      ys.push_back(Y());
    }
    return ys;
  }

  GameObject* viewGo = nullptr;
  UIPanel* panel = nullptr;
  UIScrollView* view = nullptr;
  UIWidget* content = nullptr;
  int momentumSteps = 0, stops = 0;
};

TEST_F(ScrollMomentumTest, AFlingGlidesOnWithShrinkingStepsAndStopsOnceAtTheEnd) {
  struct Case {
    const char* name;
    DragEffect effect;
    Movement movement;
    bool glides;
    float dragged;  // how far the drag itself moved the content along y
  };
  const Case cases[] = {
      {"Momentum", DragEffect::Momentum, Movement::Vertical, true, -60},
      {"MomentumAndSpring", DragEffect::MomentumAndSpring, Movement::Vertical, true, -60},
      {"None", DragEffect::None, Movement::Vertical, false, -60},
      {"horizontal", DragEffect::Momentum, Movement::Horizontal, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->dragEffect = c.effect;
    view->movement = c.movement;
    view->SetDragAmount(0, 0.5f, false);  // the middle: room both ways
    const float start = Y(), startX = X();
    momentumSteps = stops = 0;

    Fling(-20);  // the finger moves down 60 px: the content follows
    // The release frame takes the first momentum step already.
    if (!c.glides) {
      EXPECT_EQ(Y(), start + c.dragged);
      EXPECT_EQ(X(), startX);
      EXPECT_EQ(view->currentMomentum, Vector3(0, 0, 0));
      EXPECT_EQ(stops, 1);  // nothing carries it on: it stopped at the release
      Frame(30);
      EXPECT_EQ(Y(), start + c.dragged);
      EXPECT_EQ(momentumSteps, 0);
      EXPECT_EQ(stops, 1);
      continue;
    }
    EXPECT_LT(Y(), start + c.dragged);
    EXPECT_EQ(stops, 0);  // not at the release
    float last = Y(), lastStep = start + c.dragged - Y();
    const int stepsAtRelease = momentumSteps;
    EXPECT_EQ(stepsAtRelease, 1);
    const std::vector<float> ys = FramesUntilStopped();
    ASSERT_EQ(stops, 1);
    ASSERT_GT(ys.size(), 20u);
    for (std::size_t i = 0; i < ys.size(); ++i) {
      // Each step shorter than the one before (the last few are at the float's resolution).
      const float step = last - ys[i];
      EXPECT_GE(step, 0) << "frame " << i;
      if (step > 1e-3f) EXPECT_LT(step, lastStep) << "frame " << i;
      else EXPECT_LE(step, lastStep) << "frame " << i;
      last = ys[i];
      lastStep = step;
    }
    // One momentum step a frame from the release to the stop; then it stays put.
    EXPECT_EQ(momentumSteps, static_cast<int>(ys.size()) + 1);
    EXPECT_EQ(view->currentMomentum, Vector3(0, 0, 0));
    const float rest = Y();
    EXPECT_GT(start + c.dragged - rest, 30);  // it glided a good way
    EXPECT_LT(start + c.dragged - rest, 150);
    Frame(10);
    EXPECT_EQ(Y(), rest);
    EXPECT_EQ(stops, 1);
    EXPECT_NEAR(panel->clipOffset().y, -rest, 1e-3f);
  }
}

TEST_F(ScrollMomentumTest, ContentPulledPastTheTopSpringsBackUnlessRestrictedAtOnceOrHeld) {
  view->dragEffect = DragEffect::MomentumAndSpring;
  Fling(-20);  // from the top: its top edge 60 into the view
  // The release started the spring (its first step comes in the next frame) and stopped the
  // momentum; the content comes back over frames.
  EXPECT_EQ(view->currentMomentum.y, 0);
  EXPECT_EQ(Y(), -60);
  Frame();
  EXPECT_NEAR(Y(), -60 * std::exp(-8 * static_cast<float>(kFrame)), 1e-2f);
  float last = Y();
  const std::vector<float> ys = FramesUntilStopped();
  ASSERT_EQ(stops, 1);
  ASSERT_GT(ys.size(), 30u);
  for (float y : ys) {
    EXPECT_GE(y, last);
    EXPECT_LE(y, 1e-4f) << "past the top the other way";
    last = y;
  }
  EXPECT_NEAR(Y(), 0, 1e-4f);
  EXPECT_EQ(momentumSteps, 0);

  // Restricted at once while the spring runs.
  Fling(-20);
  Frame(3);
  ASSERT_LT(Y(), -1);
  EXPECT_TRUE(view->RestrictWithinBounds(true));
  EXPECT_NEAR(Y(), 0, 1e-4f);
  EXPECT_FALSE(view->RestrictWithinBounds(true));  // inside now

  // The spring stopped mid-way leaves the content where it is, and that is where it stops.
  Frame(80);
  stops = 0;
  Fling(-20);
  Frame(5);
  view->DisableSpring();
  const float held = Y();
  ASSERT_LT(held, -1);
  Frame(20);
  EXPECT_EQ(Y(), held);
  EXPECT_EQ(stops, 1);

  // A press holds a springing content where the finger caught it.
  view->RestrictWithinBounds(false);
  Frame(3);
  TouchAt(TouchPhase::Began, 0, 0);
  const float caught = Y();
  Frame(10);
  EXPECT_EQ(Y(), caught);
  TouchAt(TouchPhase::Ended, 0, 0);
  Frame(100);
  EXPECT_NEAR(Y(), 0, 1e-4f);
}

TEST_F(ScrollMomentumTest, ScriptsAndShortContentRestrictBySpringing) {
  // A scroll to a fraction past the end springs back to the end instead of snapping.
  view->SetScrollVal(1);
  EXPECT_EQ(Y(), 1000);
  Frame(100);
  EXPECT_EQ(Y(), 800);

  // Short content rests against the top on release, unless told not to.
  for (bool anchor : {true, false}) {
    SCOPED_TRACE(anchor);
    content->SetDimensions(1000, 100);
    content->transform()->set_localPosition(Vector3(0, 0, 0));  // top edge 50 below the view's
    view->InvalidateBounds();
    view->anchorOnSide = anchor;
    view->MoveRelative(Vector3(0, -Y(), 0));
    TouchAt(TouchPhase::Began, 0, 0);
    TouchAt(TouchPhase::Ended, 0, 0);
    Frame(100);
    EXPECT_EQ(Y(), anchor ? 50 : 0);
  }
}

TEST_F(ScrollMomentumTest, DraggingAVerticalScrollBarsThumbDrivesTheView) {
  auto* bg = AddWidget<UIWidget>("Bar", rootGo, Vector3(150, 0, 0), 20, 200, 10, true);  // above the content
  auto* bar = bg->gameObject()->AddComponent<UIScrollBar>();
  bar->backgroundWidget = bg;
  bar->fillDirection = UIProgressBar::FillDirection::TopToBottom;
  GameObject* thumb = AddChild("Thumb", bg->gameObject());
  bar->thumb = thumb->transform();
  view->verticalScrollBar = bar;
  view->UpdateScrollbars(true);
  Frame();
  EXPECT_EQ(bar->value(), 0);  // the content's top is in view

  // The thumb from the top of the bar to its middle.
  TouchAt(TouchPhase::Began, 150, 98);  // just inside its top edge
  TouchAt(TouchPhase::Moved, 150, 50);
  EXPECT_NEAR(bar->value(), 0.25f, 1e-3f);
  EXPECT_NEAR(Y(), 200, 1e-2f);
  TouchAt(TouchPhase::Moved, 150, 0);
  TouchAt(TouchPhase::Ended, 150, 0);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);
  // The content's middle is in the middle of the view: drag amount 0.5.
  EXPECT_NEAR(Y(), 400, 1e-2f);
  EXPECT_NEAR(view->bounds().center.y + Y(), 0, 1e-2f);
  EXPECT_NEAR(thumb->transform()->localPosition().y, 0, 1e-2f);
  view->UpdateScrollbars(true);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);

  // A fling moves the bar with the content.
  Fling(20);
  FramesUntilStopped();
  EXPECT_GT(bar->value(), 0.5f);
  EXPECT_NEAR(bar->value(), Y() / 800, 1e-3f);
}

TEST_F(ScrollMomentumTest, HitchesDestroyedPanelsAndHandlersThatDestroyTheViewDoNoHarm) {
  view->SetDragAmount(0, 0.5f, false);
  TouchAt(TouchPhase::Began, 0, 0);
  for (int i = 1; i <= 3; ++i) TouchAt(TouchPhase::Moved, 0, 20.0f * i);
  engine.inputFeed().Touch(0, TouchPhase::Ended, Pixel(0, 60).x, Pixel(0, 60).y);
  // A 5 s frame at the release: the content goes no further than the momentum could ever take it.
  const float m = view->currentMomentum.y, before = Y();
  ASSERT_GT(m, 0);
  Step(1, 5.0);
  EXPECT_GT(Y(), before);
  EXPECT_LE(Y() - before, m * kGlidePerMomentum + 1e-3f);
  EXPECT_TRUE(std::isfinite(Y()));

  // The panel goes mid-glide: the view moves nothing more.
  Fling(20);
  Frame(3);
  const float gliding = Y();
  ASSERT_NE(view->currentMomentum, Vector3(0, 0, 0));
  engine::Object::DestroyImmediate(panel);
  Frame(5);
  EXPECT_EQ(Y(), gliding);

  // A momentum handler that destroys the whole view.
  GameObject* other = AddChild("Other", rootGo);
  const engine::Ref<GameObject> otherRef(other);
  auto* otherPanel = other->AddComponent<UIPanel>();
  otherPanel->set_clipping(UIPanel::Clipping::SoftClip);
  auto* otherView = other->AddComponent<UIScrollView>();
  otherView->movement = Movement::Vertical;
  AddWidget("Rows", other, Vector3(0, -400, 0), 100, 1000, 1);
  Frame();
  otherView->SetDragAmount(0, 0.5f, false);
  otherView->onMomentumMove.Add([other] { engine::Object::DestroyImmediate(other); });
  otherView->Press(true);
  otherView->Drag(Vector2(0, 20));
  otherView->Press(false);
  Frame(3);
  EXPECT_EQ(otherRef.get(), nullptr);
}

TEST_F(ScrollMomentumTest, ScriptsHearTheMomentumAndTheStop) {
  auto state = lua::State::Create();
  state->SetLoader(&ReadSupportChunk);
  state->Bind();
  state->Start();
  state->DoString("function Keep(v) view = v end");
  state->CallFunction("Keep", view);
  state->DoString(R"(
    steps, stopped, finished, peak = 0, 0, 0, 0
    view.dragEffect = UIScrollView.DragEffect.Momentum
    view.onMomentumMove = function()
      steps = steps + 1
      peak = math.max(peak, math.abs(view.currentMomentum.y))
    end
    view.onStoppedMoving = function() stopped = stopped + 1 end
    view.onDragFinished = function() finished = finished + 1 end
  )");
  view->SetDragAmount(0, 0.5f, false);
  Fling(-20);
  Frame(200);
  lua::Results r = state->DoString("return steps, stopped, finished, peak");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_GT(r[0].ToInt64(), 20);
  EXPECT_EQ(r[1].ToInt64(), 1);
  EXPECT_EQ(r[2].ToInt64(), 1);
  EXPECT_GT(r[3].ToDouble(), 1);
  // Assigned handlers replace the native ones.
  EXPECT_EQ(momentumSteps, 0);
  EXPECT_EQ(stops, 0);

  // Restricted from a script, at once by default.
  view->MoveRelative(Vector3(0, -Y() - 40, 0));
  state->DoString("moved = view:RestrictWithinBounds(true)");
  EXPECT_EQ(Y(), 0);
  view->MoveRelative(Vector3(0, -40, 0));
  state->DoString("view:RestrictWithinBounds(false, true, true) view:DisableSpring()");
  Frame(5);
  EXPECT_EQ(Y(), -40);
  state.reset();
}

}  // namespace
