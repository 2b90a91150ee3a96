// The small layout components over real widgets and cameras: the sliding button rows (packed
// slots, the slide after a button appears, the start state held while slides run, the scripts'
// instance), the tracker's projection of a world point and of a followed transform, and the
// fitted background's padding, minimum size and the facade's offset.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIGrid.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"
#include "widgets/WidgetsLua.h"
#include "widgets/layout/CUIMoveButton.h"
#include "widgets/layout/UIContainerBack.h"
#include "widgets/layout/UITracker.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

using SlidingLayoutTest = toolkit_test::UITest;

float X(const GameObject* go) { return go->transform()->localPosition().x; }

TEST_F(SlidingLayoutTest, ButtonsPackFromTheRightAndTheOnesAfterANewButtonSlideOneSlotOn) {
  GameObject* bar = AddChild("Bar", rootGo);
  GameObject* gridGo = AddChild("Row", bar);
  gridGo->AddComponent<toolkit::UIGrid>()->cellWidth = 80;
  std::vector<GameObject*> buttons;
  for (int i = 0; i < 5; ++i) buttons.push_back(AddChild(("btn" + std::to_string(i)).c_str(), gridGo));
  buttons[2]->SetActive(false);

  auto* mover = bar->AddComponent<CUIMoveButton>();
  EXPECT_EQ(CUIMoveButton::sInstance.get(), mover);
  mover->SetGroupSize(1, 5);
  for (int i = 0; i < 5; ++i) mover->InitButtonData(0, i, buttons[static_cast<std::size_t>(i)]);
  EXPECT_EQ(mover->m_GroupWidth, std::vector<float>{80});
  mover->SetStartState();
  EXPECT_EQ(std::make_tuple(X(buttons[0]), X(buttons[1]), X(buttons[3]), X(buttons[4])),
            std::make_tuple(0.0f, -80.0f, -160.0f, -240.0f));

  buttons[2]->SetActive(true);
  mover->SetMoveEffect(0, 2);
  EXPECT_EQ(std::make_tuple(X(buttons[2]), X(buttons[3]), X(buttons[4])), std::make_tuple(-160.0f, -160.0f, -240.0f));
  // Held while the slides run.
  mover->SetStartState();
  EXPECT_EQ(X(buttons[3]), -160);
  Step(1, 0.25);
  EXPECT_NEAR(X(buttons[3]), -200, 0.01);
  EXPECT_NEAR(X(buttons[4]), -280, 0.01);
  Step(2, 0.25);
  EXPECT_EQ(std::make_tuple(X(buttons[3]), X(buttons[4])), std::make_tuple(-240.0f, -320.0f));
  EXPECT_TRUE(mover->m_ListUpdatePosition.empty());

  // An empty slot does nothing; a button destroyed mid-slide simply stops being moved.
  mover->SetMoveEffect(0, 7);
  buttons[0]->SetActive(false);
  mover->SetMoveEffect(0, 0);
  engine::Object::DestroyImmediate(buttons[4]);
  Step(3, 0.25);
  EXPECT_TRUE(mover->m_ListUpdatePosition.empty());
  EXPECT_EQ(std::make_tuple(X(buttons[0]), X(buttons[1]), X(buttons[3])), std::make_tuple(0.0f, -80.0f, -240.0f));
}

