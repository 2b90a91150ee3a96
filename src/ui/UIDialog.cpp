/*
 * Shows dialogs as clones of one template and keeps a record of each in PanelList, newest last.
 * The public show methods go through ShowDialog, which builds the clone and its record, and then
 * add their callbacks and special parts to that record. Clicks are answered through the record,
 * which holds the buttons, callbacks, parameters and toggle. OnUpdate advances the countdowns
 * first and carries out a pending close request afterwards, so CloseDialog itself only leaves a
 * number behind.
 */
#include "ui/UIDialog.h"

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIToggle.h"
#include "ui/DialogReflect.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

void UIDialog::OnLoadFinish() {
  Instance = this;
  TakeTemplate();
}

// The returned pointer refers to an element of PanelList, so a caller must finish with it before
// anything adds or removes a record.
DialogPanel* UIDialog::ShowDialog(int32_t state, bool ismode, const std::string& str_text,
                                  const std::string& str_yes, const std::string& str_no, const std::string& sParams) {
  engine::GameObject* clone = CloneTemplate();
  if (!clone) return nullptr;
  engine::GameObject* yes = Child(clone, "sp_yes");
  engine::GameObject* no = Child(clone, "sp_no");
  if (!yes || !no) {
    // Without both buttons the dialog could never be answered.
    LogManager::LogError("UIDialog: the dialog template has no \"sp_yes\" or no \"sp_no\"; nothing shown");
    engine::Object::DestroyImmediate(clone);
    return nullptr;
  }
  // Numbering waits until both buttons are found, so a rejected clone never gets this far.
  int32_t id = NumberDialog(clone);

  // This is the plain face; showTitleLua reverses both switches afterwards.
  SetActive(Child(clone, "dialog"), true);
  SetActive(Child(clone, "UIBattleGetTtile"), false);
  // Without a countdown label the armed one waits for the next dialog.
  if (engine::GameObject* timeLabel = Child(clone, "time")) ShowArmedTime(timeLabel);
  FillFace(clone, no, Child(clone, "lb_text"), state, ismode, str_text, str_yes, str_no);
  AttachAnswerClicks(yes, no);
  if (engine::GameObject* table = Child(clone, "tb_btn")) UiPorts::DialogWidgets().RequestReposition(table);

  PanelList.push_back(TimedDialogRecord(clone, yes, no, id, sParams));
  return &PanelList.back();
}

void UIDialog::ShowNaTil(int32_t state, bool ismode, std::function<void()> yescallback,
                         std::function<void()> nocallback, const std::string& str_text, const std::string& str_yes,
                         const std::string& str_no) {
  DialogPanel* d = ShowDialog(state, ismode, str_text, str_yes, str_no, "");
  if (!d) return;
  d->YesCall = std::move(yescallback);
  d->NoCall = std::move(nocallback);
}

int32_t UIDialog::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                          const std::string& str_text, const std::string& str_yes, const std::string& str_no,
                          const std::string& sParams) {
  return ShowLua(state, ismode, std::move(yescallback), std::move(nocallback), nullptr, str_text, str_yes, str_no,
                 sParams);
}

int32_t UIDialog::ShowLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                          LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                          const std::string& str_no, const std::string& sParams) {
  DialogPanel* d = ShowDialog(state, ismode, str_text, str_yes, str_no, sParams);
  if (!d) return 0;
  d->LuaYesCall = std::move(yescallback);
  d->LuaNoCall = std::move(nocallback);
  d->LuaTimeoutCall = std::move(timeoutcallback);
  return d->DialogId;
}

