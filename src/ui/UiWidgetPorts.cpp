/*
 * Holds one slot per widget port in the current engine's services, and implements the default
 * effect binder as a plain list of records. Every binder operation goes through Find, which first
 * drops the records of destroyed effects, so the list needs no separate cleanup.
 */
#include "ui/UiWidgetPorts.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "toolkit/UIWidget.h"
#include "ui/UiPorts.h"

namespace {

struct WidgetSlots {
  engine::ServiceSlot<ITweenLite> tween;
  engine::ServiceSlot<IDialogWidgets> dialogWidgets;
  engine::ServiceSlot<IUIEffectBinder> effectBinder;
  engine::ServiceSlot<IPanelWidgets> panelWidgets;
  engine::ServiceSlot<IRichLabelSupport> richLabels;
  engine::ServiceSlot<IVerticalMessages> verticalMessages;
  engine::ServiceSlot<INewMailMsg> newMail;
};

WidgetSlots& Widgets() { return engine::Services::Current().Get<WidgetSlots>(); }

}  // namespace

// The result points into binders_, so use it at once: a later Find may erase records and Add may
// reallocate the vector. Even the read-only queries can shrink the list this way, which is why
// this is not const.
IUIEffectBinder::Binder* IUIEffectBinder::Find(const engine::GameObject* go) {
  // Binders of destroyed effects go with them.
  std::erase_if(binders_, [](const Binder& b) { return !b.effect.get(); });
  for (Binder& b : binders_)
    if (b.effect.get() == go) return &b;
  return nullptr;
}

bool IUIEffectBinder::Has(const engine::GameObject* go) { return go && Find(go); }

void IUIEffectBinder::Add(engine::GameObject* go) {
  // The Find test keeps one binder per object, so adding twice leaves the existing widget and clip
  // untouched.
  if (go && !Find(go)) binders_.push_back({engine::Ref<engine::GameObject>(go), {}, {}});
}

toolkit::UIWidget* IUIEffectBinder::CurParentWidget(const engine::GameObject* go) {
  Binder* b = go ? Find(go) : nullptr;
  return b ? b->widget.get() : nullptr;
}

std::optional<engine::Vector4> IUIEffectBinder::Clip(const engine::GameObject* go) {
  Binder* b = go ? Find(go) : nullptr;
  // An empty result means there is no binder. A binder whose clip was never set still returns its
  // initial value.
  if (!b) return std::nullopt;
  return b->clip;
}

void IUIEffectBinder::SetClip(engine::GameObject* go, const engine::Vector4& clip) {
  // Without a binder the clip is dropped, not remembered, so Add has to come before this call.
  if (Binder* b = go ? Find(go) : nullptr) b->clip = clip;
}

void IUIEffectBinder::SetParentUIWidget(engine::GameObject* go, toolkit::UIWidget* widget) {
  // The same order holds here: the widget is recorded only on a binder that Add has already made.
  if (Binder* b = go ? Find(go) : nullptr) b->widget = widget;
}

ITweenLite& UiPorts::Tween() { return Widgets().tween.get(); }
IDialogWidgets& UiPorts::DialogWidgets() { return Widgets().dialogWidgets.get(); }
IUIEffectBinder& UiPorts::EffectBinder() { return Widgets().effectBinder.get(); }
IPanelWidgets& UiPorts::PanelWidgets() { return Widgets().panelWidgets.get(); }
IRichLabelSupport& UiPorts::RichLabels() { return Widgets().richLabels.get(); }
IVerticalMessages& UiPorts::VerticalMessages() { return Widgets().verticalMessages.get(); }
INewMailMsg& UiPorts::NewMail() { return Widgets().newMail.get(); }
void UiPorts::SetTween(ITweenLite* s) { Widgets().tween.set(s); }
void UiPorts::SetDialogWidgets(IDialogWidgets* s) { Widgets().dialogWidgets.set(s); }
void UiPorts::SetEffectBinder(IUIEffectBinder* s) { Widgets().effectBinder.set(s); }
void UiPorts::SetPanelWidgets(IPanelWidgets* s) { Widgets().panelWidgets.set(s); }
void UiPorts::SetRichLabels(IRichLabelSupport* s) { Widgets().richLabels.set(s); }
void UiPorts::SetVerticalMessages(IVerticalMessages* s) { Widgets().verticalMessages.set(s); }
void UiPorts::SetNewMail(INewMailMsg* s) { Widgets().newMail.set(s); }
