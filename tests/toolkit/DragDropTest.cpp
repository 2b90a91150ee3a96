// Drag-and-drop items: a touch that passes the item's restriction lifts it under the drag root,
// it follows the finger and drops into a container or back home; a refused drag moves the
// scroll view behind. Touches come through the input feed on 1/60 s frames.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIDragDropItem.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIGrid.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"

using engine::GameObject;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using namespace toolkit;
using Restriction = UIDragDropItem::Restriction;

namespace {

constexpr double kFrame = 1.0 / 60;

// Collects the failures the toolkit reports while it lives.
struct LogCapture : IHandlerErrors {
  std::vector<std::string> seen;
  LogCapture() { ToolkitPorts::SetHandlerErrors(this); }
  ~LogCapture() override { ToolkitPorts::SetHandlerErrors(nullptr); }
  void Report(const std::string& message) override { seen.push_back(message); }
};

// An item that notes what the drag steps told it.
class NotingItem : public UIDragDropItem {
  MM_OBJECT(NotingItem, UIDragDropItem)
 public:
  NotingItem() = default;
  std::vector<GameObject*> releases;
  int starts = 0, ends = 0;

 protected:
  void OnDragDropStart() override {
    ++starts;
    UIDragDropItem::OnDragDropStart();
  }
  void OnDragDropRelease(GameObject* surface) override {
    releases.push_back(surface);
    UIDragDropItem::OnDragDropRelease(surface);
  }
  void OnDragDropEnd() override { ++ends; }
};

// Notes the press and hover messages its object gets (copied with it into clones).
class Hearing : public engine::Behaviour {
  MM_OBJECT(Hearing, engine::Behaviour)
 public:
  Hearing() = default;
  static inline std::vector<std::string> heard;
  void OnPress(bool pressed) { heard.push_back(gameObject()->name() + (pressed ? " press" : " release")); }
  void OnHover(bool over) { heard.push_back(gameObject()->name() + (over ? " hover" : " leave")); }
};

// A vertical 400 × 400 view at the centre over the middle of a 1000-unit tall content; in it a grid "Bag"
// holds the 100 × 100 item at the view's centre. A slot at (300, 0) takes drops into its
// "Holder"; the drag root is a panel drawn above.
class DragDropTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    engine::Reflect<NotingItem>();
    static const bool declared = [] {
      engine::Reflect<Hearing>().Method("OnPress", &Hearing::OnPress).Method("OnHover", &Hearing::OnHover);
      return true;
    }();
    (void)declared;
    UITest::SetUp();
    viewGo = AddChild("View", rootGo);
    auto* panel = viewGo->AddComponent<UIPanel>();
    panel->set_clipping(UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(Vector4(0, 0, 400, 400));
    panel->set_clipSoftness(Vector2(0, 0));
    view = viewGo->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    view->dragEffect = UIScrollView::DragEffect::None;
    AddWidget("Filler", viewGo, Vector3(0, 0, 0), 100, 1000, 0);  // room both ways
    bag = AddChild("Bag", viewGo);
    grid = bag->AddComponent<UIGrid>();
    grid->cellWidth = grid->cellHeight = 100;
    itemWidget = AddWidget("Item", bag, Vector3(0, 0, 0), 100, 100, 2, true);
    itemGo = itemWidget->gameObject();
    itemGo->AddComponent<UIDragScrollView>();
    item = itemGo->AddComponent<NotingItem>();
    item->restriction = Restriction::Horizontal;

    GameObject* dragRootGo = AddChild("DragRoot", rootGo);
    dragRootGo->AddComponent<UIPanel>()->set_depth(10);
    dragRootGo->AddComponent<UIDragDropRoot>();
    dragRoot = dragRootGo->transform();

    slot = AddWidget("Slot", rootGo, Vector3(300, 0, 0), 100, 100, 1, true)->gameObject();
    holder = AddChild("Holder", slot)->transform();
    slot->AddComponent<UIDragDropContainer>()->reparentTarget = holder;
    UIEventListener::Get(slot)->onDrop += [this](GameObject*, GameObject*) { ++slotDrops; };
    UIEventListener::Get(slot)->onClick += [this](GameObject*) { ++slotClicks; };
    Frame();
  }

  void Frame(int n = 1) { Step(n, kFrame); }
  void TouchAt(TouchPhase phase, float x, float y, int finger = 0) {
    engine.inputFeed().Touch(finger, phase, Pixel(x, y).x, Pixel(x, y).y);
    Frame();
  }
  // In the root's units (screen pixels).
  Vector3 RootPos(GameObject* go) const { return rootGo->transform()->InverseTransformPoint(go->transform()->position()); }
  Vector3 ItemAt() const { return RootPos(itemGo); }
  bool ColliderOn(GameObject* go) const { return go->GetComponent<engine::BoxCollider>()->enabled(); }

