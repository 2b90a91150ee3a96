#include "ui/UIDialogEx.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "toolkit/UISprite.h"

void UIDialogEx::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

void UIDialogEx::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                         const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                         const std::string& spriteName, const std::string& spriteLabel, const std::string& numLabel,
                         const std::string& sParams) {
  engine::GameObject* clone = CloneTemplate();
  if (!clone) throw std::runtime_error("UIDialogEx: the dialog template has not loaded");
  engine::GameObject *yes, *no, *text, *icon, *name, *num, *content;
  try {
    yes = RequiredChild(clone, "sp_yes");
    no = RequiredChild(clone, "sp_no");
    text = RequiredChild(clone, "lb_text");
    icon = RequiredChild(clone, "texSprite");
    name = RequiredChild(clone, "cz_text");
    num = RequiredChild(clone, "cz_num");
    content = RequiredChild(clone, "tb_content");
  } catch (...) {
    engine::Object::DestroyImmediate(clone);
    throw;
  }
  ++SubDepth;
  if (state == static_cast<int32_t>(TypeofDialog::Confirm)) no->SetActive(false);
  SetActive(Child(clone, "sp_bg"), ismode);
  SetText(text, str_text);
  SetText(Child(clone, "lb_yes"), str_yes);
  SetText(Child(clone, "lb_no"), str_no);
  if (auto* sprite = icon->GetComponent<toolkit::UISprite>()) sprite->set_spriteName(spriteName);
  SetText(name, spriteLabel);
  SetText(num, numLabel);
  text->SetActive(!str_text.empty());
  Widgets().Reposition(content);
  AttachClick(yes, &UIDialogEx::OnClickYes);
  AttachClick(no, &UIDialogEx::OnClickNo);

  DialogPanel d;
  d.Root = clone;
  d.YesButton = yes;
  d.NoButton = no;
  d.Params = sParams;
  d.LuaYesCall = std::move(yescallback);
  d.LuaNoCall = std::move(nocallback);
  PanelList.push_back(std::move(d));
}