TEST_F(SlidingLayoutTest, AGroupWithoutAGridStandsAtTheOriginAndTheScriptsReachTheInstance) {
  GameObject* bar = AddChild("Bar", rootGo);
  std::vector<GameObject*> buttons{AddChild("a", bar), AddChild("b", bar)};
  for (GameObject* b : buttons) b->transform()->set_localPosition(Vector3(5, 5, 0));
  auto* mover = bar->AddComponent<CUIMoveButton>();
  auto lua = widgets_test::StartLua();
  lua->DoString("local m = CUIMoveButton.sInstance m:SetGroupSize(2, 3)");
  EXPECT_EQ(mover->m_iWidth, 2);
  EXPECT_EQ(mover->m_iHeight, 3);
  mover->InitButtonData(1, 0, buttons[0]);
  mover->InitButtonData(1, 1, buttons[1]);
  mover->SetStartState();
  EXPECT_EQ(buttons[1]->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(SlidingLayoutTest, TheTrackerStandsWhereTheMainCameraSeesItsPoint) {
  engine::Screen::SetResolution(1280, 720, true);
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->set_tag("MainCamera");
  auto* main = camGo->AddComponent<engine::Camera>();
  const Vector3 world = main->ScreenToWorldPoint(Vector3(700, 300, 10));
  GameObject* label = AddChild("Label", rootGo);
  auto* tracker = label->AddComponent<UITracker>();
  tracker->SetTrackedPos(world);
  Step();
  EXPECT_NEAR(label->transform()->localPosition().x, 60, 0.01);
  EXPECT_NEAR(label->transform()->localPosition().y, -60, 0.01);

  // A followed transform with its offset wins over the point; half a width of 1281 is 640.
  engine::Screen::SetResolution(1281, 720, true);
  GameObject* target = GameObject::Create("Target");
  target->transform()->set_position(main->ScreenToWorldPoint(Vector3(700, 300, 10)) - Vector3(0, 1, 0));
  tracker->SetTrackedTrans(target->transform(), Vector3(0, 1, 0));
  Step();
  EXPECT_NEAR(label->transform()->localPosition().x, 60, 0.05);
  // The followed transform gone, the point stands in (without the offset); clearing track
  // leaves the element where it is.
  engine::Object::DestroyImmediate(target);
  tracker->SetTrackedPos(main->ScreenToWorldPoint(Vector3(100, 600, 10)));
  Step();
  EXPECT_NEAR(label->transform()->localPosition().x, 100 - 640, 0.05);
  EXPECT_NEAR(label->transform()->localPosition().y, 240, 0.05);
  tracker->track = false;
  tracker->SetTrackedPos(world);
  Step();
  EXPECT_NEAR(label->transform()->localPosition().y, 240, 0.05);
}

TEST_F(SlidingLayoutTest, TheBackgroundFitsItsContentWithPaddingOffsetAndMinimumSize) {
  GameObject* content = AddChild("Content", rootGo);
  AddWidget("Text", content, Vector3(0, 0, 0), 100, 40, 3);
  // The background hangs under the content it encloses; its own size is left out.
  GameObject* backGo = AddChild("Back", content);
  auto* backSprite = backGo->AddComponent<toolkit::UISprite>();
  backSprite->SetDimensions(500, 500);
  auto* back = backGo->AddComponent<UIContainerBack>();
  back->target = content->transform();
  back->padding = Vector2(10, 5);

  struct Case {
    Vector2 minSize, offset;
    Vector3 topLeft;
    int w, h;
  };
  const Case cases[] = {
      {{1, 1}, {0, 0}, {-60, 25, 0}, 120, 50},
      {{200, 80}, {0, 0}, {-100, 40, 0}, 200, 80},
      // The offset moves the corner of a fitted background; one held at its minimum is centred.
      {{1, 1}, {5, -3}, {-55, 22, 0}, 120, 50},
      {{200, 1}, {5, -3}, {-100, 22, 0}, 200, 50},
  };
  for (const Case& c : cases) {
    back->minSize = c.minSize;
    UITools::SetContainerBackOffset(backGo, c.offset);
    Step();
    EXPECT_EQ(backSprite->pivot(), toolkit::UIWidget::Pivot::TopLeft);
    EXPECT_EQ(backGo->transform()->localPosition(), c.topLeft) << c.minSize.x << " " << c.offset.x;
    EXPECT_EQ(std::make_tuple(backSprite->width(), backSprite->height()), std::make_tuple(c.w, c.h)) << c.minSize.x;
  }
  // Without a target nothing moves.
  back->target = nullptr;
  backGo->transform()->set_localPosition(Vector3(1, 1, 0));
  Step();
  EXPECT_EQ(backGo->transform()->localPosition(), Vector3(1, 1, 0));
}

}  // namespace
