/*
 * Shows message dialogs with a check toggle and hands the toggle's state to the Lua callback.
 * ShowLua builds the whole dialog in one pass and appends its record; from then on OnUpdate runs
 * its countdown and clicks arrive at the overridden handlers. Time, time label and automatic press
 * are armed on the panel beforehand: the next ShowLua uses up the first two, and the next
 * countdown that ends uses up the press.
 */
#include "ui/UIDialogSure.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "toolkit/UIToggle.h"
#include "ui/DialogReflect.h"
#include "ui/UiModule.h"

void UIDialogSure::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogSure::OnUpdate() { StepTimedDialogs(); }

void UIDialogSure::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                           const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                           const std::string& spriteName, const std::string& spriteLabel, const std::string& sParams,
                           bool defTogState) {
  engine::GameObject *yes = nullptr, *no = nullptr, *text = nullptr, *toggleTable = nullptr, *label = nullptr,
                     *tip = nullptr, *timeLabel = nullptr, *buttons = nullptr;
  toolkit::UIToggle* newToggle = nullptr;
  engine::GameObject* clone = CloneWithChildren(kPanelName, [&](engine::GameObject* c) {
    yes = RequiredChild(c, "sp_yes");
    no = RequiredChild(c, "sp_no");
    text = RequiredChild(c, "lb_text");
    engine::GameObject* toggleObj = RequiredChild(c, "Toggle");
    toggleTable = RequiredChild(c, "ToggleTable");
    // Searched under "ToggleTable", and the tip under "Toggle", rather than from the clone's root,
    // so an object of the same name elsewhere in the template is not picked up.
    label = RequiredChild(toggleTable, "Label");
    tip = RequiredChild(toggleObj, "LabelTip");
    timeLabel = RequiredChild(c, "lb_time");
    buttons = RequiredChild(c, "btn_table");
    newToggle = toggleObj->GetComponent<toolkit::UIToggle>();
    // Thrown inside the lookup, so CloneWithChildren destroys the clone as it does for a missing
    // child.
    if (!newToggle) throw std::runtime_error("UIDialogSure: the dialog template's \"Toggle\" has no toggle");
  });
  int32_t id = NumberDialog(clone);

  // The panel keeps only the newest toggle. Answers use the one stored in each record, so older
  // dialogs still report their own state.
  toggle = newToggle;
  ShowArmedTime(timeLabel);
  SetText(label, spriteName);
  SetText(tip, spriteLabel);
  FillFace(clone, no, text, state, ismode, str_text, str_yes, str_no);
  // An empty message hides its label, and this is settled before the tables are laid out below.
  text->SetActive(!str_text.empty());
  AttachAnswerClicks(yes, no);
  for (engine::GameObject* table : {buttons, toggleTable}) LayOutNow(table);

  DialogPanel d = TimedDialogRecord(clone, yes, no, id, sParams);
  d.LuaYesCall = std::move(yescallback);
  d.LuaNoCall = std::move(nocallback);
  // The toggle's own start-up state must not undo the default.
  newToggle->startsActive = defTogState;
  newToggle->Set(defTogState, false);
  d.toggle = newToggle;
  PanelList.push_back(std::move(d));
}

// The toggle is read when the dialog is answered, after the native callback has run, so the Lua
// callback gets the state at that moment. If the toggle object is gone, the Lua callback is
// skipped and the dialog still closes.
void UIDialogSure::AnswerSure(engine::GameObject* go, bool yes) {
  AnswerEach(go, yes, [yes](const DialogPanel& d) {
    const std::function<void()>& native = yes ? d.YesCall : d.NoCall;
    const LuaCallback& lua = yes ? d.LuaYesCall : d.LuaNoCall;
    if (native) native();
    if (toolkit::UIToggle* dialogToggle = d.toggle.get(); lua && dialogToggle)
      CallLua(lua, engine::Variant(dialogToggle->value()), engine::Variant(d.Params));
  });
}

void UIDialogSure::OnClickYes(engine::GameObject* go) { AnswerSure(go, true); }
void UIDialogSure::OnClickNo(engine::GameObject* go) { AnswerSure(go, false); }

void ReflectUIDialogSure() {
  using dialog_reflect::LuaFn;
  auto sure = dialog_reflect::NativePanel<UIDialogSure>();
  sure.Enum<TypeofDialog>("TypeofDialogSure", {{"Confirm", TypeofDialog::Confirm}, {"yesNo", TypeofDialog::yesNo}});
  dialog_reflect::TimedDialogMembers(sure).Method(
      "ShowLua", [](UIDialogSure& p, int32_t state, bool ismode, LuaFn yes, LuaFn no, std::string text,
                    std::string yesText, std::string noText, std::string spriteName, std::string spriteLabel,
                    std::string sParams, bool defTogState) {
        p.ShowLua(state, ismode, std::move(yes), std::move(no), text, yesText, noText, spriteName, spriteLabel,
                  sParams, defTogState);
      });
}
