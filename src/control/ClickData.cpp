/*
 * Turns one pointer's presses and releases into click flags and feeds the double-click detector
 * that all records share. OnClick stamps the press, OnRaise measures against that stamp, and
 * UpdateInit clears the frame's flags. Both handlers test Position against the UI, so it must be
 * current before they are called.
 */
#include "control/ClickData.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIWidget.h"

// The UI camera's ray also meets the colliders of the world behind the UI root: only a widget
// counts.
bool ClickData::OverWidget(engine::Vector2 p) {
  const engine::GameObject* hit = toolkit::UIEventCamera::RaycastAll(p);
  return hit && hit->GetComponent<toolkit::UIWidget>();
}

// The shared IsDoubleClick flag is not touched here; whoever consumes it has to reset it.
void ClickData::UpdateInit() {
  IsCovered = false;
  IsPressed = false;
  IsClick = false;
  IsRaise = false;
  IsClickEvent = false;
}

void ClickData::OnClick() {
  const float now = engine::Time::time();
  IsClick = true;
  ClickTime = now;
  DoubleClick& d = Detector();
  // A first click older than the window is forgotten, so this press can start a new pair. While a
  // pair is still open its start time stays.
  if (d.waitDBClick && now - d.DBClickTime > DBCLICKTM) d.waitDBClick = false;
  if (!d.waitDBClick && !OverWidget(Position)) d.DBClickTime = now;
}

void ClickData::OnRaise() {
  const float now = engine::Time::time();
  IsRaise = true;
  if (now - ClickTime >= kClickTime) return;
  IsClickEvent = true;
  if (OverWidget(Position)) return;
  DoubleClick& d = Detector();
  if (d.waitDBClick) {
    // The window runs from the first press to the second release: press at 0, release at 0.1,
    // press at 0.25 and release at 0.35 make a double click, as 0.35 is below 0.45.
    if (now - d.DBClickTime < DBCLICKTM) d.IsDoubleClick = true;
    d.waitDBClick = false;
  } else {
    d.waitDBClick = true;
  }
}

void ReflectClickData() {
  using C = ClickData;
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::Reflect<C>()
      .Constructor<>()
      .Method("UpdateInit", &C::UpdateInit)
      .Method("OnClick", &C::OnClick)
      .Method("OnRaise", &C::OnRaise)
      .Field("IsValid", &C::IsValid, LuaRead | LuaWrite)
      .Field("IsMove", &C::IsMove, LuaRead | LuaWrite)
      .Field("ClickTime", &C::ClickTime, LuaRead | LuaWrite)
      .StaticProp("DBClickTime", [] { return C::Detector().DBClickTime; }, [](float v) { C::Detector().DBClickTime = v; })
      .Field("IsPressed", &C::IsPressed, LuaRead | LuaWrite)
      .Field("IsClick", &C::IsClick, LuaRead | LuaWrite)
      .Field("IsRaise", &C::IsRaise, LuaRead | LuaWrite)
      .Field("IsClickEvent", &C::IsClickEvent, LuaRead | LuaWrite)
      .Field("IsCovered", &C::IsCovered, LuaRead | LuaWrite)
      .StaticProp("IsDoubleClick", [] { return C::Detector().IsDoubleClick; }, [](bool v) { C::Detector().IsDoubleClick = v; })
      .Field("Position", &C::Position, LuaRead | LuaWrite)
      .Field("ClickPosition", &C::ClickPosition, LuaRead | LuaWrite)
      .Field("InputPosition", &C::InputPosition, LuaRead | LuaWrite);
}