  GameObject* viewGo = nullptr;
  UIScrollView* view = nullptr;
  GameObject* bag = nullptr;
  UIGrid* grid = nullptr;
  UIWidget* itemWidget = nullptr;
  GameObject* itemGo = nullptr;
  NotingItem* item = nullptr;
  engine::Transform* dragRoot = nullptr;
  GameObject* slot = nullptr;
  engine::Transform* holder = nullptr;
  int slotDrops = 0, slotClicks = 0;
};

TEST_F(DragDropTest, AHorizontalItemLeavesAVerticalDragToItsViewAndFollowsASidewaysOne) {
  // 50 px down: past the 40 px threshold, but the item only takes sideways drags.
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 0, -50);
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, -50);
  EXPECT_FALSE(item->isDragging());
  TouchAt(TouchPhase::Moved, 10, -80);
  TouchAt(TouchPhase::Ended, 10, -80);
  EXPECT_FALSE(item->isDragging());
  EXPECT_EQ(item->starts, 0);
  EXPECT_EQ(itemGo->transform()->parent(), bag->transform());
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, -80);

  view->MoveRelative(Vector3(0, 80, 0));  // back to the start
  // 50 px sideways, in steps of 10: the item lifts at the threshold and stays under the finger.
  const Vector3 start = ItemAt();
  TouchAt(TouchPhase::Began, 0, 0);
  for (int k = 1; k <= 5; ++k) TouchAt(TouchPhase::Moved, 10.0f * k, 0);
  ASSERT_TRUE(item->isDragging());
  EXPECT_EQ(itemGo->transform()->parent(), dragRoot);
  EXPECT_FALSE(ColliderOn(itemGo));
  EXPECT_NEAR(ItemAt().x - start.x, 50, 1e-3);
  TouchAt(TouchPhase::Moved, 120, 40);
  EXPECT_NEAR(ItemAt().x - start.x, 120, 1e-3);
  EXPECT_NEAR(ItemAt().y - start.y, 40, 1e-3);
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, 0);  // the view stays

  // Dropped on the slot: under its reparent target, collider on again, the view's forwarder back.
  TouchAt(TouchPhase::Moved, 300, 10);
  TouchAt(TouchPhase::Ended, 300, 10);
  EXPECT_FALSE(item->isDragging());
  EXPECT_EQ(itemGo->transform()->parent(), holder);
  EXPECT_TRUE(ColliderOn(itemGo));
  EXPECT_TRUE(itemGo->GetComponent<UIDragScrollView>()->enabled());
  EXPECT_EQ(slotDrops, 1);
  EXPECT_EQ(slotClicks, 0);
  ASSERT_EQ(item->releases.size(), 1u);
  EXPECT_EQ(item->releases[0], slot);
  EXPECT_EQ(item->ends, 1);
  EXPECT_FLOAT_EQ(itemGo->transform()->localPosition().z, 0);
}

TEST_F(DragDropTest, DroppedOnNothingTheItemGoesHomeAndItsGridLaysItOutAgain) {
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  TouchAt(TouchPhase::Moved, 600, 300);  // over nothing
  TouchAt(TouchPhase::Ended, 600, 300);
  EXPECT_EQ(itemGo->transform()->parent(), bag->transform());
  ASSERT_EQ(item->releases.size(), 1u);
  EXPECT_EQ(item->releases[0], nullptr);
  EXPECT_EQ(item->ends, 1);
  EXPECT_TRUE(ColliderOn(itemGo));
  Frame();  // the grid's update puts it back in its cell
  EXPECT_FLOAT_EQ(itemGo->transform()->localPosition().x, 0);
  EXPECT_FLOAT_EQ(itemGo->transform()->localPosition().y, 0);

  // A second drag: one more start and end each.
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  TouchAt(TouchPhase::Ended, 300, 0);
  EXPECT_EQ(item->starts, 2);
  EXPECT_EQ(item->ends, 2);
  EXPECT_EQ(item->releases.back(), slot);
}

