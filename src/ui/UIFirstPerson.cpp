/*
 * Drives the aim display from the follow camera's two angles and passes the panel's life cycle on
 * to the Lua scripts. OnLoadFinish looks up the parts and records the starting angles; from then
 * on OnUpdate compares the camera with lastCameraDir, and a turn moves the scale points and widens
 * the cross-hair, while rest lets it shrink. Angles go through Blend to a position along a scale,
 * which PlacePoints turns into a place and a reading. The mask blur begun in OnLoadFinish is ended
 * in OnClose.
 */
#include "ui/UIFirstPerson.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"

namespace {

// The view has turned when an angle moved by more than this many degrees.
constexpr float kTurnThreshold = 0.001f;

engine::Vector2 CameraAngles(IFollowCamera& cam) { return {cam.CameraAngleX(), cam.CameraAngleY()}; }

// Throws instead of handing back an absent camera, so OnLoadFinish and OnUpdate can read angles
// from the result unchecked.
IFollowCamera& RequireCamera() {
  IFollowCamera& cam = UiPorts::FollowCamera();
  if (!cam.Exists()) throw std::runtime_error("UIFirstPerson: CameraManager.Instance does not exist");
  return cam;
}

}  // namespace

// The mapping is linear: with halfRange 30, an angle of 15 gives (15 + 30) / 60 = 0.75. The flag
// lets Blend tell a true middle from a replaced NaN.
float UIFirstPerson::ScaleBlend(float angle, float halfRange, bool* wasNaN) {
  const float u = (angle + halfRange) / (2 * halfRange);
  if (wasNaN) *wasNaN = std::isnan(u);
  return std::isnan(u) ? 0.5f : u;
}

// Each half of the scale is stretched to its own 0..1 before the Lerp, so readings mirror around
// the middle: with end 300, u = 0.25 and u = 0.75 both give 150.
int UIFirstPerson::ScaleReading(float u, float end) {
  const float reading =
      u < 0.5f ? engine::Mathf::Lerp(end, 0, 2 * u) : engine::Mathf::Lerp(0, end, 2 * (u - 0.5f));
  return static_cast<int>(std::trunc(reading));
}

float UIFirstPerson::Blend(float angle, float halfRange) {
  bool wasNaN = false;
  const float u = ScaleBlend(angle, halfRange, &wasNaN);
  // OnUpdate can come here on each frame the view turns, so the flag keeps a repeated NaN from
  // filling the log.
  if (wasNaN && !loggedNaN_) {
    loggedNaN_ = true;
    LogManager::LogError("UIFirstPerson: the camera's first-person half-range is 0 at the angle 0; the aim points "
                         "stay in the middle of their scales");
  }
  return u;
}

void UIFirstPerson::FpsStateChange(bool state) {
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("OnFpsStateChange", state);
}

void UIFirstPerson::OnOpen() {
  UIPanelBase::OnOpen();
  if (LuaClient* host = LuaClient::Instance.get())
    host->CallFunction(PanelName() + "Panel.OnOpen", engine::Variant(gameObject()), sCommand);
}

void UIFirstPerson::OnLoadFinish() {
  const std::string& n = PanelName();
  if (LuaClient* host = LuaClient::Instance.get()) {
    host->CallFunction("SystemCallBackFunction.OnBeforeOpenPanel", n);
    host->CallFunction(n + "Panel.OnLoadFinish");
    host->CallFunction("SystemCallBackFunction.OnOpenPanel", n);
  }
  FpsStateChange(true);
  UIPanelBase::OnLoadFinish();
  FindParts();
  circleScale = 1;
  // Starting from the present angles keeps the first OnUpdate from taking the camera's existing
  // direction for a turn. An absent camera throws here, before the blur begins.
  lastCameraDir = CameraAngles(RequireCamera());
  UiPorts::MaskBlur().BeginMaskBlur(kMaskTexture);
}

