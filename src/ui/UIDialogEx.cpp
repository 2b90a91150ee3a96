/*
 * Shows stacked dialogs that add an icon, its label and a number to the usual text and buttons.
 * ShowLua clones the template, fills it and stores the callbacks in a PanelList record for the
 * inherited answer handling.
 */
#include "ui/UIDialogEx.h"

#include "engine/core/GameObject.h"
#include "toolkit/UISprite.h"
#include "ui/DialogReflect.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

void UIDialogEx::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogEx::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                         const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                         const std::string& spriteName, const std::string& spriteLabel, const std::string& numLabel,
                         const std::string& sParams) {
  engine::GameObject *yes = nullptr, *no = nullptr, *text = nullptr, *icon = nullptr, *name = nullptr,
                     *num = nullptr, *content = nullptr;
  // Collects the children while cloning. The code below uses icon and text without a null check,
  // so a missing child has to end the call in this step.
  engine::GameObject* clone = CloneWithChildren(kPanelName, [&](engine::GameObject* c) {
    yes = RequiredChild(c, "sp_yes");
    no = RequiredChild(c, "sp_no");
    text = RequiredChild(c, "lb_text");
    icon = RequiredChild(c, "texSprite");
    name = RequiredChild(c, "cz_text");
    num = RequiredChild(c, "cz_num");
    content = RequiredChild(c, "tb_content");
  });
  // Raised only after cloning, so an exception there leaves the depth unchanged.
  ++SubDepth;
  FillFace(clone, no, text, state, ismode, str_text, str_yes, str_no);
  if (auto* sprite = icon->GetComponent<toolkit::UISprite>()) sprite->set_spriteName(spriteName);
  SetText(name, spriteLabel);
  SetText(num, numLabel);
  // An empty text is hidden before Reposition, so the layout runs on the final content.
  text->SetActive(!str_text.empty());
  UiPorts::DialogWidgets().Reposition(content);
  AttachAnswerClicks(yes, no);

  DialogPanel d = DialogRecord(clone, yes, no, sParams);
  d.LuaYesCall = std::move(yescallback);
  d.LuaNoCall = std::move(nocallback);
  PanelList.push_back(std::move(d));
}

void ReflectUIDialogEx() {
  dialog_reflect::NativePanel<UIDialogEx>();
}
