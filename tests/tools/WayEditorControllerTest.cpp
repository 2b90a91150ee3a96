/*
 * A way-line editor works on a list of ways that it shares with its caller, and these tests feed
 * it clicks, drags and keys through player frames. SelectArea and SelectPoint choose by index;
 * then BeginEditorArea collects clicks for a new line, or BeginEditorPoint lets clicks move one
 * point. Points from a redraw wait in curPoints until SavaArea writes them into the shared list,
 * whereas a move changes the list at once. Results are read from the list, the debug lines and the
 * GUI record.
 */
#include "tools/editors/WayEditorController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/log/CapturedLog.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "EditorTestScene.h"

using namespace engine;
using editors::WayEditorController;
using editors::WayTab;
using Points = std::vector<Vector2>;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr int kOtherLayer = 9;
constexpr int kLeft = 0, kRight = 1;

// A way-line editor scene: flat ground at height 0 over [0, 40] x [0, 40] on layer 8, a main
// camera 30 above its middle, and two ways of one map handed to the editor.
class WayEditorControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edittest::MakeFlatGround();
    camera = edittest::MakeMainCamera({20, 30, 20});

    // The first number is the way's id and the second its map. The editor selects by position in
    // this list, so id 7 is way 0 and id 9 is way 1.
    ways = std::make_shared<std::vector<WayTab>>(std::vector<WayTab>{
        {7, 1001, {{10, 10}, {20, 10}}}, {9, 1001, {{5, 30}, {15, 30}, {25, 30}}}});
  }

  WayEditorController* MakeEditor() {
    // The camera is set up inside AddComponent, so a terrain or a log capture has to be in place
    // before this call.
    editor = GameObject::Create("Editor")->AddComponent<WayEditorController>();
    editor->SetWayData(ways);
    return editor;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(kFrame);
  }
  void Click(Vector3 world) {
    // Projected through the camera as it stands, so the click meets the given point only while
    // that point is in view.
    const Vector3 s = camera->WorldToScreenPoint(world);
    engine.inputFeed().MousePos(s.x, s.y);
    engine.inputFeed().Mouse(kLeft, true);
    Step();
    engine.inputFeed().Mouse(kLeft, false);
    Step();
  }
  static void ExpectPoints(const Points& got, const Points& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "point " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "point " << i;
    }
  }
  // The frame's debug lines of one colour.
  int LinesOf(const Color& colour) {
    // Cleared before the frame, so that only the lines of this one frame are counted.
    DebugLines::Current().Clear();
    Step();
    int n = 0;
    for (const DebugLine& l : DebugLines::Current().Lines()) n += l.color == colour;
    return n;
  }

  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;
  WayEditorController* editor = nullptr;
  WayEditorController::WayList ways;
};

}  // namespace

TEST_F(WayEditorControllerTest, CreationTurnsTheMainCameraStraightDownWithoutFog) {
  // Switched on first, so the check below shows that creation turns it off.
  RenderSettings::state().fog = true;
  MakeEditor();
  EXPECT_EQ(WayEditorController::Instance.get(), editor);
  for (float d : camera->layerCullDistances) EXPECT_EQ(d, 2000);
  EXPECT_EQ(camera->farClipPlane(), 2000);
  EXPECT_EQ(camera->transform()->forward(), Vector3(0, -1, 0));
  EXPECT_EQ(camera->transform()->position(), Vector3(20, 30, 20)) << "no terrain: the camera stays";
  EXPECT_FALSE(RenderSettings::state().fog);
  EXPECT_EQ(editor->linecolor.normal.textColor, Color::black());
  EXPECT_EQ(editor->areacolor.normal.textColor, Color::red());
}

TEST_F(WayEditorControllerTest, AnActiveTerrainPutsTheCameraOnTheGroundUnderItsMiddle) {
  auto* terrain = GameObject::Create("Terrain")->AddComponent<Terrain>();
  auto* td = Object::New<TerrainData>();
  // The middle of 40 by 30 is x 20, z 15; the camera drops from 30 to the ground there.
  td->set_size({40, 10, 30});
  terrain->terrainData = td;
  MakeEditor();
  EXPECT_NEAR((camera->transform()->position() - Vector3(20, 0, 15)).magnitude(), 0, 1e-3);
}

TEST_F(WayEditorControllerTest, ATerrainWithoutDataLeavesTheCameraWithAWarning) {
  GameObject::Create("Terrain")->AddComponent<Terrain>();
  logtest::CapturedLog log;
  MakeEditor();
  // Missing data is a warning in this editor, and the camera keeps its place.
  EXPECT_EQ(log.Count(LogType::Warning, "no data"), 1);
  EXPECT_EQ(camera->transform()->position(), Vector3(20, 30, 20));
}

