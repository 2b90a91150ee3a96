#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "ui/UIPanelBase.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace toolkit {
class UIToggle;
class UIWidget;
}  // namespace toolkit


// Kinds of every dialog panel: Confirm hides the no button.
enum class TypeofDialog : int32_t { Confirm = 1, yesNo = 2 };

// One open dialog of a dialog panel.
struct DialogPanel {
  engine::Ref<engine::GameObject> Root;
  engine::Ref<engine::GameObject> YesButton;
  engine::Ref<engine::GameObject> NoButton;
  std::function<void()> YesCall;
  std::function<void()> NoCall;
  std::shared_ptr<engine::IScriptFunction> LuaYesCall;
  std::shared_ptr<engine::IScriptFunction> LuaNoCall;
  std::shared_ptr<engine::IScriptFunction> LuaTimeoutCall;
  std::string Params;
  float Time = -1;
  int32_t DialogId = -1;
  engine::Ref<toolkit::UIToggle> toggle;
};

// What the four dialog panels share: the inactive template, the stack of open dialogs, their
// draw depths and ids, the settings armed for the next dialog, and the removal of dialogs.
class UIDialogFamily : public UIPanelBase {
  MM_OBJECT(UIDialogFamily, UIPanelBase)
 public:
  UIDialogFamily() = default;

  // The template: the panel object's first child, kept inactive.
  engine::Ref<engine::GameObject> Root;
  // Open dialogs, oldest first.
  std::vector<DialogPanel> PanelList;
  // Added to PanelDepth for the next dialog; only ever grows.
  int32_t SubDepth = 1;
  // Armed for the next dialog shown (one-shot) and for the next countdown that runs out.
  float time = -1;
  bool isShowTime = false;
  bool endOnClick = false;
  bool isYesOrNo = false;

  void Awake() override;
  void OnDestroy() override;

  void setDialogShowTime(float seconds, bool show) {
    time = seconds;
    isShowTime = show;
  }
  void setEndOnClick(bool isOkOnClick, bool isOnclick) {
    isYesOrNo = isOkOnClick;
    endOnClick = isOnclick;
  }
  // The click handlers of the yes and no buttons; `go` is the clicked object. The dialogs whose
  // button it is get their callbacks and go.
  virtual void OnClickYes(engine::GameObject* go);
  virtual void OnClickNo(engine::GameObject* go);
  // Closes at once, without callbacks, every open dialog whose clone is `go`.
  void Destriyself(engine::GameObject* go);

  // What the panel manager's back key asks of the families. The live family panel of that name
  // ("UIDialog", "UIDialogEx", ...) closes the dialog `child`; nothing when it is not open.
  static void DestroyDialogOf(std::string_view family, engine::GameObject* child);
  // The quit question can be shown: the UIDialog panel is open.
  static bool CanAskQuit();
  // The modal yes/no quit question ("quitgame", "ok", "cancel"), drawn above every layer.
  static void AskQuit(std::function<void()> yes, std::function<void()> no);

  // Dialog ids grow over the whole run and are never given twice, so an id a script holds never
  // names a later dialog.
  static int32_t NextDialogId();

