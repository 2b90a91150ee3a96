/*
 * Shows message dialogs with a tip line and an optional countdown. OnLoadFinish must have taken
 * the template before ShowLua can clone it; ShowLua then appends a record, which OnUpdate counts
 * down. The click handlers are the inherited ones, so the Lua callback gets the parameter text as
 * its only argument.
 */
#include "ui/UIDialogTab.h"

#include "engine/core/GameObject.h"
#include "ui/DialogReflect.h"
#include "ui/UiModule.h"

void UIDialogTab::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogTab::OnUpdate() { StepTimedDialogs(); }

void UIDialogTab::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                          const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                          const std::string& labelTab, const std::string& sParams) {
  engine::GameObject *yes = nullptr, *no = nullptr, *text = nullptr, *tip = nullptr, *timeLabel = nullptr,
                     *top = nullptr, *buttons = nullptr;
  engine::GameObject* clone = CloneWithChildren(kPanelName, [&](engine::GameObject* c) {
    yes = RequiredChild(c, "sp_yes");
    no = RequiredChild(c, "sp_no");
    text = RequiredChild(c, "lb_text");
    tip = RequiredChild(c, "LabelTip");
    timeLabel = RequiredChild(c, "lb_time");
    top = RequiredChild(c, "Top");
    buttons = RequiredChild(c, "btn_table");
  });
  // Reached only when all the children were found, so the code below can use the pointers without
  // testing them.
  int32_t id = NumberDialog(clone);

  ShowArmedTime(timeLabel);
  FillFace(clone, no, text, state, ismode, str_text, str_yes, str_no);
  SetText(tip, labelTab);
  text->SetActive(!str_text.empty());
  AttachAnswerClicks(yes, no);
  for (engine::GameObject* table : {buttons, top}) LayOutNow(table);

  // Takes the time armed on the panel and disarms it, so a second ShowLua without new arming opens
  // a dialog that has no countdown.
  DialogPanel d = TimedDialogRecord(clone, yes, no, id, sParams);
  d.LuaYesCall = std::move(yescallback);
  d.LuaNoCall = std::move(nocallback);
  // Appended at the back, because PanelList runs from oldest to newest and the answer and
  // countdown loops walk it from the end.
  PanelList.push_back(std::move(d));
}

void ReflectUIDialogTab() {
  using dialog_reflect::LuaFn;
  auto tab = dialog_reflect::NativePanel<UIDialogTab>();
  tab.Enum<TypeofDialog>("TypeofDialogTab", {{"Confirm", TypeofDialog::Confirm}, {"yesNo", TypeofDialog::yesNo}});
  dialog_reflect::TimedDialogMembers(tab).Method(
      "ShowLua", [](UIDialogTab& p, int32_t state, bool ismode, LuaFn yes, LuaFn no, std::string text,
                    std::string yesText, std::string noText, std::string labelTab, std::string sParams) {
        p.ShowLua(state, ismode, std::move(yes), std::move(no), text, yesText, noText, labelTab, sParams);
      });
}
