// The recycling grid over a real clipping panel and scroll view: parking surplus items, taking
// them back, wrapping and refilling as the clip moves, the removal refill with and without row
// wrap (and with no rows left), the refresh variants' scroll positions, the page index, the
// drag-finish snap, and the scripts' view with their user data.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISpringPanel.h"
#include "widgets/WidgetsLua.h"
#include "widgets/grid/UIBetterGrid.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Movement = toolkit::UIScrollView::Movement;

namespace {

struct Fill {
  int wrap, row;
  bool operator==(const Fill&) const = default;
};

// A view of 200 × 300 units with the grid 100 units below its centre's top item line: a
// vertical grid's row 0 is centred at y 100 of the view, rows of 100 units.
class UIBetterGridTest : public toolkit_test::UITest {
 protected:
  void Make(Movement movement, int items) {
    viewGo = AddChild("View", rootGo);
    panel = viewGo->AddComponent<toolkit::UIPanel>();
    panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4(0, 0, movement == Movement::Vertical ? 200 : 300,
                                              movement == Movement::Vertical ? 300 : 200));
    view = viewGo->AddComponent<toolkit::UIScrollView>();
    view->movement = movement;
    gridGo = AddChild("Grid", viewGo);
    gridGo->transform()->set_localPosition(movement == Movement::Vertical ? Vector3(0, 100, 0) : Vector3(-100, 0, 0));
    for (int i = 0; i < items; ++i) AddChild(("Item" + std::to_string(i)).c_str(), gridGo);
    grid = gridGo->AddComponent<UIBetterGrid>();
    grid->onInitializeItem = [this](GameObject*, int wrap, int row) { fills.push_back({wrap, row}); };
  }
  std::vector<std::string> LiveNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < grid->GetActiveChildCount(); ++i) names.push_back(grid->GetActiveGO(i)->name());
    return names;
  }
  // Scrolls the content by `rows` items toward later rows.
  void ScrollBy(float rows) {
    const float units = rows * 100;
    view->MoveRelative(view->movement == Movement::Vertical ? Vector3(0, units, 0) : Vector3(-units, 0, 0));
  }

  GameObject* viewGo = nullptr;
  GameObject* gridGo = nullptr;
  toolkit::UIPanel* panel = nullptr;
  toolkit::UIScrollView* view = nullptr;
  UIBetterGrid* grid = nullptr;
  std::vector<Fill> fills;
};

TEST_F(UIBetterGridTest, SurplusItemsParkUnderTheParentAndComeBackOneItemBeyondTheLast) {
  Make(Movement::Vertical, 8);
  grid->SetItemCount(3);
  EXPECT_EQ(gridGo->transform()->childCount(), 3);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(fills, (std::vector<Fill>{{0, 0}, {1, 1}, {2, 2}}));
  int parked = 0;
  for (int i = 0; i < viewGo->transform()->childCount(); ++i) {
    Transform* t = viewGo->transform()->GetChild(i);
    if (t == gridGo->transform()) continue;
    ++parked;
    EXPECT_FALSE(t->gameObject()->activeSelf()) << t->name();
  }
  EXPECT_EQ(parked, 5);
  // Three rows of 100 do not exceed the 300-unit view: nothing to drag.
  EXPECT_FALSE(view->enabled());

  fills.clear();
  grid->SetItemCount(5);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(grid->GetActiveGO(3)->transform()->localPosition(), Vector3(0, -300, 0));
  EXPECT_EQ(grid->GetActiveGO(4)->transform()->localPosition(), Vector3(0, -400, 0));
  EXPECT_TRUE(view->enabled());
  EXPECT_EQ(fills.size(), 5u);  // a refresh refills every item

  // A count of 0 hides the grid; a later count refreshes the grid set up before.
  grid->SetItemCount(0);
  EXPECT_FALSE(gridGo->activeSelf());
  EXPECT_EQ(grid->maxIndex, 0);
  grid->SetItemCount(4);
  EXPECT_TRUE(gridGo->activeSelf());
  EXPECT_EQ(grid->GetActiveChildCount(), 4);
}

