/*
 * Builds, tracks, counts down and closes the dialogs of the four dialog panels. A show call clones
 * the inactive template, finds its children, numbers the clone and fills it in; the panel then
 * appends a record to PanelList. A click finds its records by button, runs their callbacks and
 * removes record and object; a countdown that runs out either presses a button or just closes.
 * Callbacks may open or close dialogs while a loop is running, so the loops hold clone references
 * and look each record up again before using it.
 */
#include "ui/UIDialogFamily.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/text/Format.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "ui/DialogReflect.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogEx.h"
#include "ui/UIDialogSure.h"
#include "ui/UIDialogTab.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

// The dialog families' per-run state: the live family panels, the last dialog number handed out.
struct DialogRun;
DialogRun& Run();

void ResetLocalPose(engine::Transform* t) {
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion(0, 0, 0, 1));
}

struct DialogRun {
  std::vector<engine::Ref<UIDialogFamily>> livePanels;
  int32_t lastDialogId = 0;
};

DialogRun& Run() { return engine::Services::Current().Get<DialogRun>(); }

}  // namespace

int32_t UIDialogFamily::NextDialogId() {
  // A reference, so the step below writes the new number back to the shared state. 41 is followed
  // by 42, and 2147483647 by 1, which avoids signed overflow and passes over 0 and the negative
  // values.
  int32_t& next = Run().lastDialogId;
  // 0 and -1 mean "none" and "all" to the close requests.
  next = next == std::numeric_limits<int32_t>::max() ? 1 : next + 1;
  return next;
}

void UIDialogFamily::Awake() {
  Run().livePanels.emplace_back(this);
}

void UIDialogFamily::OnDestroy() {
  DialogRun& run = Run();
  std::erase_if(run.livePanels, [this](const engine::Ref<UIDialogFamily>& p) { return !p.get() || p.get() == this; });
}

// The name is compared by its text with each panel's kPanelName. An unknown name, or a panel
// without a live Instance, leaves `panel` null and nothing happens.
void UIDialogFamily::DestroyDialogOf(std::string_view family, engine::GameObject* child) {
  UIDialogFamily* panel = nullptr;
  if (family == UIDialog::kPanelName) panel = UIDialog::Instance.get();
  else if (family == UIDialogEx::kPanelName) panel = UIDialogEx::Instance.get();
  else if (family == UIDialogSure::kPanelName) panel = UIDialogSure::Instance.get();
  else if (family == UIDialogTab::kPanelName) panel = UIDialogTab::Instance.get();
  if (panel) panel->Destriyself(child);
}

bool UIDialogFamily::CanAskQuit() { return UIDialog::Instance.get() != nullptr; }

void UIDialogFamily::AskQuit(std::function<void()> yes, std::function<void()> no) {
  UIDialog* dialog = UIDialog::Instance.get();
  if (!dialog) return;
  UITools::setDialogShowTime(0, false);
  std::size_t before = dialog->PanelList.size();
  UITools::ShowDialogWindow_Natil("quitgame", static_cast<int32_t>(TypeofDialog::yesNo), true, std::move(yes),
                                  std::move(no), "ok", "cancel");
  // The growth of the list is the sign that a dialog was really added. Without this test, back()
  // would raise an older dialog, or be undefined on an empty list.
  if (dialog->PanelList.size() <= before) return;
  // Above every layer.
  if (engine::GameObject* clone = dialog->PanelList.back().Root.get())
    if (auto* panel = clone->GetComponent<toolkit::UIPanel>()) panel->set_depth(panel->depth() + 10000);
}

void UIDialogFamily::TakeTemplate() {
  UIPanelBase::OnLoadFinish();
  engine::Transform* t = transform();
  Root = t->childCount() > 0 ? t->GetChild(0)->gameObject() : nullptr;
  if (engine::GameObject* root = Root.get()) root->SetActive(false);
}

// SubDepth is read here but moved on only by NumberDialog, so a clone that is discarded in between
// uses up no depth. With PanelDepth 100 and SubDepth 1 this clone's panel gets depth 101, and the
// next numbered dialog gets 102.
engine::GameObject* UIDialogFamily::CloneTemplate() {
  engine::GameObject* root = Root.get();
  if (!root) return nullptr;
  auto* clone = engine::Instantiate(root, transform(), false);
  if (!clone) return nullptr;
  ResetLocalPose(clone->transform());
  clone->SetActive(true);
  if (auto* panel = clone->GetComponent<toolkit::UIPanel>()) panel->set_depth(PanelDepth + SubDepth);
  return clone;
}

engine::GameObject* UIDialogFamily::Child(engine::GameObject* clone, std::string_view name) {
  return UITools::FindGameObject(clone, name);
}

engine::GameObject* UIDialogFamily::RequiredChild(engine::GameObject* clone, std::string_view name) const {
  engine::GameObject* go = Child(clone, name);
  if (!go)
    throw std::runtime_error(PanelName() + ": the dialog template has no \"" + std::string(name) + "\"");
  return go;
}

