/*
 * Checks a tool that marks numbered rectangles on the ground under a camera looking straight down.
 * Most tests feed mouse, scroll and key input and step the player, so a click passes through the
 * camera's projection before it reaches the labeller; the last one calls Clicked directly, without
 * a camera. Two left clicks store a rectangle in `rectDic` under the next number, with `curState`
 * telling whether a first corner is pending. A right click drops a pending corner and removes at
 * most one rectangle.
 */
#include "tools/editors/RectEditorContoller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/log/CapturedLog.h"

using namespace engine;
using editors::RectEditorContoller;
using Stete = RectEditorContoller::Stete;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr int kLeft = 0, kRight = 1;

// The labeller on the main camera, over the ground plane it makes itself.
class RectEditorContollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    // The camera goes on before the labeller, which looks for one on its object as soon as it is
    // added and logs an error when there is none.
    camera = cam->AddComponent<Camera>();
    labeller = cam->AddComponent<RectEditorContoller>();
    Step();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(kFrame);
  }
  void Click(int button, float x, float z) {
    // Projects the ground point to the screen, the reverse of what the labeller does with the
    // mouse. This uses the camera as it stands now, so pans and zooms are taken into account.
    const Vector3 s = camera->WorldToScreenPoint({x, 0, z});
    engine.inputFeed().MousePos(s.x, s.y);
    engine.inputFeed().Mouse(button, true);
    // Press and release get a frame each, so that the next click is seen as a new press.
    Step();
    engine.inputFeed().Mouse(button, false);
    Step();
  }
  static void ExpectRect(const Rect& r, float x, float z, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, z, 1e-3);
    EXPECT_NEAR(r.width, w, 1e-3);
    EXPECT_NEAR(r.height, h, 1e-3);
  }
  std::vector<int> Numbers() const {
    std::vector<int> n;
    for (const auto& [number, r] : labeller->rectDic) n.push_back(number);
    return n;
  }

  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;
  RectEditorContoller* labeller = nullptr;
};

}  // namespace

TEST_F(RectEditorContollerTest, TheCameraLooksStraightDownFromAboveTheGround) {
  EXPECT_EQ(labeller->curCamera(), camera);
  EXPECT_TRUE(camera->orthographic());
  EXPECT_EQ(camera->orthographicSize(), 50);
  EXPECT_NEAR((camera->transform()->position() - Vector3(100, 200, 100)).magnitude(), 0, 1e-3)
      << "200 above the ground plane the labeller lays at height 0";
  EXPECT_NEAR(camera->transform()->forward().y, -1, 1e-5);
  EXPECT_NEAR(camera->transform()->up().z, 1, 1e-5);
  for (float d : camera->layerCullDistances) EXPECT_EQ(d, 2000);
  EXPECT_EQ(labeller->rectColor.normal.textColor, Color::red());
}

TEST_F(RectEditorContollerTest, TwoClicksInAnyCornerOrderGiveTheSameRectangleAndNumbersAreNotReused) {
  // Opposite corners in all three pairs that follow. (90, 110) and (110, 95) give the smallest x
  // and z, 90 and 95, as origin and 20 x 15 as size.
  Click(kLeft, 90, 110);
  EXPECT_EQ(labeller->curState, Stete::First);
  Click(kLeft, 110, 95);
  EXPECT_EQ(labeller->curState, Stete::None);
  Click(kLeft, 110, 95);
  Click(kLeft, 90, 110);
  Click(kLeft, 90, 95);
  Click(kLeft, 110, 110);
  Click(kLeft, 80, 90);
  Click(kLeft, 80, 100);  // zero width: stored too
  ASSERT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3}));
  for (int n : {0, 1, 2}) ExpectRect(labeller->rectDic.at(n), 90, 95, 20, 15);
  ExpectRect(labeller->rectDic.at(3), 80, 90, 0, 10);

  // A right click removes the first rectangle holding the point; numbers go on from 4.
  Click(kRight, 100, 100);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));
  Click(kRight, 80, 95);  // on the zero-width one's edge
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
  Click(kRight, 50.5f, 60);  // nothing there
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
  Click(kLeft, 95, 95);
  Click(kLeft, 96, 96);
  // The removed 0 and 3 are not handed out again; the counter only moves on.
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(labeller->curIndex, 5);

  // Each rectangle is outlined with four white lines on the ground, without depth test, and
  // numbered on screen in red.
  DebugLines::Current().Clear();
  Step();
  int white = 0;
  for (const DebugLine& l : DebugLines::Current().Lines()) {
    white += l.color == Color::white() && !l.depthTest;
    EXPECT_NEAR(l.start.y, 0.1f, 1e-3);  // on the ground plane, lifted
  }
  EXPECT_EQ(white, 12);
  std::vector<std::string> texts;
  for (const GuiCommand& c : engine.gui().commands()) {
    texts.push_back(c.text);
    EXPECT_EQ(c.style.textColor, Color::red());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "4"}));
}