TEST_F(UIBetterGridTest, ItemsLeavingTheViewWrapToTheOtherEndAndAreRefilledForTheirNewRows) {
  Make(Movement::Vertical, 5);
  grid->SetItemCount(100);
  fills.clear();
  ScrollBy(2.6f);
  // Items 0 and 1 went below the last one and show rows 5 and 6.
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"5", "6", "2", "3", "4"}));
  EXPECT_EQ(fills, (std::vector<Fill>{{0, 5}, {1, 6}}));
  EXPECT_EQ(grid->GetActiveGO(0)->transform()->localPosition(), Vector3(0, -500, 0));
  // Back to the start: the first rows come back at the top; the row above 0 does not exist, so
  // the view restricts itself at that end.
  fills.clear();
  ScrollBy(-2.6f);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(fills, (std::vector<Fill>{{0, 0}, {1, 1}}));
  EXPECT_TRUE(view->restrictWithinPanel);

  // Eight items over a 300-unit view: those beyond the view and its one-item margin are off.
  engine::Object::DestroyImmediate(viewGo);
  Make(Movement::Vertical, 8);
  grid->SetItemCount(100);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(grid->GetActiveGO(i)->activeSelf()) << i;
  EXPECT_FALSE(grid->GetActiveGO(4)->activeSelf());
  EXPECT_FALSE(grid->GetActiveGO(5)->activeSelf());
}

TEST_F(UIBetterGridTest, RemovingARowRefillsTheItemsFromItOnInListOrder) {
  struct Case {
    bool limitDrag;
    int rows, removed;
    std::vector<std::string> names;
    std::vector<Fill> want;
  };
  const std::vector<Case> cases = {
      {true, 10, 5, {"3", "4", "5", "6", "7", "8", "9"}, {{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 0}}},
      {false, 10, 5, {"3", "4", "5", "6", "7", "8", "9"}, {{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}},
      // The last row goes: no rows are left to wrap onto, the items still learn their rows.
      {true, 1, 0, {"0", "1", "2"}, {{0, 0}, {0, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limitDrag " << c.limitDrag << ", rows " << c.rows);
    Make(Movement::Vertical, static_cast<int>(c.names.size()));
    grid->m_isLimitDrag = c.limitDrag;
    grid->SetItemCount(50);
    for (size_t i = 0; i < c.names.size(); ++i) grid->GetActiveGO(static_cast<int>(i))->set_name(c.names[i]);
    std::vector<Vector3> before;
    for (int i = 0; i < grid->GetActiveChildCount(); ++i) before.push_back(grid->GetActiveGO(i)->transform()->localPosition());
    grid->maxIndex = c.rows;
    fills.clear();
    grid->RemoveOneDate(c.removed);
    EXPECT_EQ(grid->maxIndex, c.rows - 1);
    EXPECT_EQ(fills, c.want);
    EXPECT_EQ(LiveNames(), c.names);
    for (int i = 0; i < grid->GetActiveChildCount(); ++i)
      EXPECT_EQ(grid->GetActiveGO(i)->transform()->localPosition(), before[static_cast<size_t>(i)]);
    engine::Object::DestroyImmediate(viewGo);
  }
}

TEST_F(UIBetterGridTest, CountSettersAndRefreshesKeepOrResetTheScrollPosition) {
  Make(Movement::Vertical, 5);
  grid->SetItemCount(20);
  ScrollBy(2.5f);
  grid->SetItemCountEx(20);  // the same count, the position kept
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, 250);
  grid->SetItemCount(20);  // the same count, back to the start
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, 0);
  EXPECT_FLOAT_EQ(panel->clipOffset().y, 0);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));

  // Shrinking while scrolled near the end pulls the list back so that its last row ends at
  // the bottom of the view, never above its start.
  struct Case {
    int count;
    float panelY, clipY;
  };
  for (const Case c : {Case{4, 100, -100}, Case{2, 0, 0}}) {
    SCOPED_TRACE(c.count);
    grid->SetItemCount(20);
    ScrollBy(15);
    grid->SetItemCountEx(c.count);
    EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, c.panelY);
    EXPECT_FLOAT_EQ(panel->clipOffset().y, c.clipY);
  }
  // Refreshes never add a second drag-finished listener.
  grid->Refresh();
  grid->RefreshNoMove();
  EXPECT_EQ(view->onDragFinished.Count(), 1u);
}