// The clone is already active when `lookUp` runs, so a failed lookup destroys it immediately.
// Otherwise a half-filled dialog would stay on screen with no record in PanelList to close it by.
engine::GameObject* UIDialogFamily::CloneWithChildren(std::string_view panel,
                                                      const std::function<void(engine::GameObject*)>& lookUp) {
  engine::GameObject* clone = CloneTemplate();
  if (!clone) throw std::runtime_error(std::string(panel) + ": the dialog template has not loaded");
  try {
    lookUp(clone);
  } catch (...) {
    engine::Object::DestroyImmediate(clone);
    throw;
  }
  return clone;
}

// Call this once per clone, after its children have been found, so that a failed show takes
// neither an id nor a depth.
int32_t UIDialogFamily::NumberDialog(engine::GameObject* clone) {
  int32_t id = NextDialogId();
  clone->set_name(std::to_string(id));
  ++SubDepth;
  return id;
}

// Uses up isShowTime only. The matching `time` value is used up later by TimedDialogRecord, so
// showing a timed dialog needs both calls.
void UIDialogFamily::ShowArmedTime(engine::GameObject* timeLabel) {
  timeLabel->SetActive(isShowTime);
  isShowTime = false;
}

// Only Confirm touches the no button; another state leaves it as the template has it. "sp_bg",
// "lb_yes" and "lb_no" are optional, because the helpers ignore a missing object, but `no` must
// not be null for Confirm.
void UIDialogFamily::FillFace(engine::GameObject* clone, engine::GameObject* no, engine::GameObject* text,
                              int32_t state, bool ismode, const std::string& str_text, const std::string& str_yes,
                              const std::string& str_no) {
  if (state == static_cast<int32_t>(TypeofDialog::Confirm)) no->SetActive(false);
  SetActive(Child(clone, "sp_bg"), ismode);
  SetText(text, str_text);
  SetText(Child(clone, "lb_yes"), str_yes);
  SetText(Child(clone, "lb_no"), str_no);
}

void UIDialogFamily::AttachAnswerClicks(engine::GameObject* yes, engine::GameObject* no) {
  AttachClick(yes, &UIDialogFamily::OnClickYes);
  AttachClick(no, &UIDialogFamily::OnClickNo);
}

void UIDialogFamily::LayOutNow(engine::GameObject* table) {
  UiPorts::DialogWidgets().RequestReposition(table);
  UiPorts::DialogWidgets().Reposition(table);
}

DialogPanel UIDialogFamily::DialogRecord(engine::GameObject* clone, engine::GameObject* yes, engine::GameObject* no,
                                         const std::string& params) {
  DialogPanel d;
  d.Root = clone;
  d.YesButton = yes;
  d.NoButton = no;
  d.Params = params;
  return d;
}

DialogPanel UIDialogFamily::TimedDialogRecord(engine::GameObject* clone, engine::GameObject* yes,
                                              engine::GameObject* no, int32_t id, const std::string& params) {
  DialogPanel d = DialogRecord(clone, yes, no, params);
  d.Time = time;
  d.DialogId = id;
  // The next record gets -1 unless a time is armed again, and StepCountdowns passes over times of
  // zero or less.
  time = -1;
  return d;
}

void UIDialogFamily::SetText(engine::GameObject* labelObj, const std::string& text) {
  if (!labelObj) return;
  if (auto* label = labelObj->GetComponent<toolkit::UILabel>()) label->set_text(text);
}

void UIDialogFamily::SetActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

void UIDialogFamily::AttachClickFn(engine::GameObject* go, std::function<void(engine::GameObject*)> handler) {
  toolkit::UIEventListener* listener = toolkit::UIEventListener::Get(go);
  if (!listener) return;
  listener->onClick.Clear();
  listener->onClick += toolkit::UIEventListener::GoEvent::Handler(std::move(handler));
}

// The result points into PanelList, so it is good only until a record is added or removed. A null
// root is refused up front, because a record whose clone is already gone could otherwise match it.
DialogPanel* UIDialogFamily::Find(const engine::GameObject* root) {
  if (!root) return nullptr;
  for (DialogPanel& d : PanelList)
    if (d.Root.get() == root) return &d;
  return nullptr;
}

void UIDialogFamily::RemoveAt(std::size_t i) {
  if (i >= PanelList.size()) return;
  // Copied out before the erase, which destroys the record that holds it. The record goes before
  // the object is switched off, so nothing triggered by the deactivation can find the dialog any
  // more.
  engine::Ref<engine::GameObject> root = PanelList[i].Root;
  PanelList.erase(PanelList.begin() + static_cast<std::ptrdiff_t>(i));
  if (engine::GameObject* go = root.get()) {
    // Gone from sight at once; the object itself goes at the end of the frame, so a handler
    // still running on it keeps a live object.
    go->SetActive(false);
    engine::Object::Destroy(go);
  }
}

void UIDialogFamily::Remove(const engine::GameObject* root) {
  if (!root) return;
  for (std::size_t i = PanelList.size(); i-- > 0;)
    if (PanelList[i].Root.get() == root) RemoveAt(i);
}

void UIDialogFamily::Destriyself(engine::GameObject* go) { Remove(go); }