int32_t UIDialog::showToggleLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                                LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                                const std::string& str_no, const std::string& toggleLabel,
                                const std::string& dissStr_text, bool defTogState) {
  DialogPanel* d = ShowDialog(state, ismode, str_text, str_yes, str_no, "");
  if (!d) return 0;
  d->LuaYesCall = std::move(yescallback);
  d->LuaNoCall = std::move(nocallback);
  d->LuaTimeoutCall = std::move(timeoutcallback);
  engine::GameObject* clone = d->Root.get();
  engine::GameObject* group = Child(clone, "toggleType");
  SetActive(group, true);
  // Toggle answers even without a toggle: they then call nothing, where the plain handlers
  // would hand the callback the parameter text in place of a toggle state.
  AttachClick(d->YesButton.get(), &UIDialog::OnClickToggleYes);
  AttachClick(d->NoButton.get(), &UIDialog::OnClickToggleNo);
  engine::GameObject* toggleObj = Child(group, "Toggle");
  toolkit::UIToggle* toggle = toggleObj ? toggleObj->GetComponent<toolkit::UIToggle>() : nullptr;
  if (!toggle) {
    LogManager::LogError("UIDialog: the dialog template has no \"Toggle\" under \"toggleType\"");
    return d->DialogId;
  }
  // The click handler can outlive these objects, so it holds references it resolves at each click,
  // and its own copies of both texts.
  engine::Ref<engine::GameObject> text(Child(clone, "lb_text"));
  engine::Ref<toolkit::UIToggle> toggleRef(toggle);
  AttachClickFn(toggleObj, [text, toggleRef, str_text, dissStr_text](engine::GameObject*) {
    toolkit::UIToggle* t = toggleRef.get();
    // Without an alternative text the body stays as it is, whichever way the toggle goes.
    if (dissStr_text.empty() || !t) return;
    SetText(text.get(), t->value() ? str_text : dissStr_text);
  });
  // The toggle's own start-up state must not undo the default.
  toggle->startsActive = defTogState;
  toggle->Set(defTogState, false);
  // Follows the same rule as the click handler: with the toggle off and "B" as dissStr_text the
  // dialog opens with "B"; with the toggle on, or dissStr_text empty, it opens with str_text.
  SetText(text.get(), !defTogState && !dissStr_text.empty() ? dissStr_text : str_text);
  SetText(Child(toggleObj, "Label"), toggleLabel);
  // AnswerToggle reads the state from here when a button is clicked; until this is set the Lua
  // callbacks are not called.
  d->toggle = toggle;
  return d->DialogId;
}

int32_t UIDialog::showTitleLua(int32_t state, bool ismode, LuaCallback yescallback, LuaCallback nocallback,
                               LuaCallback timeoutcallback, const std::string& str_text, const std::string& str_yes,
                               const std::string& str_top, const std::string& sParams) {
  (void)str_top;
  (void)sParams;
  DialogPanel* d = ShowDialog(state, ismode, str_text, str_yes, "", "");
  if (!d) return 0;
  d->LuaYesCall = std::move(yescallback);
  d->LuaNoCall = std::move(nocallback);
  d->LuaTimeoutCall = std::move(timeoutcallback);
  // Copied out now, so that the return value does not depend on the record after LoadRes, whose
  // callback may already have run.
  int32_t id = d->DialogId;
  engine::GameObject* clone = d->Root.get();
  SetActive(Child(clone, "dialog"), false);
  engine::GameObject* title = Child(clone, "UIBattleGetTtile");
  SetActive(title, true);
  SetText(Child(title, "TitleName"), "");
  engine::GameObject* spriteObj = Child(title, "TitleName_bg");
  if (engine::GameObject* check = Child(title, "checkbtn")) {
    // The record and the click handler must name the same object, so the check button replaces
    // "sp_yes" in the record as well.
    d->YesButton = check;
    AttachClick(check, &UIDialog::OnClickYes);
  }
  if (toolkit::UISprite* sprite = spriteObj ? spriteObj->GetComponent<toolkit::UISprite>() : nullptr) {
    engine::Ref<toolkit::UISprite> spriteRef(sprite);
    // Loaded last: a load served at once may call back before this returns.
    UITools::LoadRes(kPanelName, str_text, engine::Variant(sprite),
                     AsyncLoadCallBack([spriteRef, str_text](engine::Variant, engine::Object* asset) {
                       toolkit::UISprite* s = spriteRef.get();
                       // The dialog may have closed while the effect was loading, in which case
                       // there is no sprite left to attach it to.
                       if (!s || !asset) return;
                       engine::Object* copy = engine::InstantiateObject(asset, engine::InstantiateOptions{});
                       auto* effect = dynamic_cast<engine::GameObject*>(copy);
                       if (!effect) {
                         // Of no use on the sprite, and nothing else would destroy it.
                         if (copy) engine::Object::DestroyImmediate(copy);
                         LogManager::LogError("UIDialog: the title effect \"" + str_text +
                                              "\" is not a scene object");
                         return;
                       }
                       effect->SetActive(true);
                       UITools::addUIEffect(effect, s->transform(), s);
                       // Set after addUIEffect, so this scale is the one that remains.
                       effect->transform()->set_localScale(engine::Vector3(160, 160, 0));
                     }));
  }
  return id;
}

