// The chat view's lift above the soft keyboard, measured through the phone's Java side: the
// visible frame's height comes from the profile's answer, which the test changes as a keyboard
// would.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/java/JavaEnvironment.h"
#include "toolkit/UIInput.h"
#include "ui/UITools.h"
#include "widgets/richtext/ChatViewAdaptMobileKeyBoard.h"

namespace {

// The tests advance the engine one frame at a time and compare the view's local position after
// each step. Three inputs decide it: the visible height answered for this Java call, the input's
// selection and the application's focus. A new answer or selection shows only after the next
// player.Step, while losing the application's focus takes effect at once.
constexpr const char* kVisibleFrame = "android.view.View.getWindowVisibleDisplayFrame";

engine::EngineConfig Android() {
  engine::EngineConfig cfg;
  cfg.profile = engine::DeviceProfile::Phone();
  cfg.profile.platform = engine::RuntimePlatform::Android;
  return cfg;
}

TEST(ChatViewAdaptMobileKeyBoardTest, TheViewRisesByTheKeyboardInUIUnitsWhileItsInputHasTheFocus) {
  engine::Engine engine(Android());
  engine::Player player{engine};
  engine::Screen::SetResolution(1500, 1000, true);
  UITools::SetUIScreenSize(engine::Vector2(1125, 750));
  engine::GameObject* view = engine::GameObject::Create("chat view");
  view->transform()->set_localPosition(engine::Vector3(0, -200, 0));
  auto* input = engine::GameObject::Create("input")->AddComponent<toolkit::UIInput>();
  ChatViewAdaptMobileKeyBoard* lift = ChatViewAdaptMobileKeyBoard::Create(view->transform(), input);
  // The UI height of 750 set above, not the screen's 1000 pixels; covered pixels are scaled by the
  // ratio of the two.
  EXPECT_FLOAT_EQ(lift->RESOULUTION_HEIGHT, 750);
  player.Step(0.1);
  EXPECT_FLOAT_EQ(lift->currentOffset, 0) << "no keyboard on the first frame";

  // 400 of the 1000 pixels covered: 400 x 750 / 1000 UI units up, while focused.
  engine::JavaEnvironment::Get().SetAnswer(kVisibleFrame, "600");
  player.Step(0.1);
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3(0, -200, 0)) << "not focused";
  input->set_isSelected(true);
  player.Step(0.1);
  // The rise is added to the place the view was created at: -200 + 300 = 100.
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3(0, -200 + 300, 0));
  lift->OnApplicationFocus(false);
  // No step lies between, so the focus call itself has to put the view back.
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3(0, -200, 0));
  // The input is still selected and the answer still 600 in this frame, so the deselection below
  // must again end at exactly -200, without drift.
  player.Step(0.1);
  input->set_isSelected(false);
  player.Step(0.1);
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3(0, -200, 0));
}

TEST(ChatViewAdaptMobileKeyBoardTest, WithoutTheJavaBridgeTheViewNeverMoves) {
  engine::Engine engine;
  engine::Player player{engine};
  engine::GameObject* view = engine::GameObject::Create("chat view");
  auto* input = engine::GameObject::Create("input")->AddComponent<toolkit::UIInput>();
  ChatViewAdaptMobileKeyBoard::Create(view->transform(), input);
  input->set_isSelected(true);
  player.Step(0.1);
  player.Step(0.1);
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3(0, 0, 0));
}

}  // namespace