TEST_F(DragDropTest, ACloneOnDragLeavesTheSourceInPlaceAndDragsACopy) {
  item->cloneOnDrag = true;
  const Vector3 start = ItemAt();
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  UIDragDropItem* copy = item->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(item->isDragging());
  EXPECT_EQ(copy->transform()->parent(), dragRoot);
  EXPECT_NEAR(RootPos(copy->gameObject()).x - start.x, 60, 1e-3);
  EXPECT_EQ(itemGo->transform()->parent(), bag->transform());
  EXPECT_EQ(ItemAt(), start);
  EXPECT_TRUE(ColliderOn(itemGo));
  TouchAt(TouchPhase::Moved, 300, 0);
  TouchAt(TouchPhase::Ended, 300, 0);
  EXPECT_EQ(slotDrops, 1);
  Frame(7);
  EXPECT_EQ(item->clone(), nullptr);  // the copy went away 0.1 s after its release
  EXPECT_EQ(itemGo->transform()->parent(), bag->transform());
  EXPECT_EQ(ItemAt(), start);
  EXPECT_EQ(holder->childCount(), 0);
}

TEST_F(DragDropTest, ScriptsHearTheStartOfEveryDragAndTheDropWithWhatLiesBelow) {
  std::vector<std::string> heard;
  auto name = [](GameObject* go) { return go ? go->name() : std::string("null"); };
  item->mOnDragStart = [&](GameObject* self) { heard.push_back("start " + name(self)); };
  item->mOnDragEnd = [&](GameObject* self, GameObject* hit) { heard.push_back("end " + name(self) + " on " + name(hit)); };
  // A drag the restriction refuses is still a drag starting on the item.
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 0, -50);
  TouchAt(TouchPhase::Ended, 0, -50);
  EXPECT_EQ(heard, (std::vector<std::string>{"start Item"}));
  view->MoveRelative(Vector3(0, 50, 0));

  // Dropped over nothing: the item is home again, its collider on, when the scripts hear it.
  heard.clear();
  bool homeWhenTold = false;
  item->mOnDragEnd = [&](GameObject* self, GameObject* hit) {
    heard.push_back("end " + name(self) + " on " + name(hit));
    homeWhenTold = self->transform()->parent() == bag->transform() && ColliderOn(self);
  };
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  TouchAt(TouchPhase::Moved, 600, 300);
  TouchAt(TouchPhase::Ended, 600, 300);
  EXPECT_EQ(heard, (std::vector<std::string>{"start Item", "end Item on null"}));
  EXPECT_TRUE(homeWhenTold);

  // A failing callback is reported and the drag goes on.
  LogCapture errors;
  item->mOnDragStart = [](GameObject*) { throw std::runtime_error("start failed"); };
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  EXPECT_TRUE(item->isDragging());
  TouchAt(TouchPhase::Ended, 300, 0);
  EXPECT_EQ(itemGo->transform()->parent(), holder);
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_NE(errors.seen[0].find("start failed"), std::string::npos);
}

TEST_F(DragDropTest, ACopyCarriesTheParameterAndTheDropCallbackAndLingersATenthOfASecond) {
  item->cloneOnDrag = true;
  item->DragParam = "slot=3";
  AddWidget("Neighbour", bag, Vector3(100, 0, 0), 100, 100, 9);
  std::vector<std::string> heard;
  engine::Ref<GameObject> made;
  item->mCloneCallBack = [&](GameObject* copy) {
    made = copy;
    auto* copied = copy->GetComponent<UIDragDropItem>();
    heard.push_back("clone " + copied->DragParam);
    // Pressed by the finger and drawn above everything that shared its parent.
    EXPECT_EQ(UIEventCamera::FindTouch(0)->pressed.get(), copy);
    EXPECT_GT(copy->GetComponent<UIWidget>()->depth(), 9);
  };
  itemGo->AddComponent<Hearing>();
  Hearing::heard.clear();
  item->mOnDragEnd = [&](GameObject* self, GameObject* hit) {
    heard.push_back(std::string(self == itemGo ? "source" : "copy") + " on " + (hit ? hit->name() : "null"));
  };
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, 0);
  ASSERT_NE(made.get(), nullptr);
  // The copy heard its press and hover before the callback; the source its release.
  EXPECT_EQ(Hearing::heard, (std::vector<std::string>{"Item press", "Item release", "Item(Clone) press", "Item(Clone) hover"}));
  TouchAt(TouchPhase::Moved, 300, 0);
  TouchAt(TouchPhase::Ended, 300, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"clone slot=3", "copy on Slot"}));
  // 0.1 s of 1/60 s frames after the release it is gone.
  Frame(5);
  EXPECT_NE(made.get(), nullptr);
  Frame(2);
  EXPECT_EQ(made.get(), nullptr);
}

