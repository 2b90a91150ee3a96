/*
 * Looks up a HUD message's widgets in Awake, then runs a per-frame fade from LateUpdate. mapTime
 * is the clock and advances only while the label has text. Text replaced before the fade ends
 * inherits the elapsed time unless ResetNotifyMesTime is called.
 */
#include "hud/VerticalMsgNatil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "ui/UITools.h"

void VerticalMsgNatil::Awake() {
  engine::GameObject* go = gameObject();
  // Awake leaves lb_msg unset on the new-item message, so LateUpdate returns early there unless a
  // script assigns it.
  if (go->name() != "UInewItem") {
    lb_msg = go->GetComponent<toolkit::UILabel>();
    return;
  }
  if (engine::GameObject* slider = UITools::FindGameObject(go, "Slider")) {
    slider_changeItem = slider->GetComponent<toolkit::UISlider>();
    if (slider_changeItem) slider_changeItem->set_value(1);
  }
  if (engine::GameObject* name = UITools::FindGameObject(go, "lb_itemName"))
    lb_itemName = name->GetComponent<toolkit::UILabel>();
}

void VerticalMsgNatil::LateUpdate() {
  const toolkit::UILabel* label = lb_msg.get();
  if (!label || !label->gameObject()->activeInHierarchy() || label->gameObject()->name() != "lb_MapMes" ||
      label->text().empty())
    return;
  UpdateMapNotifyMes();
}

void VerticalMsgNatil::UpdateMapNotifyMes() {
  toolkit::UILabel* label = lb_msg.get();
  if (!label || label->text().empty()) return;
  const float dt = engine::Time::deltaTime();
  mapTime += dt;
  if (mapTime < kMapFadeStart) return;
  // With mesHideTime 1.5, a 0.03 s frame takes off 0.02 alpha; a label starting at 0.5 fades in
  // half the time.
  label->set_alpha(label->alpha() - dt / mesHideTime);
  if (label->alpha() <= 0) {
    // Empty text stops the clock at zero until new text arrives.
    label->set_text("");
    mapTime = 0;
  }
}

void ReflectVerticalMsgNatil() {
  using T = VerticalMsgNatil;
  engine::Reflect<T>()
      .Field("lb_msg", &T::lb_msg, engine::LuaRead | engine::LuaWrite)
      .Field("lb_itemName", &T::lb_itemName, engine::LuaRead | engine::LuaWrite)
      .Field("slider_changeItem", &T::slider_changeItem, engine::LuaRead | engine::LuaWrite)
      .Field("mapTime", &T::mapTime)
      .Field("mesHideTime", &T::mesHideTime)
      .Method("UpdateMapNotifyMes", &T::UpdateMapNotifyMes)
      .Method("ResetNotifyMesTime", &T::ResetNotifyMesTime);
}
