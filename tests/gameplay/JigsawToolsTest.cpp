// The picture jigsaw on a panel of real toolkit widgets: the tile table and texture rectangles,
// clicks, slides, drags, the scramble and the success check with its event.

#include <gtest/gtest.h>

#include <algorithm>

#include "GameplayTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Texture.h"
#include "gameplay/JigsawTools.h"
#include "toolkit/UITexture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// These tests build a jigsaw whose tile n starts in the slot named n, then change the order by
// direct calls, clicks, drags or the timed scramble. Progress is read from three places: the name
// of a tile's parent slot, the results that JigsawEnd pushes into `ends`, and the success event
// among the scene calls. A slide spans several frames, with `onceEnd` false while it runs, so a
// test lets it end before it needs another click or swap to take effect.
class JigsawToolsTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    gameplaytest::GameplayTest::SetUp();
    host->luaState->DoString("calls = {}");
  }

  // A panel of w x h slots named by number, each holding its tile "jigsaw_<n>"; the component
  // is made on an inactive panel, so that the size set first counts when it wakes.
  JigsawTools* Panel(int32_t w, int32_t h, const std::vector<std::string>& extraTiles = {}) {
    panel = GameObject::Create("UIRandomJigsaw");
    panel->SetActive(false);
    auto* root = GameObject::Create("grid");
    root->transform()->SetParent(panel->transform(), false);
    auto* j = panel->AddComponent<JigsawTools>();
    j->wight = w;
    j->height = h;
    // Tile n goes into slot n, so a fresh panel is already solved and a test has to swap tiles
    // before a check can fail.
    for (int32_t i = 0; i < w * h; ++i) AddTile(root, std::to_string(i), "jigsaw_" + std::to_string(i));
    for (const std::string& name : extraTiles) AddTile(root, "spare", name);
    j->parent = root->transform();
    j->mainTex = engine::Object::New<engine::Texture2D>(8, 8);
    j->tailEffect = GameObject::Create("tail");
    j->shortEffect = GameObject::Create("short");
    j->JigsawEnd = JigsawTools::VoidDelegate([this](bool over) { ends.push_back(over); });
    panel->SetActive(true);
    j->Init();
    return j;
  }
  void AddTile(GameObject* root, const std::string& slotName, const std::string& tileName) {
    auto* slot = GameObject::Create(slotName);
    slot->transform()->SetParent(root->transform(), false);
    auto* tile = GameObject::Create(tileName);
    tile->transform()->SetParent(slot->transform(), false);
    tile->AddComponent<toolkit::UITexture>();
    tile->AddComponent<engine::BoxCollider>();
  }
  // A swap gives the two tiles each other's parent, so the parent's name tells where tile n now
  // sits.
  static std::string SlotOf(JigsawTools* j, int32_t n) {
    return j->Tile(n)->transform()->parent()->gameObject()->name();
  }
  // Frames until the running slide has ended.
  void Settle(JigsawTools* j) { ASSERT_TRUE(player->StepUntil([&] { return j->onceEnd; }, 30)); }
  // Counts in `scene_calls`, a different table from the `calls` that TakeCalls empties, and takes
  // only the exact text with the argument `true`.
  int Successes() { return std::stoi(Lua("(function() local n = 0 for _, c in ipairs(scene_calls) do "
                                          "if c == 'RandomJigsawSucceed:true' then n = n + 1 end end return n end)()")); }

  GameObject* panel = nullptr;
  std::vector<bool> ends;
};

TEST_F(JigsawToolsTest, TilesAreTabledByNumberAndShowTheirPieceOfThePicture) {
  // Tile names beyond the grid or without a number are left out with a warning.
  JigsawTools* j = Panel(4, 2, {"jigsaw_8", "jigsaw_x"});
  ASSERT_EQ(j->TileCount(), 8);
  EXPECT_FLOAT_EQ(j->wightSize, 0.25f);
  EXPECT_FLOAT_EQ(j->heightSize, 0.5f);
  // Tile 5 in a grid four wide is 1 * 4 + 1, the second column of the second row: x = 1 * 0.25 and
  // y = 1 * 0.5.
  const engine::Rect r = j->Tile(5)->GetComponent<toolkit::UITexture>()->uvRect();
  EXPECT_FLOAT_EQ(r.x, 0.25f);
  EXPECT_FLOAT_EQ(r.y, 0.5f);
  EXPECT_FLOAT_EQ(r.width, 0.25f);
  EXPECT_FLOAT_EQ(r.height, 0.5f);
  // One warning is for jigsaw_8, since eight tiles are numbered 0 to 7, and one for jigsaw_x,
  // which has no number.
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("JigsawTools.Init") != std::string::npos; }),
            2);
  // Colliders start off; every tile drags.
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(j->Tile(i)->GetComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(j->Tile(i)->GetComponent<DragItem>());
  }
  // The digits end at the first character that is no digit, so trailing underscores do no harm; -1
  // stands for no number.
  EXPECT_EQ(JigsawTools::TileNumber("jigsaw_12__"), 12);
  EXPECT_EQ(JigsawTools::TileNumber("jigsaw"), -1);
  // Numbers that name no tile swap nothing (the developer's A key uses 3 and 1).
  JigsawTools* small = Panel(1, 2);
  small->MoveToOther(3, 1);
  // No slide was started: `onceEnd` would be false if one were running.
  EXPECT_TRUE(small->onceEnd);
}

