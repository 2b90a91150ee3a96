#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "ui/UIDialogFamily.h"
#include "engine/core/Services.h"

// The dialog panel "UIDialog": any number of stacked dialogs, each a clone of one template, with
// one or two buttons, modal or not, answered through native or Lua callbacks, optionally with a
// countdown that ends the dialog or presses one of its buttons. Two special kinds reuse the
// template: a dialog with a check toggle and a title dialog showing a loaded title effect.
class UIDialog : public UIDialogFamily {
  MM_OBJECT(UIDialog, UIDialogFamily)
 public:
  static constexpr const char* kPanelName = "UIDialog";
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  // The panel once its template has loaded.
  static inline engine::PerEngine<engine::Ref<UIDialog>> Instance;

  UIDialog() = default;

  // A pending close request at the next step: 0 none, -1 all, else a dialog id.
  int32_t CloseDialogId = 0;

  void OnLoadFinish() override;
  void OnUpdate() override;

  void ShowNaTil(int32_t state, bool ismode, std::function<void()> yescallback, std::function<void()> nocallback,
                 const std::string& str_text, const std::string& str_yes, const std::string& str_no);
  // The dialog id, or 0 when nothing could be shown.
  int32_t ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                  const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                  const std::string& sParams);
  int32_t ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                  LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                  const std::string& str_no, const std::string& sParams);
  int32_t showToggleLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                        LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                        const std::string& str_no, const std::string& toggleLabel, const std::string& dissStr_text,
                        bool defTogState);
  // `str_text` is the resource path of the title effect; `str_top` and `sParams` are not used.
  int32_t showTitleLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                       LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                       const std::string& str_top, const std::string& sParams);

  // Gives the newest open dialog of that id a countdown of `seconds`; false when there is none.
  bool RefreshTime(int32_t dialogId, int32_t seconds);
  // The dialogs of that id (-1: all) close at the next step, without callbacks.
  void CloseDialog(int32_t dialogId) { CloseDialogId = dialogId; }
  // The clone of the newest open dialog of that id, or null.
  engine::GameObject* GetDialogByID(int32_t DialogId);

  // Toggle dialogs: the Lua callback gets the toggle's state.
  void OnClickToggleYes(engine::GameObject* go);
  void OnClickToggleNo(engine::GameObject* go);

 private:
  // The common step of every show operation; the new record, or null when nothing was shown.
  DialogPanel* ShowDialog(int32_t state, bool ismode, const std::string& str_text, const std::string& str_yes,
                          const std::string& str_no, const std::string& sParams);
  void AnswerToggle(engine::GameObject* go, bool yes);
  void RunCloseRequest();
};
