/*
 * Draws the on-screen stick from the move record of the shared touch input. Each LateUpdate with a
 * main player compares the press with mVisable to show or hide the sprites, times a long press for
 * the scripts, and then places the sprites through UpdatePos. ShowMoveSprite and ForceChangeSprite
 * switch the same two sprites but keep separate flags, and the forced one blocks the automatic
 * hiding.
 */
#include "control/Joystick.h"

#include <cmath>
#include <exception>

#include "control/QZUIInput.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/text/StringUtil.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "ui/UITools.h"

namespace {

// The scripts' "IsTempRoleState": its first result as a boolean (true or its text "true"). No
// host, no such function, a failing call or another answer count as false.
bool TempRoleState() {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return false;
  try {
    const auto results = host->CallFunction("IsTempRoleState");
    if (!results || results->empty()) return false;
    const engine::Variant& v = (*results)[0];
    if (v.kind() == engine::VariantKind::Bool) return v.ToBool();
    if (v.kind() == engine::VariantKind::String) return engine::ToLowerInvariant(v.ToString()) == "true";
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("IsTempRoleState: ") + e.what());
  }
  return false;
}

void SetActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

RoleObject* Joystick::CurrentMainPlayer() {
  if (!m_CurrentMainPlayer) {
    if (SceneManager* scene = SceneManager::Instance.get()) m_CurrentMainPlayer = scene->MainPlayer.get();
  }
  return m_CurrentMainPlayer.get();
}

void Joystick::ShowMoveSprite(bool show) {
  const bool temp = TempRoleState();
  SetActive(mTop.get(), show || temp);
  SetActive(mBottom.get(), show || temp);
  // Stores the request, not what is on screen: in the temporary role state the sprites stay active
  // after a hide, yet the next press still counts as a fresh showing and restarts the timing.
  mVisable = show;
  if (LuaClient* host = LuaClient::Instance.get()) {
    // An error from the scripts is logged here, so a LateUpdate that changed the visibility still
    // goes on to place the sprites.
    try {
      host->CallFunction("EventListener.FireEvent", std::string("OnJoyStickIconVisible"), show || temp);
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("OnJoyStickIconVisible: ") + e.what());
    }
  }
}

void Joystick::ForceChangeSprite(bool show) {
  SetActive(mTop.get(), show);
  SetActive(mBottom.get(), show);
  // mVisable keeps its value; while this flag is set, letting go does not hide the sprites.
  mForceVisable = show;
}

// Writes into the shared record, so the sprites shift only at the next UpdatePos.
void Joystick::SetPosition(engine::Vector2 vec) { QZUIInput::Instance()->MoveData()->ClickPosition = vec; }

// Maps screen pixels to root units measured from the screen centre, with one scale for both axes
// when the root is 16:9. For a 1280 by 720 root, the corner (2000, 1000) of a 2000 by 1000 screen
// takes the wide branch and gives (720, 360); the corner of a 1000 by 1000 screen gives (640,
// 640).
engine::Vector2 Joystick::ToUI(engine::Vector2 p, engine::Vector2 screen, engine::Vector2 rootSize) {
  const float w = screen.x, h = screen.y;
  const float halfW = std::floor(w / 2), halfH = std::floor(h / 2);
  if (w / h > 1.7777777f)
    return {rootSize.x / (h * 1.7777778f) * (p.x - halfW), rootSize.y * (p.y - halfH) / h};
  return {rootSize.x * (p.x - halfW) / w, rootSize.y * 1.7777778f / w * (p.y - halfH)};
}

void Joystick::UpdatePos() {
  const QZUIInput::Record& move = QZUIInput::Instance()->MoveData();
  const engine::Vector2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  const engine::Vector2 rootSize = UITools::GetRootSize();
  const engine::Vector2 c = ToUI(move->ClickPosition, screen, rootSize);
  engine::Vector2 p = ToUI(move->Position, screen, rootSize);
  const engine::Vector2 d = p - c;
  // Keeps the top sprite within reach of the centre: with a limit of 100, a drag of (300, 400) has
  // length 500 and is cut to (60, 80).
  if (d.magnitude() > mMoveTexMaxDistance) p = c + d.normalized() * mMoveTexMaxDistance;
  const engine::GameObject* root = mRoot.get();
  const engine::Vector3 r = root ? root->transform()->localPosition() : engine::Vector3(0, 0, 0);
  engine::GameObject* bottom = mBottom.get();
  engine::GameObject* top = mTop.get();
  const engine::Vector3 base(c.x - r.x, c.y - r.y, 0);
  if (bottom) bottom->transform()->set_localPosition(base);
  if (move->IsPressed) {
    if (top) top->transform()->set_localPosition(engine::Vector3(p.x - r.x, p.y - r.y, 0));
    // The drag before the cut gives the angle, so a drag of (5, 0) points the sprite's up axis
    // right. Nothing resets the rotation on release.
    if (bottom)
      bottom->transform()->set_localRotation(engine::Quaternion::FromToRotation(engine::Vector3(0, 1, 0), engine::Vector3(d.x, d.y, 0)));
  } else if (top) {
    top->transform()->set_localPosition(base);
  }
}

void Joystick::Awake() {
  m_Instance = this;
  ShowMoveSprite(false);
}

void Joystick::LateUpdate() {
  try {
    RoleObject* main = CurrentMainPlayer();
    if (!main) return;
    const QZUIInput::Record& move = QZUIInput::Instance()->MoveData();
    if (move->IsPressed && !main->HideJoystick()) {
      if (mVisable) {
        mPressTime += engine::Time::deltaTime();
        if (mPressTime > kLongPressTime && !mTriggerPressEvent) {
          // Set before the call, so a script that throws is not called again every frame; the flag
          // clears only when the sprites are next shown.
          mTriggerPressEvent = true;
          if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("OnJoystickLongPress");
        }
      } else {
        ShowMoveSprite(true);
        mPressTime = 0;
        mTriggerPressEvent = false;
      }
    } else if (mVisable && !mForceVisable) {
      ShowMoveSprite(false);
    }
    // Runs without a press too, which brings the top sprite back onto the bottom one after
    // release.
    UpdatePos();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("Joystick: ") + e.what());
  }
}

void ReflectJoystick() {
  using J = Joystick;
  engine::Reflect<J>()
      .StaticProp("Instance", [] { return J::m_Instance.get(); }, [](J* j) { J::m_Instance = j; })
      .Prop("CurrentMainPlayer", [](J& j) { return j.CurrentMainPlayer(); }, nullptr, engine::LuaRead)
      .Method("ForceChangeSprite", &J::ForceChangeSprite)
      .Method("SetPosition", &J::SetPosition)
      .Field("mTop", &J::mTop)
      .Field("mBottom", &J::mBottom)
      .Field("mRoot", &J::mRoot)
      .Field("mMoveTexMaxDistance", &J::mMoveTexMaxDistance);
}
