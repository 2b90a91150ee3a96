#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace toolkit {
class UILabel;
class UISlider;
}  // namespace toolkit

// A label of the "VerticalMsg" panel. On the map-notification label "lb_MapMes" it fades the
// text out from 2.5 s after it was set, over mesHideTime, and then empties it (the alpha stays
// where the fade left it; whoever sets the next text restores it). On the new-item message
// "UInewItem" it finds that message's slider and item-name label.
class VerticalMsgNatil : public engine::Behaviour {
  MM_OBJECT(VerticalMsgNatil, engine::Behaviour)

 public:
  static constexpr float kMapFadeStart = 2.5f;

  engine::Ref<toolkit::UILabel> lb_msg;
  engine::Ref<toolkit::UILabel> lb_itemName;
  engine::Ref<toolkit::UISlider> slider_changeItem;
  float mapTime = 0;
  float mesHideTime = 1.5f;

  // One step of the map notification's fade; nothing while its text is empty.
  void UpdateMapNotifyMes();
  void ResetNotifyMesTime() { mapTime = 0; }

  void Awake() override;
  void LateUpdate() override;
};

void ReflectVerticalMsgNatil();
