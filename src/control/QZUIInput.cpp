/*
 * Tracks presses across frames by comparing the current input with what the last frame left in
 * lastTouchCount or lastIsPress. Update picks one path; each first runs UpdateInit on the
 * published records, then finds presses and releases, fills in positions and tells the scripts of
 * a press in the scene. The touch path keeps its records in datas and points moveData and
 * sceneData at them, while the mouse path writes into whichever records those two already hold.
 * The values of the last frame must be saved after their last use.
 */
#include "control/QZUIInput.h"

#include "core/LuaClient.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Rect.h"
#include "ui/UIManager.h"

namespace {

bool DesktopPlatform() {
  const engine::RuntimePlatform p = engine::Application::platform();
  return p == engine::RuntimePlatform::WindowsEditor || p == engine::RuntimePlatform::OSXEditor ||
         p == engine::RuntimePlatform::WindowsPlayer;
}

}  // namespace

// The three records exist from the start, so both paths can use them before the first press.
// InputData stays null until an update or a script sets it.
QZUIInput::QZUIInput()
    : emptyData(std::make_shared<ClickData>()),
      moveData(std::make_shared<ClickData>()),
      sceneData(std::make_shared<ClickData>()) {
  datas.reserve(3);
  touch.reserve(3);
}

const std::shared_ptr<QZUIInput>& QZUIInput::Instance() {
  std::shared_ptr<QZUIInput>& m = instance.value();
  if (!m) m = std::make_shared<QZUIInput>();
  return m;
}

// Gates only the MoveData and SceneData accessors. Tracking goes on meanwhile, so the records are
// current when the hold ends. No UI manager counts as no full-screen panel.
bool QZUIInput::Suppressed() const {
  if (isTouchScale || UILock) return true;
  const UIManager* ui = UIManager::Instance.get();
  return ui && ui->IsOpenedFullScreen;
}

bool QZUIInput::InJoystickZone(engine::Vector2 p) {
  // On a 1920 x 1080 screen the zone is 499.2 by 486 pixels.
  const engine::Rect zone(0, 0, 0.26f * static_cast<float>(engine::Screen::width()),
                          0.45f * static_cast<float>(engine::Screen::height()));
  return zone.Contains(p);
}

int QZUIInput::GetNearestTouch(engine::Vector2 pos) const {
  int best = -1;
  float bestSqr = 0;
  for (std::size_t i = 0; i < touch.size(); ++i) {
    const float d = (touch[i] - pos).sqrMagnitude();
    if (best < 0 || d < bestSqr) {
      best = static_cast<int>(i);
      bestSqr = d;
    }
  }
  return best;
}

void QZUIInput::Update() {
  if (DesktopPlatform()) UpdateDataEditor();
  else UpdateDataMobile();
}

void QZUIInput::FreeAreaClicked() {
  // The scripts' function is looked up by exactly this spelling.
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("OnClicFreeArea");
}

void QZUIInput::NewRecord() {
  // Pressed before any position is copied in, so the press is tested at the rest point.
  datas.push_back(std::make_shared<ClickData>());
  datas.back()->OnClick();
}

void QZUIInput::SkipCrowdedFrame() {
  auto endFrame = [](ClickData& c) {
    c.IsClick = false;
    c.IsRaise = false;
    c.IsClickEvent = false;
    c.IsCovered = false;
  };
  endFrame(*moveData);
  endFrame(*sceneData);
  for (const Record& r : datas) endFrame(*r);
  ClickData::Detector().IsDoubleClick = false;
  DeltaScale = 0;
}