TEST_F(RectEditorContollerTest, ARightClickCancelsAPendingCornerEvenWhenItRemovesNothing) {
  Click(kLeft, 90, 90);
  // The point lies in no rectangle, but the corner at (90, 90) is still forgotten. The left click
  // after it therefore starts a new rectangle at x 100 instead of completing one.
  Click(kRight, 120, 120);
  EXPECT_EQ(labeller->curState, Stete::None);
  Click(kLeft, 100, 100);
  EXPECT_TRUE(labeller->rectDic.empty());
  EXPECT_EQ(labeller->curState, Stete::First);
  EXPECT_NEAR(labeller->firstPos.x, 100, 1e-3);
}

TEST_F(RectEditorContollerTest, ZoomStopsAtTenAndThreeHundredAndTheKeysPanAtFortyUnitsASecond) {
  engine.inputFeed().Scroll(0.05f);
  Step();
  // Scroll times 200 times the frame time: 0.05 x 200 / 30 takes about 0.33 off the size of 50.
  EXPECT_NEAR(camera->orthographicSize(), 50 - 0.05f * 200 * kFrame, 1e-3);
  // Far more than the range needs, at about 667 units in one frame, so the size must stop at its
  // limit.
  engine.inputFeed().Scroll(100);
  Step(3);
  EXPECT_EQ(camera->orthographicSize(), 10);
  engine.inputFeed().Scroll(-100);
  Step(3);
  EXPECT_EQ(camera->orthographicSize(), 300);

  const Vector3 start = camera->transform()->position();
  engine.inputFeed().Key(KeyCode::D, true);
  engine.inputFeed().Key(KeyCode::W, true);
  Step(3);
  engine.inputFeed().Key(KeyCode::D, false);
  engine.inputFeed().Key(KeyCode::W, false);
  Step();
  const Vector3 moved = camera->transform()->position() - start;
  EXPECT_NEAR(moved.x, moved.z, 1e-4) << "diagonal";
  // Three frames at 40 units a second make 4 units along the diagonal, about 2.83 on each axis.
  // The extra frame after the keys are released adds nothing.
  EXPECT_NEAR(moved.magnitude(), 40 * 3 * kFrame, 1e-3) << "normalised, not faster";
  EXPECT_NEAR(moved.y, 0, 1e-5);
}

TEST(RectEditorContollerAlone, WithoutACameraOnItsObjectItSaysSoAndStillMarks) {
  Engine engine;
  logtest::CapturedLog log;
  auto* labeller = GameObject::Create("Labeller")->AddComponent<RectEditorContoller>();
  EXPECT_EQ(log.Count(LogType::Error, "no camera"), 1);
  // Takes the ground point itself, as x and z, so no camera is needed to mark.
  labeller->Clicked(0, {1, 2});
  labeller->Clicked(0, {3, 1});
  ASSERT_EQ(labeller->rectDic.size(), 1u);
  // Corners (1, 2) and (3, 1) give the origin (1, 1), width 2 and height 1.
  EXPECT_EQ(labeller->rectDic.at(0), Rect(1, 1, 2, 1));
  labeller->Save();
  labeller->Load();
  EXPECT_EQ(labeller->rectDic.size(), 1u) << "Save and Load do nothing";
}
