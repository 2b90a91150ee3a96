/*
 * Turns a ring of children by one rotation angle and derives each child's place, size, brightness
 * and depth from it. The input handlers, setSpeed and Turn change the shared angle, target, speed
 * and acceleration; Update lays the ring out and moves the angle on toward the target. Equal angle
 * and target mean idle, so Update works only while they differ. Start has to run first, since it
 * fixes the child count and slot step.
 */
#include "widgets/carousel/UICircleGroup.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIWidget.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

bool GameControllerActive() {
  return toolkit::UIEventCamera::currentScheme == toolkit::UIEventCamera::ControlScheme::Controller;
}

}  // namespace

float UICircleGroup::normalAngel(float fA) {
  if (fA < 0) fA = std::fmod(fA, 360.0f) + 360.0f;
  if (fA > 360) fA = std::fmod(fA, 360.0f);
  return fA;
}

float UICircleGroup::AberranceAngel(float fAngle) const {
  // The point opposite the front stays put; scaled by a mQ of 0.5 it would land at 90. Other
  // angles scale by their signed distance from the front: 90 gives 45, and 270 becomes -90, then
  // -45, then 315.
  if (fAngle == 180) return 180;
  float a = (fAngle > 180 ? fAngle - 360 : fAngle) * mQ;
  if (a < 0) a += 360;
  return a;
}

void UICircleGroup::SetColor(GameObject* obj, const engine::Color& cl) {
  auto* widget = obj ? obj->GetComponent<toolkit::UIWidget>() : nullptr;
  if (!widget) return;
  for (Transform* child : obj->transform()->children())
    if (auto* w = child->gameObject()->GetComponent<toolkit::UIWidget>()) w->set_color(cl);
  widget->set_color(cl);
}

void UICircleGroup::SetDepth(GameObject* obj, int dp) {
  auto* widget = obj ? obj->GetComponent<toolkit::UIWidget>() : nullptr;
  if (!widget) return;
  // The children go first because their offsets are read from the root's old depth: root 25 and
  // child 27, moved to 45, give child 47.
  for (Transform* child : obj->transform()->children())
    if (auto* w = child->gameObject()->GetComponent<toolkit::UIWidget>()) w->set_depth(dp + (w->depth() - widget->depth()));
  widget->set_depth(dp);
}

void UICircleGroup::Caculate() {
  Transform* trans = transform();
  const int count = trans->childCount();
  std::vector<Transform*>& items = mLayoutList;
  items.clear();
  const float halfStep = mDetAngle / 2;
  for (int i = 0; i < count; ++i) {
    Transform* child = trans->GetChild(i);
    const float theta = AberranceAngel(normalAngel(mfAngle + static_cast<float>(i) * mDetAngle));
    const float r = theta * kDegToRad;
    const float cosR = std::cos(r);
    // z holds the cosine, 1 at the front and -1 at the back, and the depth pass below sorts by it.
    child->set_localPosition(Vector3(mfRadiusX * std::sin(r), mfRadiusY * cosR, cosR));
    const float k = (cosR + 1) * 0.5f;
    float s = mfMinScale + (1 - mfMinScale) * k;
    // The bonus falls with the square of the distance from the front: with six children halfStep
    // is 30, so angle 0 adds all of mfMaxScale, 15 a quarter and 30 nothing.
    if (theta < halfStep || theta > 360 - halfStep) {
      const float d = theta >= 360 - halfStep ? 360 - theta : theta;
      const float f = 1 - d / halfStep;
      s += mfMaxScale * f * f;
    }
    child->set_localScale(Vector3(s, s, s));
    float c = fMinColor + k * (1 - fMinColor);
    if (c < 0.01f) c = 0.01f;
    SetColor(child->gameObject(), engine::Color(c, c, c, 1));
    items.push_back(child);
    GameObject* selected = mSelectItemGo.get();
    if (!selected || s > selected->transform()->localScale().x) mSelectItemGo = child->gameObject();
  }
  // Farthest first: each pick takes the next depth step, so the front item ends on top.
  int depth = mBaseDepth;
  // The loop empties mLayoutList, so no child pointer stays in it after the call. With a base of 5
  // the items get 25, 45, 65 and so on.
  while (!items.empty()) {
    std::size_t nearestBack = 0;
    for (std::size_t j = 1; j < items.size(); ++j)
      if (items[j]->localPosition().z < items[nearestBack]->localPosition().z) nearestBack = j;
    depth += 20;
    SetDepth(items[nearestBack]->gameObject(), depth);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(nearestBack));
  }
}

