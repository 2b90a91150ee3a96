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

// The confirmation dialog panel "UIDialogSure": a message with a check toggle whose state goes
// to the Lua callbacks, and a countdown text.
class UIDialogSure : public UIDialogFamily {
  MM_OBJECT(UIDialogSure, UIDialogFamily)
 public:
  static constexpr const char* kPanelName = "UIDialogSure";
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  static inline engine::PerEngine<engine::Ref<UIDialogSure>> Instance;

  UIDialogSure() = default;

  // The toggle of the newest dialog.
  engine::Ref<toolkit::UIToggle> toggle;

  void OnLoadFinish() override;
  void OnUpdate() override;

  // `spriteName` goes to the toggle row's "Label", `spriteLabel` to the "LabelTip" under the
  // toggle. Throws std::runtime_error before the template has loaded or when it lacks a child.
  void ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
               const std::string& str_text, const std::string& str_yes, const std::string& str_no,
               const std::string& spriteName, const std::string& spriteLabel, const std::string& sParams,
               bool defTogState);

  // The native callback, then the Lua one with (toggle state, parameter text) when the dialog
  // has a toggle.
  void OnClickYes(engine::GameObject* go) override;
  void OnClickNo(engine::GameObject* go) override;

 private:
  void AnswerSure(engine::GameObject* go, bool yes);
};
