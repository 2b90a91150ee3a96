#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Renderer;

// The live renderers of one engine run, kept as renderers are made and deleted, so that passes
// over every renderer (the cameras' render step) never scan the object store. Lives in the
// engine's service table, so it outlasts the renderers it lists. A renderer made outside any
// engine is listed nowhere.
//
// The list has no meaningful order (a removal moves the last renderer into the gap). Renderers
// marked for destruction stay listed until they are deleted at the end of the frame; passes skip
// them. Making or deleting a renderer while walking `renderers()` invalidates the walk.
class RendererList {
 public:
  // The running engine's list, or null before its first renderer was made.
  static RendererList* Find();

  std::span<Renderer* const> renderers() const { return renderers_; }
  std::size_t size() const { return renderers_.size(); }

 private:
  friend class Renderer;
  // Joins the running engine's list (made on first use); nothing outside an engine.
  static void Join(Renderer* r);
  void Remove(Renderer* r);

  std::vector<Renderer*> renderers_;
};

}  // namespace engine