void UICircleGroup::Fire(const char* event, const std::string* item) const {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    if (item)
      host->CallFunction("EventListener.FireEvent", event, *item);
    else
      host->CallFunction("EventListener.FireEvent", event);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UICircleGroup ") + event + ": " + e.what());
  }
}

void UICircleGroup::Start() {
  Transform* trans = transform();
  auto listen = [this](GameObject* go) {
    toolkit::UIEventListener* listener = toolkit::UIEventListener::Get(go);
    listener->onPress += toolkit::UIEventListener::BoolEvent::Handler::Member(this, &UICircleGroup::OnPressForeground);
    listener->onDrag += toolkit::UIEventListener::VectorEvent::Handler::Member(this, &UICircleGroup::OnDragForeground);
    listener->onDragEnd += toolkit::UIEventListener::GoEvent::Handler::Member(this, &UICircleGroup::OnDragFinished);
  };
  listen(gameObject());
  // Items get the handlers too, so a drag may begin on one. Children added later get neither a
  // listener nor a new slot step.
  for (Transform* child : std::vector<Transform*>(trans->children())) listen(child->gameObject());
  mChildCount = trans->childCount();
  if (mChildCount > 0) {
    mDetAngle = static_cast<float>(360 / mChildCount);
    Caculate();
  }
  Fire("OnCircleInitFinish");
}

void UICircleGroup::Update() {
  if (mChildCount <= 0 || transform()->childCount() == 0 || mfAngle == mfTargetAngle) return;
  // Shows the angle as it stood before this frame's step. A drag moves mfAngle but not the target,
  // so the two differ and the dragged position is laid out here.
  Caculate();
  const float dt = engine::Time::deltaTime();
  // Stops a step from overshooting: with 1.5 degrees left, a speed of 100 over 0.02 s would move
  // 2, so the ring snaps.
  if (std::fabs(mfTargetAngle - mfAngle) < std::fabs(mfCurrentSpeed * dt))
    mfAngle = mfTargetAngle = normalAngel(mfTargetAngle);
  else
    mfAngle += mfCurrentSpeed * dt;
  updateSpeed(dt);
}

void UICircleGroup::updateSpeed(float dt) {
  if (mfAngle == mfTargetAngle) {
    GameObject* selected = mSelectItemGo.get();
    const std::string name = selected ? selected->name() : std::string();
    Fire("OnCircleActionFinish", &name);
    return;
  }
  const float old = mfCurrentSpeed;
  mfCurrentSpeed += mfAcceleration * dt;
  // Deceleration never turns a motion back by itself.
  if (old * mfAcceleration < 0 && mfCurrentSpeed * mfAcceleration >= 0) mfCurrentSpeed = 0;
}

void UICircleGroup::ArriveNow(float target) {
  mfCurrentSpeed = 0;
  mfAcceleration = 0;
  mfAngle = mfTargetAngle = normalAngel(target);
  // Laid out here because Update skips a ring whose angles are equal, and before the event so that
  // the name sent follows this layout.
  if (mChildCount > 0) Caculate();
  updateSpeed(0);
}

void UICircleGroup::setSpeed(float fspeed, float acc) {
  mfCurrentSpeed = fspeed;
  if (acc == 0 || mDetAngle == 0) {
    mfAcceleration = 0;
    return;
  }
  // Only the size of acc counts, and just for choosing the slot; the deceleration is then worked
  // out again to stop there. With step 60, angle 10, speed 100 and acc -50, the free distance is
  // 100, 110 truncates to slot 60, and covering 50 takes -100.
  const float distance = std::fabs(fspeed / (2 * acc)) * fspeed;
  const float target = mDetAngle * std::trunc((mfAngle + distance) / mDetAngle);
  if (target == mfAngle) {
    // Already on the slot it would stop at: nothing to decelerate over.
    mfCurrentSpeed = 0;
    mfAcceleration = 0;
  } else {
    mfAcceleration = -fspeed * std::fabs(fspeed / (2 * (target - mfAngle)));
  }
  mfTargetAngle = target;
}

