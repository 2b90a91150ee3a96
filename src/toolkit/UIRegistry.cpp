/*
 * Keeps the panels in order and drives them from the engine's post-late hook. Get creates the
 * registry and connects it to the engine, while Find only looks it up. Each pass restores the
 * order, updates the panels, assigns render queues and then steps the clip animations.
 */
#include "toolkit/UIRegistry.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/HiddenService.h"
#include "engine/render/RenderDraw.h"
#include "toolkit/UIPaint.h"
#include "toolkit/UIPanel.h"

namespace toolkit {

namespace {

bool PanelBefore(const engine::Ref<UIPanel>& a, const engine::Ref<UIPanel>& b) {
  const UIPanel* x = a.get();
  const UIPanel* y = b.get();
  // Equal depths fall back to the instance id, so the order stays the same between passes. Both
  // references must be alive, as they are followed unchecked.
  if (x->depth() != y->depth()) return x->depth() < y->depth();
  return x->GetInstanceID() < y->GetInstanceID();
}
}  // namespace

UIRegistry* UIRegistry::Find() { return engine::FindHiddenService<UIRegistry>(); }

UIRegistry& UIRegistry::Get() {
  return engine::GetHiddenService<UIRegistry>([] {
    engine::Engine& e = engine::Engine::Require();
    auto* made = engine::Object::New<UIRegistry>();
    // The callbacks look the registry up each time instead of holding a pointer, so they do
    // nothing once it is gone.
    e.hooks.postLate.push_back([] {
      if (UIRegistry* r = UIRegistry::Find()) r->LateUpdatePanels();
    });
    engine::AddDrawSource(&AddPanelDraws);
    e.screenSizeChanged += [](int, int) {
      if (UIRegistry* r = UIRegistry::Find()) r->onScreenResize.Invoke();
    };
    return made;
  });
}

void UIRegistry::AddPanel(UIPanel* p) {
  for (const auto& r : panels_)
    if (r.get() == p) return;
  panels_.emplace_back(p);
  SortPanels();
}

void UIRegistry::RemovePanel(UIPanel* p) {
  std::erase_if(panels_, [p](const engine::Ref<UIPanel>& r) {
    UIPanel* x = r.get();
    return x == nullptr || x == p;
  });
}

void UIRegistry::SortPanels() {
  // Dead references must go before the sort because PanelBefore follows them.
  std::erase_if(panels_, [](const engine::Ref<UIPanel>& r) { return r.get() == nullptr; });
  std::stable_sort(panels_.begin(), panels_.end(), PanelBefore);
}

void UIRegistry::LateUpdatePanels() {
  ++frame_;
  // Depths can change without a call to SortPanels, hence the check on each pass.
  bool sorted = std::is_sorted(panels_.begin(), panels_.end(), [](const auto& a, const auto& b) {
    return a.get() && b.get() && PanelBefore(a, b);
  });
  if (!sorted) SortPanels();
  // Index loop: a panel's update may add panels (a widget made during a fill).
  for (std::size_t i = 0; i < panels_.size(); ++i)
    if (UIPanel* p = panels_[i].get()) p->UpdateSelf(frame_);
  // Waits for the whole update loop, which may still add panels.
  UIPanel::AssignRenderQueues(panels_);
  for (std::size_t i = 0; i < panels_.size(); ++i)
    if (UIPanel* p = panels_[i].get()) p->StepClipAnimation();
}

}  // namespace toolkit