TEST_F(DragDropTest, PressAndHoldLiftsOnlyAfterTheDelayHeldStill) {
  item->restriction = Restriction::PressAndHold;
  item->pressAndHoldDelay = 0.5f;
  // Moving at once: the view takes the drag, the item never lifts.
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 0, -50);
  Frame(40);
  EXPECT_FALSE(item->isDragging());
  TouchAt(TouchPhase::Ended, 0, -50);
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, -50);
  view->MoveRelative(Vector3(0, 50, 0));

  TouchAt(TouchPhase::Began, 0, 0);
  Frame(29);  // 29 frames after the press's: not yet
  EXPECT_FALSE(item->isDragging());
  Frame();  // 30 frames = 0.5 s
  ASSERT_TRUE(item->isDragging());
  EXPECT_EQ(itemGo->transform()->parent(), dragRoot);
  const Vector3 lifted = ItemAt();
  TouchAt(TouchPhase::Moved, 0, -50);  // now the item follows, whichever way
  EXPECT_NEAR(ItemAt().y - lifted.y, -50, 1e-3);
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, 0);
  TouchAt(TouchPhase::Moved, 300, 0);
  TouchAt(TouchPhase::Ended, 300, 0);
  EXPECT_EQ(itemGo->transform()->parent(), holder);
  EXPECT_EQ(slotClicks, 0);
}

TEST_F(DragDropTest, ALiftedItemHeldInPlaceGivesNoClickOnRelease) {
  item->restriction = Restriction::PressAndHold;
  item->pressAndHoldDelay = 0.2f;
  int clicks = 0;
  UIEventListener::Get(itemGo)->onClick += [&](GameObject*) { ++clicks; };
  TouchAt(TouchPhase::Began, 0, 0);
  Frame(20);
  ASSERT_TRUE(item->isDragging());
  TouchAt(TouchPhase::Ended, 0, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(item->ends, 1);
  // A plain tap still clicks.
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Ended, 0, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(DragDropTest, AnItemDestroyedWhileDraggedTakesTheDragWithIt) {
  struct Case {
    const char* name;
    bool closePanel;  // destroy the view the item came from rather than the item
  };
  for (const Case c : {Case{"item", false}, Case{"its panel", true}}) {
    SCOPED_TRACE(c.name);
    if (c.closePanel) {
      Frame(20);  // the click guard of the first pass's slot opens again
      SetUp();
    }
    int drags = 0;
    UIEventListener::Get(itemGo)->onDrag += [&](GameObject*, Vector2) { ++drags; };
    TouchAt(TouchPhase::Began, 0, 0);
    TouchAt(TouchPhase::Moved, 60, 0);
    ASSERT_TRUE(item->isDragging());
    const int dragsBefore = drags;
    engine::Ref<GameObject> ref(itemGo);
    engine::Object::Destroy(c.closePanel ? viewGo : itemGo);
    Frame(2);
    EXPECT_EQ(ref.get(), nullptr);
    TouchAt(TouchPhase::Moved, 300, 0);
    TouchAt(TouchPhase::Ended, 300, 0);
    EXPECT_EQ(drags, dragsBefore);
    EXPECT_EQ(slotDrops, 0);  // nothing was dropped
    EXPECT_EQ(slotClicks, 0);
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_FALSE(UIEventCamera::IsPressed(slot));
    // The camera goes on as before.
    TouchAt(TouchPhase::Began, 300, 0);
    TouchAt(TouchPhase::Ended, 300, 0);
    EXPECT_EQ(slotClicks, 1);
    slotClicks = 0;
  }
}

TEST_F(DragDropTest, ASecondFingerOnAnItemAlreadyDraggedIsIgnored) {
  TouchAt(TouchPhase::Began, 0, 0, 0);
  TouchAt(TouchPhase::Began, 0, 0, 1);
  TouchAt(TouchPhase::Moved, 60, 0, 0);
  ASSERT_TRUE(item->isDragging());
  const Vector3 at = ItemAt();
  TouchAt(TouchPhase::Moved, 0, 200, 1);  // the second finger drags: nothing moves
  TouchAt(TouchPhase::Moved, 0, 250, 1);
  EXPECT_EQ(ItemAt(), at);
  TouchAt(TouchPhase::Ended, 0, 250, 1);
  EXPECT_TRUE(item->isDragging());
  EXPECT_EQ(item->starts, 1);
  TouchAt(TouchPhase::Moved, 300, 0, 0);
  TouchAt(TouchPhase::Ended, 300, 0, 0);
  EXPECT_EQ(itemGo->transform()->parent(), holder);
  EXPECT_EQ(item->ends, 1);
}

TEST_F(DragDropTest, AnItemThatIsNotInteractableLeavesEveryDragToTheView) {
  item->interactable = false;
  TouchAt(TouchPhase::Began, 0, 0);
  TouchAt(TouchPhase::Moved, 60, -50);
  TouchAt(TouchPhase::Ended, 60, -50);
  EXPECT_EQ(item->starts, 0);
  EXPECT_FLOAT_EQ(viewGo->transform()->localPosition().y, -50);
}

}  // namespace
