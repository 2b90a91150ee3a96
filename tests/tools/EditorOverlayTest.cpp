/*
 * Checks which debug lines the editor overlay draws for areas, a pending outline and way links,
 * and where labels go. The fixture has a three-point area and a multi-layer area of two points, on
 * ground whose height equals x, so a line's expected height is x + 0.1. Drawn lines stay listed
 * until the player steps past their 0.1 s, so a second draw in the same frame adds to the first.
 */
#include "tools/editors/EditorOverlay.h"

#include <gtest/gtest.h>

#include "FakeGround.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"

using namespace engine;
using editors::DrawEditorLines;
using editors::OutlineEdit;
using editors::WayPointGraph;

namespace {

class EditorOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.MoveAreaData.resize(2);
    data.MoveAreaData[0].Points = {{0, 0}, {4, 0}, {4, 4}};
    data.MoveAreaData[1].Points = {{10, 10}, {12, 10}};
    data.MoveAreaData[1].AreaType = SceneData::AreaTypeEnum::MultiLayer;
    edit.SetTerrainData(&data);
    ground.height = [](Vector2 g) { return g.x; };  // the lowest floor rises along x
  }

  Engine engine;
  Player player{engine};
  DebugLines& lines = DebugLines::Current();
  SceneData data;
  OutlineEdit edit;
  WayPointGraph way;
  edittest::FakeGround ground;
};

TEST_F(EditorOverlayTest, OutlinesCloseOnTheLowestFloorRaisedByATenthAndLastATenthOfASecond) {
  DrawEditorLines(edit, way, {.depthTest = false}, ground);
  ASSERT_EQ(lines.size(), 5u);  // 3 + 2 closed edges
  EXPECT_EQ(lines[0].start, Vector3(0, 0.1f, 0));
  EXPECT_EQ(lines[0].end, Vector3(4, 4.1f, 0));
  EXPECT_EQ(lines[2].end, Vector3(0, 0.1f, 0)) << "closes back to the first point";
  EXPECT_EQ(lines[0].color, Color::red()) << "the selected area";
  EXPECT_EQ(lines[3].color, Color::blue());
  EXPECT_FALSE(lines[0].depthTest);

  player.RunFrames(2, 1.0 / 30);
  // Two frames are 0.067 s, still within the 0.1 s; four are 0.133 s, past it.
  EXPECT_EQ(lines.size(), 5u);
  player.RunFrames(2, 1.0 / 30);
  EXPECT_EQ(lines.size(), 0u) << "gone after 0.1 s of game time";
}

TEST_F(EditorOverlayTest, PendingOutlineIsOpenAndHidesTheOldOutline) {
  edit.BeginEditorArea();
  for (Vector2 p : {Vector2{1, 1}, Vector2{2, 1}, Vector2{2, 2}}) edit.ClickGround(p);
  edit.SetShowType(1);  // the multi-layer area is filtered out too
  DrawEditorLines(edit, way, {}, ground);
  // Three clicked points give two edges, since a pending outline has no closing edge.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].end, Vector3(2, 2.1f, 2));
  EXPECT_TRUE(lines[0].depthTest);

  edit.SetShowType(3);
  edit.SavaArea();
  DrawEditorLines(edit, way, {}, ground);
  // These two are left from the first draw: no time has passed, and the second draw added none now
  // that the pending outline is saved.
  EXPECT_EQ(lines.size(), 2u) << "ShowType 3 hides every area";
}

TEST_F(EditorOverlayTest, WayLinksAreMagentaAndSkipGoneEnds) {
  edit.SetShowType(3);
  way.PlaceWayPoint({0, 0});
  way.PlaceWayPoint({2, 0});
  way.PlaceWayPoint({4, 0});
  DrawEditorLines(edit, way, {}, ground);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].color, Color::magenta());
  EXPECT_EQ(lines[1].end, Vector3(4, 4.1f, 0));

  DrawEditorLines(edit, way, {.showWayLine = false}, ground);
  // The count is still that of the draw above, so switching way lines off added nothing.
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(EditorOverlayTest, LabelsAreFiftyByTwentyFromTheTopAndOnlyStrictlyOnScreen) {
  const Rect r = editors::LabelRect({100, 30, 5}, 480);
  // Screen y runs up from the bottom and the label's y down from the top: 480 - 30 = 450.
  EXPECT_EQ(r, Rect(100, 450, 50, 20));
  struct Case {
    // The bounds themselves count as off screen, at 0 as well as at the full width and height, and
    // so does a depth of 0.
    Vector3 p;
    bool visible;
  } cases[] = {{{1, 1, 1}, true}, {{0, 1, 1}, false}, {{1, 1, 0}, false}, {{1, 480, 1}, false}, {{640, 1, 1}, false}};
  for (const Case& c : cases) EXPECT_EQ(editors::LabelVisible(c.p, 640, 480), c.visible);
}

}  // namespace
