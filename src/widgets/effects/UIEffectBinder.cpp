/*
 * Keeps an effect's materials at a render queue tied to a widget's draw call. SetParentUIWidget
 * undoes the old binding, collects the renderers and books queue slots on the widget and its
 * panel; from then on the per-frame pass copies the draw call's queue and the clip rectangle into
 * the materials. Enabled binders stand in one shared list that UpdateAll walks. The amounts booked
 * are remembered, because Release has to give back the same numbers.
 */
#include "widgets/effects/UIEffectBinder.h"

#include <algorithm>

#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UIWidget.h"
#include "widgets/effects/RenderQueueSetter.h"

namespace {

// The run's enabled binders, stepped in the post-late hook after the toolkit's panel pass.
class UIEffectBinders : public engine::Object {
  MM_OBJECT(UIEffectBinders, engine::Object)
 public:
  UIEffectBinders() : engine::Object("UIEffectBinders") {}
  std::vector<engine::Ref<UIEffectBinder>> binders;

  static UIEffectBinders& Get() {
    return engine::GetHiddenService<UIEffectBinders>([] {
      // The toolkit's hook first, so the binders read this frame's draw-call queues.
      toolkit::UIRegistry::Get();
      engine::Engine::Require().hooks.postLate.push_back([] { UIEffectBinder::UpdateAll(); });
      return engine::Object::New<UIEffectBinders>();
    });
  }
};

// Built in one place so that subscribing and unsubscribing name the same binder and method.
engine::Delegate<void(engine::Vector2)> SizeHandler(UIEffectBinder* binder) {
  return engine::Delegate<void(engine::Vector2)>::Member(binder, &UIEffectBinder::OnPanelSizeChange);
}

// The panel's world rectangle as (left, right, bottom, top).
engine::Vector4 WorldRect(const toolkit::UIPanel& panel) {
  const auto corners = panel.worldCorners();
  return engine::Vector4(corners[0].x, corners[2].x, corners[0].y, corners[1].y);
}

}  // namespace

// Widget and panel are handled apart, since either may be gone already. Clearing the references
// and counts at the end makes a second call harmless. With 6 slots added, a count of 7 returns to
// 1, and one reset to 1 meanwhile stays at 1.
void UIEffectBinder::Release() {
  toolkit::UIPanel* panel = boundPanel_.get();
  if (toolkit::UIWidget* widget = boundWidget_.get()) {
    // Exactly what this binding added comes off again, whoever reset the count meanwhile.
    widget->renderCount = std::max(1, widget->renderCount - widgetAdded_);
    if (panel) panel->RebuildAllDrawCalls();
  }
  if (panel) {
    panel->renderQueneCount -= panelAdded_;
    panel->onPanelSizeChange -= SizeHandler(this);
  }
  boundWidget_ = nullptr;
  boundPanel_ = nullptr;
  widgetAdded_ = panelAdded_ = 0;
}

void UIEffectBinder::CollectRenderers() {
  comList.clear();
  engine::GameObject* go = gameObject();
  for (engine::ParticleSystemRenderer* r : go->GetComponentsInChildren<engine::ParticleSystemRenderer>(true)) {
    r->sortingOrder = 0;
    comList.emplace_back(r);
  }
  for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true)) comList.emplace_back(r);
  for (engine::SkinnedMeshRenderer* r : go->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
    comList.emplace_back(r);
  for (engine::TrailRenderer* r : go->GetComponentsInChildren<engine::TrailRenderer>(true)) comList.emplace_back(r);
}

void UIEffectBinder::SetParentUIWidget(toolkit::UIWidget* widget) {
  Release();
  // From now on the binder alone sets the effect's queues.
  for (RenderQueueSetter* setter : gameObject()->GetComponentsInChildren<RenderQueueSetter>())
    engine::Object::Destroy(setter);
  CurParentWidget = widget;
  CollectRenderers();
  if (!widget) {
    parentPanel = nullptr;
    return;
  }
  const int n = static_cast<int>(comList.size());
  // Three renderers raise a widget count of 1 to 7. The panel then books the whole 7, not just the
  // 6 added, so the two amounts are remembered separately.
  widget->renderCount += 2 * n;
  widgetAdded_ = 2 * n;
  toolkit::UIPanel* panel = toolkit::UIPanel::Find(widget->transform());
  parentPanel = panel;
  boundWidget_ = widget;
  boundPanel_ = panel;
  // Without a panel the widget keeps its added slots, and the next Release takes them back.
  if (!panel) return;
  panel->renderQueneCount += widget->renderCount;
  panelAdded_ = widget->renderCount;
  panel->onPanelSizeChange += SizeHandler(this);
  // The widget's draw call takes its new slots at the panel's next rebuild.
  panel->RebuildAllDrawCalls();
}

