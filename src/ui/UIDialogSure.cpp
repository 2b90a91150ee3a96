#include "ui/UIDialogSure.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "toolkit/UIToggle.h"

void UIDialogSure::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogSure::OnUpdate() { StepTimedDialogs(); }

void UIDialogSure::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                           const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                           const std::string& spriteName, const std::string& spriteLabel, const std::string& sParams,
                           bool defTogState) {
  engine::GameObject* clone = CloneTemplate();
  if (!clone) throw std::runtime_error("UIDialogSure: the dialog template has not loaded");
  engine::GameObject *yes, *no, *text, *toggleObj, *toggleTable, *label, *tip, *timeLabel, *buttons;
  toolkit::UIToggle* newToggle = nullptr;
  try {
    yes = RequiredChild(clone, "sp_yes");
    no = RequiredChild(clone, "sp_no");
    text = RequiredChild(clone, "lb_text");
    toggleObj = RequiredChild(clone, "Toggle");
    toggleTable = RequiredChild(clone, "ToggleTable");
    label = RequiredChild(toggleTable, "Label");
    tip = RequiredChild(toggleObj, "LabelTip");
    timeLabel = RequiredChild(clone, "lb_time");
    buttons = RequiredChild(clone, "btn_table");
    newToggle = toggleObj->GetComponent<toolkit::UIToggle>();
    if (!newToggle) throw std::runtime_error("UIDialogSure: the dialog template's \"Toggle\" has no toggle");
  } catch (...) {
    engine::Object::DestroyImmediate(clone);
    throw;
  }
  int32_t id = NextDialogId();
  clone->set_name(std::to_string(id));
  ++SubDepth;

  toggle = newToggle;
  timeLabel->SetActive(isShowTime);
  isShowTime = false;
  SetText(label, spriteName);
  SetText(tip, spriteLabel);
  if (state == static_cast<int32_t>(TypeofDialog::Confirm)) no->SetActive(false);
  SetActive(Child(clone, "sp_bg"), ismode);
  SetText(text, str_text);
  SetText(Child(clone, "lb_yes"), str_yes);
  SetText(Child(clone, "lb_no"), str_no);
  text->SetActive(!str_text.empty());
  AttachClick(yes, &UIDialogSure::OnClickYes);
  AttachClick(no, &UIDialogSure::OnClickNo);
  for (engine::GameObject* table : {buttons, toggleTable}) {
    Widgets().RequestReposition(table);
    Widgets().Reposition(table);
  }

  DialogPanel d;
  d.Root = clone;
  d.YesButton = yes;
  d.NoButton = no;
  d.Time = time;
  d.DialogId = id;
  d.Params = sParams;
  time = -1;
  d.LuaYesCall = std::move(yescallback);
  d.LuaNoCall = std::move(nocallback);
  // The toggle's own start-up state must not undo the default.
  newToggle->startsActive = defTogState;
  newToggle->Set(defTogState, false);
  d.toggle = newToggle;
  PanelList.push_back(std::move(d));
}

void UIDialogSure::AnswerSure(engine::GameObject* go, bool yes) {
  for (const engine::Ref<engine::GameObject>& root : DialogsWithButton(go, yes)) {
    DialogPanel* d = Find(root.get());
    if (!d) continue;
    std::function<void()> native = yes ? d->YesCall : d->NoCall;
    LuaCallback lua = yes ? d->LuaYesCall : d->LuaNoCall;
    engine::Ref<toolkit::UIToggle> dialogToggle = d->toggle;
    std::string params = d->Params;
    if (native) native();
    if (lua && dialogToggle.get())
      CallLua(lua, engine::Variant(dialogToggle.get()->value()), engine::Variant(params));
    Remove(root.get());
  }
}

void UIDialogSure::OnClickYes(engine::GameObject* go) { AnswerSure(go, true); }
void UIDialogSure::OnClickNo(engine::GameObject* go) { AnswerSure(go, false); }
