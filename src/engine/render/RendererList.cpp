/*
 * Adds renderers to the running engine's list and removes them in constant time, using the index
 * each listed renderer stores for itself.
 */
#include "engine/render/RendererList.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

RendererList* RendererList::Find() {
  Engine* e = Engine::Current();
  return e ? e->services.Find<RendererList>() : nullptr;
}

void RendererList::Join(Renderer* r) {
  Engine* e = Engine::Current();
  if (!e) return;
  RendererList& list = e->services.Get<RendererList>();
  r->list_ = &list;
  r->listIndex_ = static_cast<int32_t>(list.renderers_.size());
  list.renderers_.push_back(r);
}

void RendererList::Remove(Renderer* r) {
  const auto i = static_cast<std::size_t>(r->listIndex_);
  if (r->listIndex_ < 0 || i >= renderers_.size() || renderers_[i] != r) return;
  renderers_[i] = renderers_.back();
  renderers_[i]->listIndex_ = static_cast<int32_t>(i);
  renderers_.pop_back();
  // Reset last: when r was the final entry, the move above wrote r's own index back, and this must
  // override it.
  r->list_ = nullptr;
  r->listIndex_ = -1;
}

}  // namespace engine