// Passes the toggle's state at the moment of the click instead of the dialog's parameter text: Yes
// with the toggle on calls LuaYesCall with true, No with it off calls LuaNoCall with false.
void UIDialog::AnswerToggle(engine::GameObject* go, bool yes) {
  AnswerEach(go, yes, [yes](const DialogPanel& d) {
    const LuaCallback& lua = yes ? d.LuaYesCall : d.LuaNoCall;
    toolkit::UIToggle* toggle = d.toggle.get();
    if (lua && toggle) CallLua(lua, engine::Variant(toggle->value()));
  });
}

void UIDialog::OnClickToggleYes(engine::GameObject* go) { AnswerToggle(go, true); }
void UIDialog::OnClickToggleNo(engine::GameObject* go) { AnswerToggle(go, false); }

bool UIDialog::RefreshTime(int32_t dialogId, int32_t seconds) {
  // Walks from the newest record to the oldest. The test comes before the decrement, so three
  // records give 2, 1, 0 and an empty list ends at once without the unsigned index wrapping.
  for (std::size_t i = PanelList.size(); i-- > 0;) {
    if (PanelList[i].DialogId != dialogId) continue;
    PanelList[i].Time = static_cast<float>(seconds);
    return true;
  }
  return false;
}

// Matches the clone's object name, not the record's DialogId as RefreshTime does: id 7 looks for a
// clone named "7". A renamed clone would no longer be found.
engine::GameObject* UIDialog::GetDialogByID(int32_t DialogId) {
  std::string name = std::to_string(DialogId);
  for (std::size_t i = PanelList.size(); i-- > 0;) {
    engine::GameObject* clone = PanelList[i].Root.get();
    if (clone && clone->name() == name) return clone;
  }
  return nullptr;
}

void UIDialog::OnUpdate() {
  StepCountdowns(
      [](DialogPanel& d, int32_t seconds) { SetText(Child(d.Root.get(), "time"), std::to_string(seconds)); },
      [this](const engine::Ref<engine::GameObject>& root) {
        DialogPanel* d = Find(root.get());
        if (!d) return;
        // The callback and its parameters are copied before the call, because the script may close
        // this dialog and destroy the record that holds them.
        if (LuaCallback timeout = d->LuaTimeoutCall) {
          std::string params = d->Params;
          // A failed timeout callback is logged; the dialog still ends as it would have.
          RunCallback([&] { CallLua(timeout, engine::Variant(params)); });
        }
        // From here on only root is used; d may no longer be valid after the callback.
        if (endOnClick)
          PressArmedButton(root);
        else
          Remove(root.get());
      });
  // Coming after the countdowns, this also serves a CloseDialog made by a timeout callback in the
  // same step.
  RunCloseRequest();
}

void UIDialog::RunCloseRequest() {
  if (CloseDialogId == 0) return;
  std::string name = std::to_string(CloseDialogId);
  // Going backwards keeps the remaining indexes right after a removal: with dialogs 4, 5 and 6,
  // removing 5 at index 1 moves only 6, which was already visited. A request of -1 also removes
  // records whose clone is gone.
  for (std::size_t i = PanelList.size(); i-- > 0;) {
    engine::GameObject* clone = PanelList[i].Root.get();
    if (CloseDialogId == -1 || (clone && clone->name() == name)) RemoveAt(i);
  }
  // Cleared even when nothing matched, so a request for an unknown id does not wait for a later
  // dialog.
  CloseDialogId = 0;
}

void ReflectUIDialog() {
  dialog_reflect::NativePanel<UIDialog>();
}