std::vector<engine::Ref<engine::GameObject>> UIDialogFamily::DialogsWithButton(engine::GameObject* go,
                                                                               bool yes) const {
  std::vector<engine::Ref<engine::GameObject>> out;
  if (!go) return out;
  for (std::size_t i = PanelList.size(); i-- > 0;) {
    const DialogPanel& d = PanelList[i];
    if ((yes ? d.YesButton : d.NoButton).get() == go) out.push_back(d.Root);
  }
  return out;
}

void UIDialogFamily::AnswerEach(engine::GameObject* go, bool yes,
                                const std::function<void(const DialogPanel&)>& answer) {
  for (const engine::Ref<engine::GameObject>& root : DialogsWithButton(go, yes)) {
    const DialogPanel* d = Find(root.get());
    // An earlier callback in this loop may have closed this dialog; its own callback is then
    // skipped.
    if (!d) continue;
    const DialogPanel record = *d;
    // A failed callback still ends its dialog: a modal one would otherwise take every touch,
    // and each press would run the failing callback again.
    RunCallback([&] { answer(record); });
    Remove(root.get());
  }
}

// Both callbacks run inside one RunCallback, so a native callback that throws also keeps the Lua
// one from running. The dialog closes either way.
void UIDialogFamily::Answer(engine::GameObject* go, bool yes) {
  AnswerEach(go, yes, [yes](const DialogPanel& d) {
    const std::function<void()>& native = yes ? d.YesCall : d.NoCall;
    const std::shared_ptr<engine::IScriptFunction>& lua = yes ? d.LuaYesCall : d.LuaNoCall;
    if (native) native();
    if (lua) CallLua(lua, engine::Variant(d.Params));
  });
}

// A time of zero or less means no countdown, which covers both the default -1 and a dialog that
// has already expired. The seconds passed to `show` are cut towards zero: from 2.5 with steps of
// 1, it gets 1, then 0, and the third step reaches -0.5, passes 0 again and calls `expired`.
void UIDialogFamily::StepCountdowns(const std::function<void(DialogPanel&, int32_t)>& show,
                                    const std::function<void(const engine::Ref<engine::GameObject>&)>& expired) {
  float dt = engine::Time::deltaTime();
  // The dialogs present when the step began, newest first; callbacks may change the list.
  std::vector<engine::Ref<engine::GameObject>> roots;
  for (std::size_t i = PanelList.size(); i-- > 0;) roots.push_back(PanelList[i].Root);
  for (const engine::Ref<engine::GameObject>& root : roots) {
    DialogPanel* d = Find(root.get());
    if (!d || d->Time <= 0) continue;
    d->Time -= dt;
    show(*d, static_cast<int32_t>(d->Time));
    if (d->Time <= 0) expired(root);
  }
}

// endOnClick is read for each expired dialog, and the press clears it. If two dialogs run out in
// the same frame, the newer one gets the click and the older one closes without callbacks, unless
// a callback armed the click again.
void UIDialogFamily::StepTimedDialogs() {
  StepCountdowns(
      [](DialogPanel& d, int32_t seconds) {
        SetText(Child(d.Root.get(), "lb_time"), engine::Format(UITools::GetNaTilString("time001"), std::to_string(seconds)));
      },
      [this](const engine::Ref<engine::GameObject>& root) {
        if (endOnClick)
          PressArmedButton(root);
        else
          Remove(root.get());
      });
}

void UIDialogFamily::PressArmedButton(const engine::Ref<engine::GameObject>& root) {
  // Disarmed first, even when a callback already removed the dialog: the click applies to this
  // dialog alone, and a callback may arm it again.
  endOnClick = false;
  DialogPanel* d = Find(root.get());
  if (!d) return;
  bool yes = isYesOrNo;
  engine::GameObject* button = (yes ? d->YesButton : d->NoButton).get();
  if (!button) {
    Remove(root.get());
    return;
  }
  // The handlers are virtual, so an automatic press on a UIDialogSure dialog passes the toggle
  // state just as a real click does.
  if (yes)
    OnClickYes(button);
  else
    OnClickNo(button);
}

void UIDialogFamily::OnClickYes(engine::GameObject* go) { Answer(go, true); }
void UIDialogFamily::OnClickNo(engine::GameObject* go) { Answer(go, false); }

bool UIDialogFamily::RunCallback(const std::function<void()>& call) const {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    LogManager::LogError(PanelName() + ": a dialog callback failed: " + e.what());
  } catch (...) {
    LogManager::LogError(PanelName() + ": a dialog callback failed");
  }
  return false;
}

// Needs a non-null `fn`, which the answer lambdas test first. Exceptions pass through to
// RunCallback.
void UIDialogFamily::CallLua(const std::shared_ptr<engine::IScriptFunction>& fn, const engine::Variant& arg) {
  std::array<engine::Variant, 1> args{arg};
  fn->Call(args);
}

void UIDialogFamily::CallLua(const std::shared_ptr<engine::IScriptFunction>& fn, const engine::Variant& a,
                             const engine::Variant& b) {
  std::array<engine::Variant, 2> args{a, b};
  fn->Call(args);
}

void ReflectUIDialogFamily() {
  engine::Reflect<UIDialogFamily>();
}