void UIEffectBinder::Refresh() { SetParentUIWidget(CurParentWidget.get()); }

void UIEffectBinder::OnPanelSizeChange(engine::Vector2) { clipPending_ = true; }

void UIEffectBinder::UpdateBinder(bool resetClip) {
  toolkit::UIWidget* widget = CurParentWidget.get();
  if (!widget) return;
  const toolkit::UIDrawCall* dc = widget->drawCall();
  // Without a draw call the queue falls to 0, and the materials get just the renderer count.
  LastQueue = dc ? dc->renderQueue : 0;
  if (resetClip) {
    const toolkit::UIPanel* panel = parentPanel.get();
    if (panel && panel->hasClipping()) Clip = WorldRect(*panel);
  }
  // A renderer destroyed since the binding is dropped; the others still follow.
  std::erase_if(comList, [](const engine::Ref<engine::Renderer>& r) { return !r.get(); });
  for (const engine::Ref<engine::Renderer>& ref : comList) {
    engine::Renderer* r = ref.get();
    for (std::size_t i = 0, count = r->materialCount(); i < count; ++i) SetUIEffectMaterial(r->materialAt(i));
  }
}

void UIEffectBinder::SetUIEffectMaterial(engine::Material* material) {
  if (!material) return;
  // All materials share one queue, and the list must already be free of dead entries because its
  // size counts: a draw call at 3010 with three renderers gives 3013, and 3012 once one is
  // destroyed.
  material->set_renderQueue(LastQueue + static_cast<int>(comList.size()));
  material->SetVector("_Clip", Clip);
}

void UIEffectBinder::OnEnable() {
  auto& list = UIEffectBinders::Get().binders;
  // A binder listed twice would be stepped twice a frame.
  if (std::none_of(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; }))
    list.emplace_back(this);
}

void UIEffectBinder::OnDisable() {
  if (UIEffectBinders* all = engine::FindHiddenService<UIEffectBinders>())
    std::erase_if(all->binders, [this](const auto& r) { return !r.get() || r.get() == this; });
}

// Without this the panel would keep a callback to a destroyed binder, and the booked slots would
// stay taken.
void UIEffectBinder::OnDestroy() { Release(); }

void UIEffectBinder::UpdateAll() {
  UIEffectBinders* all = engine::FindHiddenService<UIEffectBinders>();
  if (!all) return;
  // Index loop: a binding made meanwhile joins the list.
  for (std::size_t i = 0; i < all->binders.size(); ++i) {
    UIEffectBinder* b = all->binders[i].get();
    if (!b) continue;
    const bool resetClip = b->clipPending_;
    // Cleared before the update, so a size change reported during it is kept for the next frame.
    b->clipPending_ = false;
    b->UpdateBinder(resetClip);
  }
}

void ReflectUIEffectBinder() {
  using T = UIEffectBinder;
  // A script that writes CurParentWidget changes the draw call followed from the next pass on, but
  // the booked slots move only with Refresh or SetParentUIWidget.
  engine::Reflect<T>()
      .Field("CurParentWidget", &T::CurParentWidget, engine::LuaRead | engine::LuaWrite)
      .Field("Clip", &T::Clip, engine::LuaRead | engine::LuaWrite)
      .Field("LastQueue", &T::LastQueue, engine::LuaRead | engine::LuaWrite)
      .Field("parentPanel", &T::parentPanel, engine::LuaRead | engine::LuaWrite)
      .Method("SetParentUIWidget", &T::SetParentUIWidget)
      .Method("Refresh", &T::Refresh)
      .Method("OnPanelSizeChange", &T::OnPanelSizeChange);
}