TEST_F(JigsawToolsTest, ClicksSelectDeselectAndSwapThenCheck) {
  JigsawTools* j = Panel(3, 3);
  j->ClickJigsaw(j->Tile(4));
  // The number of the selected tile is kept here, and -1 means that none is selected.
  EXPECT_EQ(j->lastClickJigsaw, 4);
  EXPECT_FLOAT_EQ(j->Tile(4)->transform()->localScale().x, 1.1f);
  EXPECT_TRUE(j->tailEffect->activeSelf());
  j->ClickJigsaw(j->Tile(4));
  EXPECT_EQ(j->lastClickJigsaw, -1);
  EXPECT_FLOAT_EQ(j->Tile(4)->transform()->localScale().x, 1);
  EXPECT_FALSE(j->tailEffect->activeSelf());
  // Taking a selection back is no move, so no check was run.
  EXPECT_TRUE(ends.empty());

  j->ClickJigsaw(j->Tile(4));
  j->ClickJigsaw(j->Tile(7));
  // The parents are exchanged at the click itself; only the movement into the new slot takes
  // frames, which is why this holds before Settle.
  EXPECT_EQ(SlotOf(j, 4), "7");
  EXPECT_EQ(SlotOf(j, 7), "4");
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_FALSE(j->onceEnd);
  // The sliding tile is lifted to depth 100 to draw over its neighbours and returns to depth 2 at
  // the end.
  EXPECT_EQ(j->Tile(4)->GetComponent<toolkit::UIWidget>()->depth(), 100);
  Settle(j);
  EXPECT_EQ(j->Tile(4)->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(j->Tile(4)->GetComponent<toolkit::UIWidget>()->depth(), 2);
  EXPECT_TRUE(j->shortEffect->activeSelf());

  // A click during a slide swaps nothing but still checks.
  j->MoveToOther(0, 1);
  j->ClickJigsaw(j->Tile(2));
  j->ClickJigsaw(j->Tile(3));
  EXPECT_EQ(SlotOf(j, 2), "2");
  EXPECT_EQ(SlotOf(j, 3), "3");
  EXPECT_EQ(j->lastClickJigsaw, -1);
  EXPECT_FLOAT_EQ(j->Tile(2)->transform()->localScale().x, 1.1f);
  // One result comes from the swap of 4 and 7 and one from the click just made; MoveToOther adds
  // none.
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_FALSE(ends.back());
}

TEST_F(JigsawToolsTest, ASolvedCheckTurnsCollidersOffAndFiresTheEventOnce) {
  JigsawTools* j = Panel(3, 3);
  j->MoveToOther(2, 5);
  Settle(j);
  // The colliders are switched on first, so that finding them off after the solved check proves
  // that the check did it.
  j->SetCollider(true);
  EXPECT_FALSE(j->CheckSucceed());
  EXPECT_EQ(Successes(), 0);
  // Swapping the same pair a second time restores the starting order.
  j->MoveToOther(2, 5);
  Settle(j);
  ASSERT_TRUE(j->CheckSucceed());
  EXPECT_EQ(ends, (std::vector<bool>{false, true}));
  EXPECT_EQ(Successes(), 1);
  EXPECT_FALSE(j->colliderEnble);
  for (int32_t i = 0; i < 9; ++i) EXPECT_FALSE(j->Tile(i)->GetComponent<engine::Collider>()->enabled());
}

TEST_F(JigsawToolsTest, DroppingOnATileSwapsAndElsewhereGoesBack) {
  JigsawTools* j = Panel(3, 3);
  Step();  // the drag items start
  auto* drag = j->Tile(0)->GetComponent<DragItem>();
  drag->OnDragDropStart();
  EXPECT_EQ(j->Tile(0)->GetComponent<toolkit::UIWidget>()->depth(), 100);
  EXPECT_TRUE(j->tailEffect->activeSelf());
  // The drop target is the tile's own object, and the swap is complete on return, with no slide to
  // wait for.
  drag->OnDragDropRelease(j->Tile(8));
  EXPECT_EQ(SlotOf(j, 0), "8");
  EXPECT_EQ(SlotOf(j, 8), "0");
  EXPECT_EQ(j->Tile(0)->GetComponent<toolkit::UIWidget>()->depth(), 2);
  EXPECT_TRUE(j->Tile(0)->GetComponent<engine::Collider>()->enabled());
  EXPECT_FALSE(j->tailEffect->activeSelf());
  EXPECT_EQ(ends, std::vector<bool>{false});

  auto* other = j->Tile(4)->GetComponent<DragItem>();
  other->OnDragDropStart();
  // Stands in for the finger's movement; without an offset the return to zero would show nothing.
  j->Tile(4)->transform()->set_localPosition(Vector3(40, 30, 0));
  other->OnDragDropRelease(panel);
  EXPECT_EQ(SlotOf(j, 4), "4");
  EXPECT_EQ(j->Tile(4)->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(j->Tile(4)->transform()->localScale().x, 1);
  // A drop that goes back runs the check as well, adding the second result.
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(JigsawToolsTest, TheScrambleSwapsOneSlideAtATimeAndThenOpensTheTiles) {
  JigsawTools* j = Panel(3, 3);
  j->set_SetMoveTime(1);
  int slides = 0;
  bool wasRunning = false;
  for (int frame = 0; frame < 28; ++frame) {
    Step();
    // A slide is counted when `onceEnd` turns false after a frame in which it was true. Two slides
    // that meet within one frame count as one, so the total is a lower bound.
    if (!j->onceEnd && !wasRunning) ++slides;
    wasRunning = !j->onceEnd;
    EXPECT_FALSE(j->Tile(0)->GetComponent<engine::Collider>()->enabled());
  }
  EXPECT_GE(slides, 4);
  Settle(j);
  // The last slide may end before the scramble itself does, so two more frames are run before the
  // colliders are read.
  Step(2);
  for (int32_t i = 0; i < 9; ++i) EXPECT_TRUE(j->Tile(i)->GetComponent<engine::Collider>()->enabled());
}

}  // namespace
