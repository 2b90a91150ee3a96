/*
 * Takes the covered height at Start as a baseline and, while the input is selected, raises the
 * view by how much the covered height has grown since. The lift is computed from originPos rather
 * than added to the current position, so it does not pile up over frames. Losing the selection or
 * the application's focus puts the view back, and a Java failure during Update leaves it where it
 * stands.
 */
#include "widgets/WidgetsPorts.h"
#include "widgets/richtext/ChatViewAdaptMobileKeyBoard.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/java/AndroidFakes.h"
#include "engine/java/JavaObject.h"
#include "toolkit/UIInput.h"
#include "ui/UITools.h"

ChatViewAdaptMobileKeyBoard* ChatViewAdaptMobileKeyBoard::Create(engine::Transform* attachRoot,
                                                                 toolkit::UIInput* inputField) {
  // With no root there is nothing to attach to, so callers must expect null. A null input is
  // accepted, and the view then stays down.
  if (!attachRoot) return nullptr;
  auto* lift = attachRoot->gameObject()->AddComponent<ChatViewAdaptMobileKeyBoard>();
  lift->_inputField = inputField;
  lift->moveTransfrom = attachRoot;
  lift->RESOULUTION_HEIGHT = UITools::GetUIScreenSize().y;
  return lift;
}

namespace {

// Releases the Java references it holds when it goes, on every way out.
struct JavaReleases {
  std::vector<engine::JavaObject> held;
  ~JavaReleases() {
    for (engine::JavaObject& o : held) o.Dispose();
  }
};

}  // namespace

int ChatViewAdaptMobileKeyBoard::AndroidGetKeyBoardHeight() {
  using namespace engine::android;
  JavaReleases releases;
  engine::JavaClass playerClass(kPlayerClass);
  // References are handed over as soon as they exist, so an exception in a later call still
  // releases the earlier ones.
  releases.held.push_back(playerClass);
  engine::JavaObject activity = playerClass.GetStatic<engine::JavaObject>(kCurrentActivityField);
  releases.held.push_back(activity);
  engine::JavaObject player = activity.Get<engine::JavaObject>(kActivityPlayerField);
  releases.held.push_back(player);
  engine::JavaObject view = player.Call<engine::JavaObject>("getView");
  releases.held.push_back(view);
  engine::JavaObject rect(kRectClass);
  releases.held.push_back(rect);
  view.Call("getWindowVisibleDisplayFrame", rect);
  // A screen 1920 high with 1200 visible gives 720.
  return engine::Screen::height() - rect.Call<int32_t>("height");
}

void ChatViewAdaptMobileKeyBoard::Start() {
  // Added without Create, the component moves its own object.
  if (!moveTransfrom) moveTransfrom = transform();
  originPos = moveTransfrom->localPosition();
  try {
    // What is already covered before typing must not count as keyboard.
    currentOffset = static_cast<float>(AndroidGetKeyBoardHeight());
  } catch (const std::exception&) {
    currentOffset = 0;  // no bridge: the view never moves
  }
}

void ChatViewAdaptMobileKeyBoard::Update() {
  if (!moveTransfrom) return;
  if (!_inputField || !_inputField->isSelected()) {
    Restore();
    return;
  }
  try {
    const float keyboard = static_cast<float>(AndroidGetKeyBoardHeight());
    const int maxHeight = WidgetsPorts::ScreenSetting().MaxHeight();
    // Guards the division below; the view keeps its position.
    if (maxHeight <= 0) return;
    // Pixels to UI units: 820 covered, a baseline of 100, a UI height of 750 and a MaxHeight of
    // 1500 give 720 * 750 / 1500 = 360.
    const float lift = (keyboard - currentOffset) * RESOULUTION_HEIGHT / static_cast<float>(maxHeight);
    moveTransfrom->set_localPosition(originPos + engine::Vector3(0, lift, 0));
  } catch (const std::exception&) {
    // The view stays where it was.
  }
}

void ChatViewAdaptMobileKeyBoard::OnApplicationFocus(bool focus) {
  // If the input is still selected, the next Update lifts the view again.
  if (!focus) Restore();
}

void ChatViewAdaptMobileKeyBoard::Restore() {
  if (moveTransfrom) moveTransfrom->set_localPosition(originPos);
}

void ReflectChatViewAdaptMobileKeyBoard() {
  using C = ChatViewAdaptMobileKeyBoard;
  engine::Reflect<ChatViewAdaptMobileKeyBoard>()
      .Static("Create", &C::Create)
      .Field("_inputField", &C::_inputField, engine::LuaRead | engine::LuaWrite);
}
