#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Behaviour;
class Camera;
class GameObject;
class RenderTexture;

// The behaviours of a camera's object that take part in its renders, each list in component
// order: enabled and active, overriding the callback. Kept by reference, so a callback that
// destroys one only drops it.
struct CameraCallbacks {
  std::vector<Ref<Behaviour>> preCull, preRender, postRender, renderImage;

  void Collect(const GameObject& go);
  bool empty() const { return preCull.empty() && preRender.empty() && postRender.empty() && renderImage.empty(); }
};

// Calls one render callback on each live behaviour of `list`; an exception is reported and the
// next one runs.
void CallEach(const std::vector<Ref<Behaviour>>& list, uint32_t callbackBit);

// The post-processing chain of one camera render. `source` is the pool temporary the camera drew
// into; each hook gets (src, dst), one's dst the next one's src, the last writing `target` (null:
// the screen). Every temporary goes back to the pool, also when a hook throws: its dst is
// returned unused and the next hook gets the same src (the last one failing, src is copied into
// the target so the camera's image still arrives). Each turn is recorded in the frame's log.
void RunPostChain(Camera& camera, const std::vector<Ref<Behaviour>>& hooks, RenderTexture* source,
                  RenderTexture* target);

}  // namespace engine
