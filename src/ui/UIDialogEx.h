#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "ui/UIDialogFamily.h"
#include "engine/core/Services.h"

// The item dialog panel "UIDialogEx": a message with an item (icon, name and count) under it.
// Its dialogs have no id, no countdown and no close request.
class UIDialogEx : public UIDialogFamily {
  MM_OBJECT(UIDialogEx, UIDialogFamily)
 public:
  static constexpr const char* kPanelName = "UIDialogEx";
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  static inline engine::PerEngine<engine::Ref<UIDialogEx>> Instance;

  UIDialogEx() = default;

  void OnLoadFinish() override;

  // Throws std::runtime_error before the template has loaded or when it lacks a child.
  void ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
               const std::string& str_text, const std::string& str_yes, const std::string& str_no,
               const std::string& spriteName, const std::string& spriteLabel, const std::string& numLabel,
               const std::string& sParams);
};