void QZUIInput::UpdateDataMobile() {
  const auto touches = engine::Input::touches();
  const int32_t n = static_cast<int32_t>(touches.size());
  if (n > 2) {
    // lastTouchCount stays as it was, so going from two fingers to three and back to two makes
    // neither a press nor a release.
    SkipCrowdedFrame();
    return;
  }
  moveData->UpdateInit();
  sceneData->UpdateInit();
  // A record in datas can also be moveData or sceneData, so UpdateInit may run twice on it in one
  // frame.
  for (const Record& r : datas) r->UpdateInit();
  ClickData::Detector().IsDoubleClick = false;
  const float now = engine::Time::time();

  if (n > lastTouchCount) {
    // The window opens with the first finger: landing at 5.00 s and 5.08 s starts a pinch, 5.00 s
    // and 5.20 s gives two separate presses.
    if (lastTouchCount == 0) firstTouchScaleTime = now;
    if (!isTouchScale && n >= 2 && now < firstTouchScaleTime + kPinchWindow) isTouchScale = true;
    for (int32_t k = lastTouchCount; k < n; ++k) NewRecord();
  } else if (n < lastTouchCount) {
    if (n <= 1) isTouchScale = false;
    if (n == 0) {
      // Published pointers keep the raised records alive after the clear, so readers can still see
      // the release.
      for (const Record& r : datas) r->OnRaise();
      datas.clear();
    } else if (datas.size() == 2) {
      const engine::Vector2 left = touches[0].position;
      const float d0 = (datas[0]->Position - left).sqrMagnitude();
      const float d1 = (datas[1]->Position - left).sqrMagnitude();
      // The record farther from the remaining touch is the lifted one: with records at x 100 and
      // 800 and a touch at 790, index 0 goes.
      const std::size_t gone = d0 < d1 ? 1 : 0;
      datas[gone]->OnRaise();
      datas.erase(datas.begin() + static_cast<std::ptrdiff_t>(gone));
    }
  } else if (n == 1 && !datas.empty() && (touches[0].position - datas[0]->Position).sqrMagnitude() > kJumpSqr) {
    // One finger left and another landed between two frames. The count is still 1, so only the
    // distance tells: 250 pixels gives 62500, above 40000.
    datas[0]->OnRaise();
    datas.clear();
    NewRecord();
  }

  touch.clear();
  for (const engine::Touch& t : touches) touch.push_back(t.position);

  // Records already held claim their nearest touch first and remove it from the list. Fresh
  // presses take nothing here, so the touches left over are theirs in the next loop.
  for (const Record& r : datas) {
    const int at = GetNearestTouch(r->Position);
    if (at < 0) break;
    r->InputPosition = touch[static_cast<std::size_t>(at)];
    if (r->IsClick) continue;
    r->Position = touch[static_cast<std::size_t>(at)];
    r->IsPressed = true;
    touch.erase(touch.begin() + at);
  }
  std::size_t next = 0;
  for (const Record& r : datas) {
    if (next >= touch.size()) break;
    if (!r->IsClick) continue;
    r->Position = r->ClickPosition = touch[next++];
    r->IsCovered = ClickData::OverWidget(r->ClickPosition);
    r->IsValid = UILock || !r->IsCovered;
    // Validity and side are judged at the press point, so a finger dragged out of the zone still
    // steers.
    r->IsMove = InJoystickZone(r->ClickPosition);
  }
  lastTouchCount = n;

  // If two valid records fall on the same side, the later one is published.
  for (const Record& r : datas) {
    if (!r->IsValid) continue;
    if (r->IsMove) moveData = r;
    else sceneData = r;
  }
  if (lastIsTouchScale && !isTouchScale && sceneData->IsPressed) {
    // The finger left after a pinch is pressed anew where it is now, so a drag is not measured
    // from the pinch's start.
    sceneData->OnClick();
    sceneData->ClickPosition = sceneData->Position;
  }
  if (sceneData->IsClick) FreeAreaClicked();

  DeltaScale = 0;
  if (isTouchScale && datas.size() >= 2 && datas[0]->IsValid && datas[1]->IsValid) {
    const float d = (datas[0]->Position - datas[1]->Position).magnitude();
    // The first pinch frame gives 0, as lastTouchScale is from an earlier pinch. After that, 300
    // then 330 pixels gives 30.
    DeltaScale = lastIsTouchScale ? d - lastTouchScale : 0;
    lastTouchScale = d;
  }
  lastIsTouchScale = isTouchScale;
  if (!datas.empty()) InputData = datas[0];
}

void QZUIInput::UpdateDataEditor() {
  moveData->UpdateInit();
  sceneData->UpdateInit();
  ClickData::Detector().IsDoubleClick = false;
  const engine::Vector3 m = engine::Input::mousePosition();
  const engine::Vector2 mouse(m.x, m.y);
  const bool over = ClickData::OverWidget(mouse);
  // A hold carries over only through lastIsPress, so after Clear a button still down does nothing
  // until its next press.
  bool held = lastIsPress;
  if (engine::Input::GetMouseButtonDown(0)) held = !over || UILock || lastIsPress;
  const bool up = engine::Input::GetMouseButtonUp(0);
  InputData = sceneData;
  if (over) {
    moveData->IsCovered = true;
    sceneData->IsCovered = true;
  }
  // Kept for the whole hold, so the release reaches the same record as the press.
  if (held && !up && !lastIsPress) clickPosition = mouse;
  if (InJoystickZone(clickPosition)) InputData = moveData;
  const bool down = held && !up;
  ClickData& data = *InputData;
  if (down) {
    data.IsPressed = true;
    data.Position = mouse;
  }
  data.InputPosition = mouse;
  if (down && !lastIsPress) {
    data.OnClick();
    data.ClickPosition = mouse;
  } else if (!down && lastIsPress) {
    data.OnRaise();
  }
  if (sceneData->IsClick) FreeAreaClicked();
  lastIsPress = down;
  if (!ClickData::OverWidget(mouse)) DeltaScale = engine::Input::mouseScrollDelta().y;
}

void ReflectQZUIInput() {
  using Q = QZUIInput;
  using engine::LuaRead;
  using engine::LuaWrite;
  // MoveData and SceneData pass through the accessors and their suppression; InputData is the bare
  // field.
  engine::Reflect<Q>()
      .Constructor<>()
      .StaticProp("Instance", [] { return Q::Instance(); })
      .Method("Update", &Q::Update)
      .Method("Clear", &Q::Clear)
      .Field("InputData", &Q::InputData, LuaRead | LuaWrite)
      .Field("DeltaScale", &Q::DeltaScale, LuaRead | LuaWrite)
      .Field("UILock", &Q::UILock, LuaRead | LuaWrite)
      .Prop("MoveData", [](Q& q) { return q.MoveData(); })
      .Prop("SceneData", [](Q& q) { return q.SceneData(); });
}
