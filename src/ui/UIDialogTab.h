#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "ui/UIDialogFamily.h"
#include "engine/core/Services.h"

namespace toolkit {
class UIToggle;
}

// The tip dialog panel "UIDialogTab": a message with a tip line and a countdown text.
class UIDialogTab : public UIDialogFamily {
  MM_OBJECT(UIDialogTab, UIDialogFamily)
 public:
  static constexpr const char* kPanelName = "UIDialogTab";
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  static inline engine::PerEngine<engine::Ref<UIDialogTab>> Instance;

  UIDialogTab() = default;

  // Never set by the panel; kept for the scripts.
  engine::Ref<toolkit::UIToggle> toggle;

  void OnLoadFinish() override;
  void OnUpdate() override;

  // `labelTab` goes to "LabelTip". Throws std::runtime_error before the template has loaded or
  // when it lacks a child.
  void ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
               const std::string& str_text, const std::string& str_yes, const std::string& str_no,
               const std::string& labelTab, const std::string& sParams);
};