TEST_F(UIBetterGridTest, AHorizontalListReportsNegativeFirstIndexesOnEveryClipMove) {
  Make(Movement::Horizontal, 6);
  std::vector<int> pages;
  grid->onPageMove = [&](int first) { pages.push_back(first); };
  grid->SetItemCount(30);
  ScrollBy(2);
  EXPECT_EQ(grid->GetFirstShowIndex(), -2);
  ScrollBy(0.1f);  // a tenth of an item: told again, the same index
  EXPECT_EQ(pages, (std::vector<int>{0, -2, -2}));
  EXPECT_EQ(grid->GetActiveGO(-1), nullptr);
  EXPECT_EQ(grid->GetActiveGO(grid->GetActiveChildCount()), nullptr);
  EXPECT_NE(grid->GetActiveGO(grid->GetActiveChildCount() - 1), nullptr);
}

TEST_F(UIBetterGridTest, AFinishedDragSpringsTheFirstItemInViewToTheTop) {
  Make(Movement::Vertical, 5);
  grid->firstItemComplete = true;
  grid->SetItemCount(20);
  ScrollBy(1.3f);
  EXPECT_EQ(grid->GetFirstItemInCorners()->name(), "1");
  view->onDragFinished.Execute();
  auto* spring = viewGo->GetComponent<toolkit::UISpringPanel>();
  ASSERT_NE(spring, nullptr);
  // Row 1's top edge (its centre 50 above) meets the view's top at 150.
  EXPECT_NEAR(spring->target.y, 100, 1e-3);
  EXPECT_FLOAT_EQ(spring->strength, 8);
  // The item nearest a point of the view.
  const Vector3 rowThree = gridGo->transform()->TransformPoint(Vector3(0, -300, 0));
  EXPECT_EQ(grid->GetNearestObjAtPos(Vector2(rowThree.x, rowThree.y + 0.01f))->name(), "3");
}

TEST_F(UIBetterGridTest, ScriptsFillItemsAndKeepDataPerKey) {
  Make(Movement::Vertical, 4);
  auto state = widgets_test::StartLua();
  state->DoString("function Keep(g) grid = g end");
  state->CallFunction("Keep", static_cast<engine::Object*>(grid));
  lua::Results r = state->DoString(R"(
    filled = {}
    grid.onInitializeItem = function(go, wrap, row) filled[#filled + 1] = go.name .. "@" .. row end
    grid:SetItemCount(1000)
    local first = grid:GetActiveGO(0)
    grid:SetUserData(first, {row = 0})
    grid:SetUserData(first, {row = 7})
    grid:SetUserData("title", "rows")
    local stored = grid:GetUserData(first).row
    local none = grid:GetUserData(nil) == nil and grid:GetUserData(grid:GetActiveGO(1)) == nil
    local seen = grid.mUserData[first].row .. "," .. grid.mUserData.title
    return table.concat(filled, " "), stored, none, seen, grid:GetActiveChildCount()
  )");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].ToString(), "0@0 1@1 2@2 3@3");
  EXPECT_EQ(r[1].ToInt64(), 7);
  EXPECT_TRUE(r[2].ToBool());
  EXPECT_EQ(r[3].ToString(), "7,rows");
  EXPECT_EQ(r[4].ToInt64(), 4);
  EXPECT_EQ(grid->mUserData.size(), 2u);

  // An item the script renamed to no row number fails the call that reads it back.
  grid->GetActiveGO(2)->set_name("header");
  lua::Results failed = state->DoString("return pcall(function() grid:RefreshChildPosition() end)");
  ASSERT_FALSE(failed.empty());
  EXPECT_FALSE(failed[0].ToBool());
  EXPECT_NE(failed[1].ToString().find("'header'"), std::string::npos);
  state.reset();
}

}  // namespace