void UICircleGroup::Turn(int index, float fTime) {
  if (mDetAngle == 0) return;
  float target = 0;
  // On a slot the index counts: step 60, angle 120 and index 2 give 240. Between slots it is
  // ignored, and 130 goes to 120.
  if (std::fmod(std::fabs(mfAngle), mDetAngle) < 0.001f)
    target = mDetAngle * std::trunc((static_cast<float>(index) * mDetAngle + mfAngle) / mDetAngle);
  else
    target = mDetAngle * std::nearbyint(mfAngle / mDetAngle);
  if (fTime == 0) {
    ArriveNow(target);
    return;
  }
  // A constant deceleration to rest covers half the starting speed times the time: 60 degrees in
  // 0.3 s start at 400 and slow by about 1333 a second.
  mfAcceleration = -2 * (target - mfAngle) / (fTime * fTime);
  mfCurrentSpeed = -mfAcceleration * fTime;
  mfTargetAngle = target;
}

void UICircleGroup::OnPressForeground(GameObject* go, bool isPressed) {
  if (GameControllerActive()) return;
  if (isPressed) {
    mDragEndPending = false;
    mfTargetAngle = mfAngle;
    mLastDragSpeed = 0;
    mfCurrentSpeed = 0;
    mfAcceleration = 0;
    return;
  }
  // The release decides after the drag's end, whichever of the two the event camera sends first.
  if (mDragEndPending) OnDragFinished(go);
  // Replaces the motion OnDragFinished may have just begun: the stronger deceleration lets a speed
  // of 60 run about 40 degrees, not 600, before the slot is chosen.
  if (std::fabs(mLastDragSpeed) > 20) {
    setSpeed(mLastDragSpeed, -0.75f * mLastDragSpeed);
  } else if (mDetAngle != 0) {
    const float rest = std::fmod(mfAngle, mDetAngle);
    if (rest != 0) Turn(std::fabs(rest) < mDetAngle * 0.5f ? -1 : 1, 0.3f);
  }
}

void UICircleGroup::OnDragForeground(GameObject* go, engine::Vector2 delta) {
  (void)go;
  if (GameControllerActive()) return;
  mLastDragSpeed = 2 * delta.x;
  mfAngle += 0.2f * delta.x;
  mDragEndPending = true;
  Fire("OnCirclePressStart");
}

void UICircleGroup::OnDragFinished(GameObject* go) {
  (void)go;
  if (!mDragEndPending) return;  // the release has stood for it already
  mDragEndPending = false;
  setSpeed(mLastDragSpeed, -0.05f * mLastDragSpeed);
}

void ReflectUICircleGroup() {
  using engine::Reflect;
  using G = UICircleGroup;
  // The three fields registered with this carry the Serialized flag alone; the others take the
  // default flags of Field.
  constexpr uint32_t kInternal = engine::Serialized;
  Reflect<G>()
      .Field("mfRadiusX", &G::mfRadiusX)
      .Field("mfRadiusY", &G::mfRadiusY)
      .Field("mfAngle", &G::mfAngle)
      .Field("mfMinScale", &G::mfMinScale)
      .Field("mfMaxScale", &G::mfMaxScale)
      .Field("mQ", &G::mQ)
      .Field("mBaseDepth", &G::mBaseDepth)
      .Field("mfCurrentSpeed", &G::mfCurrentSpeed)
      .Field("mfAcceleration", &G::mfAcceleration)
      .Field("fMinColor", &G::fMinColor)
      .Field("mfTargetAngle", &G::mfTargetAngle, kInternal)
      .Field("mLastDragSpeed", &G::mLastDragSpeed, kInternal)
      .Field("mDetAngle", &G::mDetAngle, kInternal)
      .Method("setSpeed", &G::setSpeed)
      .Method("Turn", &G::Turn)
      .Method("SetRadius", &G::SetRadius);
}