TEST_F(WayEditorControllerTest, ClicksRedrawTheSelectedWayInPlaceWhichIsHiddenUntilSaved) {
  MakeEditor();
  Click({30, 0, 30});
  EXPECT_TRUE(editor->curPoints().empty()) << "a click while no mode is on changes nothing";
  ExpectPoints((*ways)[1].Positions, {{5, 30}, {15, 30}, {25, 30}});

  editor->SelectArea(0);
  editor->BeginEditorArea();
  ASSERT_TRUE(editor->isEditorArea());
  Click({4, 0, 4});
  Click({8, 0, 6});
  Click({12, 0, 4});
  // Takes back the latest click, (12, 4), so the next one follows (8, 6).
  editor->ReturnArea();
  Click({16, 0, 8});
  ExpectPoints(editor->curPoints(), {{4, 4}, {8, 6}, {16, 8}});
  // Until the save, the shared list still holds the old line.
  ExpectPoints((*ways)[0].Positions, {{10, 10}, {20, 10}});

  // While redrawn, the way's old line is not drawn: the new points in red, way 9 in blue.
  EXPECT_EQ(LinesOf(Color::red()), 2);
  EXPECT_EQ(LinesOf(Color::blue()), 2);

  editor->SavaArea();
  EXPECT_FALSE(editor->isEditorArea());
  EXPECT_TRUE(editor->curPoints().empty());
  ExpectPoints((*ways)[0].Positions, {{4, 4}, {8, 6}, {16, 8}});  // the caller's list, edited in place
  EXPECT_EQ(LinesOf(Color::red()), 2) << "the selected way, red";

  // Only layer 8 is ground: a click over a box on another layer lands on the ground below it.
  editor->BeginEditorArea();
  GameObject* box = GameObject::CreatePrimitive(PrimitiveType::Cube);
  box->set_layer(kOtherLayer);
  box->transform()->set_position({20, 5, 20});
  box->transform()->set_localScale({4, 4, 4});
  Click({20, 0, 20});
  ExpectPoints(editor->curPoints(), {{20, 20}});
}

