#include "ui/UIDialogTab.h"

#include <stdexcept>

#include "engine/core/GameObject.h"

void UIDialogTab::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogTab::OnUpdate() { StepTimedDialogs(); }

void UIDialogTab::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                          const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                          const std::string& labelTab, const std::string& sParams) {
  engine::GameObject* clone = CloneTemplate();
  if (!clone) throw std::runtime_error("UIDialogTab: the dialog template has not loaded");
  engine::GameObject *yes, *no, *text, *tip, *timeLabel, *top, *buttons;
  try {
    yes = RequiredChild(clone, "sp_yes");
    no = RequiredChild(clone, "sp_no");
    text = RequiredChild(clone, "lb_text");
    tip = RequiredChild(clone, "LabelTip");
    timeLabel = RequiredChild(clone, "lb_time");
    top = RequiredChild(clone, "Top");
    buttons = RequiredChild(clone, "btn_table");
  } catch (...) {
    engine::Object::DestroyImmediate(clone);
    throw;
  }
  int32_t id = NextDialogId();
  clone->set_name(std::to_string(id));
  ++SubDepth;

  timeLabel->SetActive(isShowTime);
  isShowTime = false;
  if (state == static_cast<int32_t>(TypeofDialog::Confirm)) no->SetActive(false);
  SetActive(Child(clone, "sp_bg"), ismode);
  SetText(text, str_text);
  SetText(Child(clone, "lb_yes"), str_yes);
  SetText(Child(clone, "lb_no"), str_no);
  SetText(tip, labelTab);
  text->SetActive(!str_text.empty());
  AttachClick(yes, &UIDialogTab::OnClickYes);
  AttachClick(no, &UIDialogTab::OnClickNo);
  for (engine::GameObject* table : {buttons, top}) {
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
  PanelList.push_back(std::move(d));
}