// A name that is not found leaves its reference null; SetCircelScale and PlacePoints check for
// that and skip the part.
void UIFirstPerson::FindParts() {
  engine::GameObject* self = gameObject();
  auto find = [&](const char* name) { return UITools::FindGameObject(self, name); };
  auto label = [&](const char* name) -> toolkit::UILabel* {
    engine::GameObject* go = find(name);
    return go ? go->GetComponent<toolkit::UILabel>() : nullptr;
  };
  Center = find("Center");
  LeftCircle = find("Left");
  RightCircle = find("Right");
  LeftPoint = find("Lpoint");
  BottomPoint = find("Bpoint");
  LeftPointLable = label("Lpointlb");
  BottomPointLable = label("Bpointlb");
  LeftBottomPosition = find("Lb");
  LeftUpPosition = find("Lu");
  BottomLeftPosition = find("Bl");
  BottomRightPosition = find("Br");
}

void UIFirstPerson::SetCircelScale(float scale) {
  const engine::Vector3 s(scale, scale, scale);
  for (const auto* part : {&Center, &LeftCircle, &RightCircle})
    if (engine::GameObject* go = part->get()) go->transform()->set_localScale(s);
}

// u drives the left point and v the bottom one. The blend is clamped for the position only, which
// keeps a point on its scale when the angle passes the half-range; ScaleReading gets the raw
// blend.
void UIFirstPerson::PlacePoints(float u, float v) {
  auto place = [](engine::GameObject* point, engine::GameObject* from, engine::GameObject* to, float t) {
    if (!point || !from || !to) return;
    point->transform()->set_position(
        engine::Vector3::Lerp(from->transform()->position(), to->transform()->position(), engine::Mathf::Clamp01(t)));
  };
  place(LeftPoint.get(), LeftBottomPosition.get(), LeftUpPosition.get(), u);
  place(BottomPoint.get(), BottomLeftPosition.get(), BottomRightPosition.get(), v);
  if (toolkit::UILabel* l = LeftPointLable.get()) l->set_text(std::to_string(ScaleReading(u, kVerticalReading)));
  if (toolkit::UILabel* l = BottomPointLable.get()) l->set_text(std::to_string(ScaleReading(v, kHorizontalReading)));
}

void UIFirstPerson::OnUpdate() {
  UIPanelBase::OnUpdate();
  IFollowCamera& cam = RequireCamera();
  const engine::Vector2 now = CameraAngles(cam);
  // lastCameraDir moves only when a turn is detected, so a slow drift adds up over several frames
  // until it passes the threshold.
  const bool turned =
      std::fabs(lastCameraDir.x - now.x) > kTurnThreshold || std::fabs(lastCameraDir.y - now.y) > kTurnThreshold;
  if (turned) {
    PlacePoints(Blend(now.x, cam.FirstPersonAngleX()), Blend(now.y, cam.FirstPersonAngleY()));
    circleScale = MaxScale;
    SetCircelScale(MaxScale);
    lastCameraDir = now;
    return;
  }
  // At rest the scale falls from 1.3 to 1 in one second (0.3 at 0.3 per second); after that this
  // return spares the transforms further writes.
  if (circleScale <= 1) return;
  circleScale = std::max(1.0f, circleScale - engine::Time::deltaTime() * ScaleSpeed);
  SetCircelScale(circleScale);
}

void UIFirstPerson::OnClose() {
  const std::string& n = PanelName();
  // The blur must end even when a script fails here; the failure still reaches the caller.
  std::exception_ptr failure;
  try {
    if (LuaClient* host = LuaClient::Instance.get()) {
      host->CallFunction(n + "Panel.OnClose");
      host->CallFunction("SystemCallBackFunction.OnClosePanel", n);
    }
    FpsStateChange(false);
  } catch (...) {
    failure = std::current_exception();
  }
  UIPanelBase::OnClose();
  UiPorts::MaskBlur().EndMaskBlur();
  // UIManager logs a std::exception that leaves here and destroys the panel regardless.
  if (failure) std::rethrow_exception(failure);
}

void ReflectUIFirstPerson() {
  engine::Reflect<UIFirstPerson>()
      .Field("circleScale", &UIFirstPerson::circleScale)
      .Field("lastCameraDir", &UIFirstPerson::lastCameraDir)
      .Method("SetCircelScale", &UIFirstPerson::SetCircelScale);
  // UIManager::CreatePanelComponent looks this factory up by the row's name, so it must be
  // registered before the panel is first opened; otherwise OpenPanel refuses the name.
  UiPorts::SetNativePanel(UIFirstPerson::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UIFirstPerson>(); });
}
