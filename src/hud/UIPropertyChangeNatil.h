#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace toolkit {
class UILabel;
class UISprite;
class UIWidget;
}  // namespace toolkit
class UITable;

// The combat-power pop-up: a title for a rise, a fall or no change, the signed change in green or
// red with an arrow, and a big number that rolls from the old value to the new one from 0.3 s on
// over changeTime. At showTime it fades over hideTime and then tells the scripts
// ("UIPropertyChangePanel.OnHide"). Widgets and state are class-wide: the last pop-up made
// supplies the widgets, and one pop-up works at a time. The big number's text is the roll's
// state: the roll reads it back each frame, so scripts may write it.
class UIPropertyChangeNatil : public engine::Behaviour {
  MM_OBJECT(UIPropertyChangeNatil, engine::Behaviour)

 public:
  struct ClassWide {
    engine::Ref<toolkit::UIWidget> wg_anchor;  // none after a hide
    float timer = 0;
    int32_t int_oldValue = 0, int_newValue = 0;
    engine::Ref<UITable> ui_table;
    engine::Ref<toolkit::UILabel> lb_title, lb_fightNumber, lb_changeNumber;
    engine::Ref<toolkit::UISprite> up_sprite, down_sprite;
    int32_t curLength = 0;
  };
  static inline engine::PerEngine<ClassWide> Class;

  static constexpr float kRollDelay = 0.3f;
  static constexpr const char* kHideFunction = "UIPropertyChangePanel.OnHide";

  float showTime = 1.5f;
  float hideTime = 0.3f;
  float changeTime = 0.7f;
  bool isOnPress = false;  // holds the fade off; set from the template or the scripts
  engine::Ref<engine::GameObject> tb_fight;

  static void ShowFightNumberChange(int32_t oldValue, int32_t newValue);

  void Awake() override;
  void LateUpdate() override;

 private:
  void Step();
  void FadeStep(float dt);
};

// The guardian beast's pop-up: the big rolling number alone; it neither fades nor tells the
// scripts, and a fall shows the new value at the first roll step.
class UIPropertyChangeGuardNt : public engine::Behaviour {
  MM_OBJECT(UIPropertyChangeGuardNt, engine::Behaviour)

 public:
  struct ClassWide {
    engine::Ref<toolkit::UIWidget> wg_anchor;
    float timer = 0;
    int32_t int_oldValue = 0, int_newValue = 0;
    engine::Ref<toolkit::UILabel> lb_fightNumber;
  };
  static inline engine::PerEngine<ClassWide> Class;

  float showTime = 1.5f;
  float hideTime = 0.3f;
  float changeTime = 0.7f;
  bool isOnPress = false;

  static void ShowFightNumberChange(int32_t oldValue, int32_t newValue);

  void Awake() override;
  void LateUpdate() override;
};

// The next value of a rolling number shown as `text` (which must be an integer; std::invalid_argument
// otherwise): one frame's share of the change, rounded half to even and at least 1 toward the new
// value, landing on it once reached, and staying there; without a roll time it lands at once.
// `upwardOnly` lands a fall at once.
int32_t NextRolledValue(const std::string& text, int32_t oldValue, int32_t newValue, float dt, float changeTime,
                        bool upwardOnly);

void ReflectPropertyChange();