TEST_F(WayEditorControllerTest, EditsOfMissingWaysOrPointsAndEmptyRedrawsAreHarmless) {
  MakeEditor();
  struct Case {
    const char* what;
    int way, point;
  } cases[] = {{"no such way", 5, 0}, {"a negative way", -1, 0}, {"no such point", 1, 3}, {"a negative point", 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Selecting accepts an index that does not exist; the check comes when an edit begins, which
    // then leaves the mode off.
    editor->SelectArea(c.way);
    editor->SelectPoint(c.point);
    editor->BeginEditorPoint();
    EXPECT_FALSE(editor->isEditorPoint());
    // Way 1 exists and only its point is missing, so a redraw of it would really begin.
    if (c.way != 1) {
      editor->BeginEditorArea();
      EXPECT_FALSE(editor->isEditorArea());
      editor->SavaArea();
    }
  }
  ExpectPoints((*ways)[0].Positions, {{10, 10}, {20, 10}});

  editor->ReturnArea();  // nothing to undo
  EXPECT_TRUE(editor->curPoints().empty());
  editor->SelectArea(1);
  // Way 1 is selected but no redraw has begun, so its three points must survive this save.
  editor->SavaArea();  // not redrawing: nothing
  EXPECT_EQ((*ways)[1].Positions.size(), 3u);
  editor->BeginEditorArea();
  editor->SavaArea();  // no clicks: the way is left without points
  EXPECT_TRUE((*ways)[1].Positions.empty());

  // Without a list nothing is drawn, labelled or edited.
  editor->SetWayData(nullptr);
  editor->BeginEditorArea();
  EXPECT_FALSE(editor->isEditorArea());
  Step();
  EXPECT_TRUE(engine.gui().commands().empty());
}

TEST_F(WayEditorControllerTest, AMoveReplacesTheSelectedPointAndOutlivesSelectingAnotherWay) {
  MakeEditor();
  editor->SelectArea(1);
  editor->SelectPoint(2);
  editor->BeginEditorPoint();
  ASSERT_TRUE(editor->isEditorPoint());
  // The click replaces the point at index 2 in the list straight away, with no save. The mode
  // stays on, which the clicks below make use of.
  Click({26, 0, 34});
  ExpectPoints((*ways)[1].Positions, {{5, 30}, {15, 30}, {26, 34}});

  editor->SelectArea(0);  // ends a redraw only
  EXPECT_TRUE(editor->isEditorPoint());
  Click({11, 0, 12});
  // The point index 2 is still selected, but way 0 has only two points, so the click changes
  // nothing.
  ExpectPoints((*ways)[0].Positions, {{10, 10}, {20, 10}});  // way 0 has no point 2
  editor->SelectPoint(0);
  Click({11, 0, 12});
  ExpectPoints((*ways)[0].Positions, {{11, 12}, {20, 10}});

  editor->BeginEditorArea();
  EXPECT_FALSE(editor->isEditorPoint()) << "a redraw ends the move";
  // Leaves the redraw begun above as well, as the next check shows.
  editor->SavePoint();
  EXPECT_FALSE(editor->isEditorArea());
}

TEST_F(WayEditorControllerTest, TheFirstDragStartsFromPitchThirtyAndF1LooksStraightDownAgain) {
  MakeEditor();
  engine.inputFeed().MousePos(500, 500);
  engine.inputFeed().Mouse(kRight, true);
  Step();
  // The press alone turns the view, before the mouse has moved: pitch 30 is 60 degrees away from
  // straight down.
  EXPECT_NEAR(Vector3::Angle(camera->transform()->forward(), Vector3(0, -1, 0)), 60, 1e-2)
      << "the view jumps from straight down to pitch 30";
  engine.inputFeed().MousePos(600, 450);
  Step();
  // A pixel is 0.3 degrees: 100 to the right turn the yaw from 0 to 30, and 50 down raise the
  // pitch from 30 to 45.
  EXPECT_NEAR(editor->CameraAngleY, 30, 1e-3);
  EXPECT_NEAR(editor->CameraAngleX, 45, 1e-3);
  engine.inputFeed().Mouse(kRight, false);
  Step();

  // W flies along the view flattened onto the ground; the wheel along the view itself.
  const Vector3 before = camera->transform()->position();
  engine.inputFeed().Key(KeyCode::W, true);
  Step(3);
  engine.inputFeed().Key(KeyCode::W, false);
  // Read before another frame runs. The view is pitched by 45 degrees, yet the height stays the
  // same and the full 5 units, three frames at 50 a second, go along the ground.
  const Vector3 moved = camera->transform()->position() - before;
  EXPECT_NEAR(moved.y, 0, 1e-3);
  EXPECT_NEAR(moved.magnitude(), 50 * 3 * kFrame, 1e-2);

  engine.inputFeed().Key(KeyCode::F1, true);
  Step();
  engine.inputFeed().Key(KeyCode::F1, false);
  Step();
  // F1 resets the stored angles together with the view.
  EXPECT_EQ(editor->CameraAngleX, 90);
  EXPECT_EQ(editor->CameraAngleY, 0);
  EXPECT_NEAR(camera->transform()->forward().y, -1, 1e-5);
}

TEST_F(WayEditorControllerTest, TheGuiNumbersTheWaysAndTheSelectedWaysPointsOnScreenOnly) {
  ways->push_back({11, 1001, {}});                      // no points: no label
  // Its second point is in view, yet the way gets no number: the label goes by the first point.
  ways->push_back({12, 1001, {{500, 500}, {10, 20}}});  // its first point is off screen
  MakeEditor();
  editor->SelectArea(1);
  Step();
  std::vector<std::string> red, black;
  for (const GuiCommand& c : engine.gui().commands())
    (c.style.textColor == Color::red() ? red : black).push_back(c.text);
  // Red numbers belong to the ways and black ones to the points. Ways 3 and 4 drop out, and the
  // selected way has three points.
  EXPECT_EQ(red, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(black, (std::vector<std::string>{"1", "2", "3"}));

  // Way 1's label stands 1.5 ahead (+z) of its first point's line position.
  const Vector3 s = camera->WorldToScreenPoint({10, 0.1f, 11.5f});
  // Way numbers are recorded before point numbers, so the first command is the label of way 1.
  const GuiCommand& first = engine.gui().commands()[0];
  EXPECT_NEAR(first.rect.x, s.x, 1e-2);
  // GUI rows count down from the top, so the projected y is taken from the screen height.
  EXPECT_NEAR(first.rect.y, Screen::height() - s.y, 1e-2);
  EXPECT_EQ(first.rect.width, 50);
  EXPECT_EQ(first.rect.height, 20);
}
