// The slot reels over a real clipping panel: the first fill, the wrap of items past the top edge
// with the columns' data indices, the column stops 0.5 s apart with their callbacks and the
// start layout they snap back to, a run time that ends on a frame's end, spins asked for before
// the reels were set up, and the members the scripts reach.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/HostTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "toolkit/UIPanel.h"
#include "widgets/reels/Slots.h"

using engine::GameObject;
using engine::Vector3;

namespace {

class SlotsTest : public coretest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(message);
    };
    MakeReels();
  }
  void MakeReels() {
    root = GameObject::Create("Reels");
    auto* panel = root->AddComponent<toolkit::UIPanel>();
    panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4(0, 0, 300, 300));  // top edge at 150
    slots = root->AddComponent<Slots>();
  }
  // `columns` columns of `items` items 100 high, item i at y = -100 i.
  void Layout(int columns, int items) {
    for (int c = 0; c < columns; ++c) {
      GameObject* column = GameObject::Create("Col" + std::to_string(c));
      column->transform()->SetParent(root->transform(), false);
      column->transform()->set_localPosition(Vector3(100.0f * c, 0, 0));
      for (int i = 0; i < items; ++i) {
        GameObject* item = GameObject::Create("Item" + std::to_string(i));
        item->transform()->SetParent(column->transform(), false);
        item->transform()->set_localPosition(Vector3(0, -100.0f * i, 0));
      }
    }
    slots->InitItemList(root, 100);
  }
  engine::Transform* Item(int c, int i) const { return root->transform()->GetChild(c)->GetChild(i); }

  GameObject* root = nullptr;
  Slots* slots = nullptr;
  std::vector<std::string> errors;
};

TEST_F(SlotsTest, ColumnsStopHalfASecondApartAtTheirStartLayout) {
  Layout(3, 4);
  EXPECT_EQ(slots->mTop, 150);
  EXPECT_EQ(slots->mHeight, 300);
  std::vector<std::pair<int, float>> stops;
  slots->onStopMove = Slots::OnStopMove([&](int c) { stops.emplace_back(c, engine::Time::time()); });
  slots->SetColDataMsg(10);
  slots->SetMoveTime(2);
  EXPECT_EQ(slots->mMoveTimeList, (std::vector<float>{2, 2.5f, 3}));
  EXPECT_TRUE(slots->IsStop()) << "before the first spin";
  player.Step(0.1);
  EXPECT_EQ(Item(0, 0)->localPosition(), Vector3(0, 0, 0)) << "still until asked to spin";
  const float start = engine::Time::time();
  slots->StartMove();
  EXPECT_FALSE(slots->IsStop());
  for (int frame = 0; frame < 40 && !slots->IsStop(); ++frame) player.Step(0.1);
  ASSERT_EQ(stops.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(stops[c].first, c);
    EXPECT_NEAR(stops[c].second - start, 2 + 0.5f * c, 0.1f + 1e-4f) << c;
  }
  EXPECT_TRUE(slots->IsStop()) << "right after the last column stopped";
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Item(c, i)->localPosition(), slots->mStartPosList[c][i]) << c << " " << i;
  player.Step(0.1);
  EXPECT_EQ(stops.size(), 3u);
  // A second spin without new run times stops again in its first frame.
  slots->StartMove();
  player.Step(0.1);
  EXPECT_TRUE(slots->IsStop());
  EXPECT_EQ(stops.size(), 3u);
}

TEST_F(SlotsTest, ItemsPastTheTopMoveToTheBottomWithTheColumnsNextDataIndex) {
  Layout(1, 4);
  std::vector<std::pair<int, int>> fills;
  std::vector<float> movedTo;
  slots->onInitializeItem = Slots::OnInitializeItem([&](GameObject* item, int wrap, int real) {
    fills.emplace_back(wrap, real);
    movedTo.push_back(item->transform()->localPosition().y);
  });
  slots->SetColDataMsg(10);
  EXPECT_EQ(fills, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(slots->mWarpIndexList, std::vector<int>{3});
  fills.clear();
  movedTo.clear();
  slots->SetMoveTime(5);
  slots->StartMove();
  // 20 units a frame: item 0 leaves the top edge once its y passes 200.
  for (int frame = 0; frame < 10 + 7 * 5; ++frame) player.Step(0.01);
  ASSERT_GE(fills.size(), 7u);
  EXPECT_EQ(std::vector(fills.begin(), fills.begin() + 7),
            (std::vector<std::pair<int, int>>{{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 8}, {1, 9}, {2, 0}}));
  // Moved down by 400 from just past 200.
  EXPECT_GT(movedTo[0], -200);
  EXPECT_LE(movedTo[0], -180);
}

TEST_F(SlotsTest, ARunTimeEndingOnAFramesEndStillStopsItsColumn) {
  Layout(2, 3);
  int stops = 0;
  slots->onStopMove = Slots::OnStopMove([&](int) { ++stops; });
  slots->SetColDataMsg(5);
  slots->SetMoveTime(1);  // 1 and 1.5 s in frames of 0.5 s
  slots->StartMove();
  for (int frame = 0; frame < 10; ++frame) player.Step(0.5);
  EXPECT_EQ(stops, 2);
  EXPECT_TRUE(slots->IsStop());
  EXPECT_EQ(Item(1, 2)->localPosition(), Vector3(0, -200, 0));
}

TEST_F(SlotsTest, ASpinBeforeTheReelsAreSetUpIsRefusedWithAnError) {
  struct Case {
    const char* what;
    bool init, data, time;
    int count;
  };
  const Case cases[] = {{"no columns", false, true, true, 10},
                        {"no data counts", true, false, true, 10},
                        {"no run times", true, true, false, 10},
                        {"no data entries", true, true, true, 0}};
  for (const Case& c : cases) {
    errors.clear();
    if (c.init) Layout(1, 2);
    if (c.data) slots->SetColDataMsg(c.count);
    if (c.time) slots->SetMoveTime(1);
    slots->StartMove();
    EXPECT_TRUE(slots->IsStop()) << c.what;
    player.Step(0.1);
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.what), std::string::npos) << errors[0];
    // A fresh component for the next case.
    engine::Object::DestroyImmediate(root);
    MakeReels();
  }
}

TEST_F(SlotsTest, TheScriptsFillTheItemsAndHearTheStops) {
  Layout(2, 3);
  StartHost();
  Eval("heard = {}\n"
       "function spin(s)\n"
       "  s.mSpeed = 500\n"
       "  s.onInitializeItem = function(item, wrap, real) heard[#heard + 1] = item.name .. '=' .. real end\n"
       "  s.onStopMove = function(col) heard[#heard + 1] = 'stop ' .. col end\n"
       "  s:SetColDataMsg(4)\n"
       "  s:SetMoveTime(0.3)\n"
       "  s:StartMove()\n"
       "  return s:IsStop(), s.mTop\n"
       "end");
  auto results = host->luaState->CallFunction("spin", static_cast<engine::Object*>(slots));
  ASSERT_TRUE(results);
  EXPECT_FALSE((*results)[0].ToBool());
  EXPECT_EQ((*results)[1].ToDouble(), 150);
  EXPECT_EQ(slots->mSpeed, 500);
  for (int frame = 0; frame < 20; ++frame) player.Step(0.1);
  EXPECT_TRUE(True("heard[1] == 'Item0=0' and heard[3] == 'Item2=2' and heard[6] == 'Item2=2'"));
  // The second column runs half a second longer: its first item wraps to the bottom with entry 3.
  EXPECT_EQ(Eval("return table.concat(heard, ' ', 7)").ToString(), "stop 0 Item0=3 stop 1");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