 protected:
  // The load-finish step of every dialog panel (after the subclass set its Instance).
  void TakeTemplate();
  // A clone of the template under the panel, placed, active, at the next depth; null without a
  // template or when cloning fails.
  engine::GameObject* CloneTemplate();
  // The descendant of that name (the clone itself included), or null.
  static engine::GameObject* Child(engine::GameObject* clone, std::string_view name);
  // As Child; throws std::runtime_error naming the panel and the child when it is missing.
  engine::GameObject* RequiredChild(engine::GameObject* clone, std::string_view name) const;
  // A clone as CloneTemplate, with `lookUp(clone)` run on it to find its children (it may throw
  // from RequiredChild). Throws std::runtime_error naming `panel` when there is no clone; the
  // clone goes again when `lookUp` throws, and the error passes on.
  engine::GameObject* CloneWithChildren(std::string_view panel,
                                        const std::function<void(engine::GameObject*)>& lookUp);
  // Names the clone by a new dialog id and moves the depth on for the next dialog; the id.
  int32_t NumberDialog(engine::GameObject* clone);
  // Shows the countdown label as armed for this dialog and disarms it for the next.
  void ShowArmedTime(engine::GameObject* timeLabel);
  // What every dialog shows alike: no "no" button for Confirm, the background of a modal
  // dialog, the message (`text` may be null) and the button texts.
  static void FillFace(engine::GameObject* clone, engine::GameObject* no, engine::GameObject* text, int32_t state,
                       bool ismode, const std::string& str_text, const std::string& str_yes,
                       const std::string& str_no);
  // The yes and no buttons answer through OnClickYes and OnClickNo.
  void AttachAnswerClicks(engine::GameObject* yes, engine::GameObject* no);
  // A fresh layout of the object's table late in the frame, and one at once.
  static void LayOutNow(engine::GameObject* table);
  // The record of a new dialog without id or countdown.
  static DialogPanel DialogRecord(engine::GameObject* clone, engine::GameObject* yes, engine::GameObject* no,
                                  const std::string& params);
  // As DialogRecord, with the id and the countdown armed for it (disarmed for the next).
  DialogPanel TimedDialogRecord(engine::GameObject* clone, engine::GameObject* yes, engine::GameObject* no,
                                int32_t id, const std::string& params);
  static void SetText(engine::GameObject* labelObj, const std::string& text);
  static void SetActive(engine::GameObject* go, bool active);
  // Replaces the object's click handlers with `handler(clicked object)` on this panel.
  template <class P>
  void AttachClick(engine::GameObject* go, void (P::*handler)(engine::GameObject*));
  void AttachClickFn(engine::GameObject* go, std::function<void(engine::GameObject*)> handler);

  // The record whose clone is `root`, or null.
  DialogPanel* Find(const engine::GameObject* root);
  // Destroys the clone and removes its record.
  void Remove(const engine::GameObject* root);
  void RemoveAt(std::size_t i);
  // The clones of the open dialogs whose yes (or no) button is `go`, newest first.
  std::vector<engine::Ref<engine::GameObject>> DialogsWithButton(engine::GameObject* go, bool yes) const;
  // For each open dialog whose yes (or no) button is `go`, newest first: `answer` gets a copy of
  // its record (a callback may show or close dialogs and so move the records), then the dialog
  // goes, also when a callback failed (the failure is logged).
  void AnswerEach(engine::GameObject* go, bool yes, const std::function<void(const DialogPanel&)>& answer);
  // The common answer: the native callback, then the Lua one with the parameter text; then
  // the dialog goes.
  void Answer(engine::GameObject* go, bool yes);
  // Counts the open dialogs' countdowns down by the frame's delta. `show` puts the remaining
  // whole seconds on the dialog; `expired` handles a dialog whose countdown ran out.
  void StepCountdowns(const std::function<void(DialogPanel&, int32_t)>& show,
                      const std::function<void(const engine::Ref<engine::GameObject>&)>& expired);
  // The countdown of the sure and tab panels: "lb_time" shows the "time001" text with the whole
  // seconds left; a countdown that runs out presses the armed button or closes the dialog.
  void StepTimedDialogs();
  // Presses the dialog's armed yes or no button through OnClickYes or OnClickNo, disarming the
  // automatic click first.
  void PressArmedButton(const engine::Ref<engine::GameObject>& root);

  // Runs dialog callbacks; a failure is logged under the panel's name and goes no further, so
  // the caller can still end the dialog. False when it failed.
  bool RunCallback(const std::function<void()>& call) const;

  static void CallLua(const std::shared_ptr<engine::IScriptFunction>& fn, const engine::Variant& arg);
  static void CallLua(const std::shared_ptr<engine::IScriptFunction>& fn, const engine::Variant& a,
                      const engine::Variant& b);
};

template <class P>
void UIDialogFamily::AttachClick(engine::GameObject* go, void (P::*handler)(engine::GameObject*)) {
  engine::Ref<P> self(static_cast<P*>(this));
  AttachClickFn(go, [self, handler](engine::GameObject* clicked) {
    if (P* p = self.get()) (p->*handler)(clicked);
  });
}
