/*
 * Checks the editing state behind the area tool, using ground clicks given directly as points. An
 * area or point is selected first, a Begin call then turns an edit on, and only after that do
 * clicks count. An outline edit gathers clicks in a pending list until SavaArea writes them to the
 * area, whereas a point move writes to the area at once. The edit works on the scene data it is
 * given by pointer, so the tests read results from their own copy.
 */
#include "tools/editors/OutlineEdit.h"

#include <gtest/gtest.h>

#include <vector>

using editors::OutlineEdit;
using engine::Vector2;
using Type = SceneData::AreaTypeEnum;

namespace {

// Two areas: a 2 x 2 square and a multi-layer zone.
SceneData TwoAreas() {
  SceneData data;
  data.MoveAreaData.resize(2);
  data.MoveAreaData[0].Points = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
  // Gives the square its centre (1, 1), which the point move test expects to stay unchanged.
  data.MoveAreaData[0].SetAABB();
  data.MoveAreaData[1].AreaType = Type::MultiLayer;
  return data;
}

}  // namespace

TEST(OutlineEditTest, SavaAreaReplacesThePointsInClickOrderAndRecomputesTheBox) {
  SceneData data = TwoAreas();
  OutlineEdit edit;
  edit.SetTerrainData(&data);
  edit.SelectArea(0);
  edit.ClickGround({5, 5});  // no edit on: ignored
  edit.BeginEditorArea();
  for (Vector2 p : {Vector2{10, 10}, Vector2{14, 10}, Vector2{99, 99}}) edit.ClickGround(p);
  // Takes back the last click, (99, 99), so that four corners remain.
  edit.ReturnArea();
  edit.ClickGround({14, 6});
  edit.ClickGround({10, 6});
  edit.SavaArea();

  // A reference into the scene data, so the checks further down see the later saves too.
  const auto& area = data.MoveAreaData[0];
  EXPECT_EQ(area.Points, (std::vector<Vector2>{{10, 10}, {14, 10}, {14, 6}, {10, 6}}));
  // Middle of the new box, x from 10 to 14 and y from 6 to 10.
  EXPECT_EQ(area.CenterPosition, (Vector2{12, 8}));
  EXPECT_FALSE(edit.IsEditorArea());
  EXPECT_TRUE(edit.PendingOutline().empty());

  // Without an outline edit on, SavaArea does nothing.
  edit.SavaArea();
  EXPECT_EQ(area.Points.size(), 4u);
  // An empty pending outline leaves the area with no points.
  edit.BeginEditorArea();
  edit.SavaArea();
  EXPECT_TRUE(area.Points.empty());
}

TEST(OutlineEditTest, PointMoveKeepsTheBoxUntilTheNextSave) {
  SceneData data = TwoAreas();
  OutlineEdit edit;
  edit.SetTerrainData(&data);
  // No area is selected here: the test relies on area 0 being current once the data is set.
  edit.SelectPoint(1);
  edit.BeginEditorPoint();
  ASSERT_TRUE(edit.IsEditorPoint());
  edit.ClickGround({8, 8});
  EXPECT_EQ(data.MoveAreaData[0].Points[1], (Vector2{8, 8}));
  EXPECT_EQ(data.MoveAreaData[0].CenterPosition, (Vector2{1, 1}));

  // Selecting another area keeps a point move on; beginning an outline edit ends it.
  edit.SelectArea(1);
  EXPECT_TRUE(edit.IsEditorPoint());
  edit.ClickGround({3, 3});  // point 1 of an area without points: nothing
  EXPECT_TRUE(data.MoveAreaData[1].Points.empty());
  edit.BeginEditorArea();
  EXPECT_FALSE(edit.IsEditorPoint());
  EXPECT_TRUE(edit.IsEditorArea());
}

TEST(OutlineEditTest, OutOfRangeSelectionsStartNoEdit) {
  SceneData data = TwoAreas();
  OutlineEdit edit;
  // The two areas have indices 0 and 1, so these are the nearest values outside on either side.
  for (int area : {-1, 2}) {
    edit.SetTerrainData(&data);
    edit.SelectArea(area);
    edit.BeginEditorArea();
    edit.BeginEditorPoint();
    EXPECT_FALSE(edit.IsEditorArea());
    EXPECT_FALSE(edit.IsEditorPoint());
  }
  edit.SelectArea(0);
  // The square's points run from 0 to 3, so 4 is one past the last.
  edit.SelectPoint(4);
  edit.BeginEditorPoint();
  EXPECT_FALSE(edit.IsEditorPoint());
  edit.SetTerrainData(nullptr);
  edit.BeginEditorArea();
  EXPECT_FALSE(edit.IsEditorArea());
}

TEST(OutlineEditTest, AreaFilterByShowType) {
  struct Case {
    int showType;
    // Type 0 shows both kinds, 1 and 2 show one kind each, and the other values tried, including a
    // negative one, show nothing.
    bool move, multiLayer;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
  OutlineEdit edit;
  for (const Case& c : cases) {
    edit.SetShowType(c.showType);
    EXPECT_EQ(edit.IsAreaShow(Type::Move), c.move) << c.showType;
    EXPECT_EQ(edit.IsAreaShow(Type::MultiLayer), c.multiLayer) << c.showType;
  }
}
