/*
 * Gathers the render callbacks of a camera's object, runs them with exceptions contained, and
 * passes the camera's image through its post-processing hooks. Collect fills the lists once per
 * render; CallEach and RunPostChain then test each behaviour again at its turn, because an earlier
 * callback may have disabled or destroyed it. Both call through Guarded, so one throwing callback
 * does not stop the rest.
 */
#include "engine/camera/PostChain.h"

#include <exception>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {

void Report(const char* what) { LogMessage(LogType::Exception, what, ""); }

// Runs `fn`, reporting an exception; false when it threw.
template <class F>
bool Guarded(F&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("unknown exception in a render callback");
  }
  return false;
}

}  // namespace

void CameraCallbacks::Collect(const GameObject& go) {
  // Clearing keeps the vectors' capacity, so a reused set of lists can refill without allocating.
  preCull.clear();
  preRender.clear();
  postRender.clear();
  renderImage.clear();
  for (Component* c : go.components()) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || !b->isActiveAndEnabled() || b->destroyMarked()) continue;
    const uint32_t bits = b->callbacks();
    if (bits & kOnPreCull) preCull.emplace_back(b);
    if (bits & kOnPreRender) preRender.emplace_back(b);
    if (bits & kOnPostRender) postRender.emplace_back(b);
    if (bits & kOnRenderImage) renderImage.emplace_back(b);
  }
}

void CallEach(const std::vector<Ref<Behaviour>>& list, uint32_t callbackBit) {
  for (const Ref<Behaviour>& ref : list) {
    Behaviour* b = ref.get();
    if (!b || !b->isActiveAndEnabled()) continue;
    Guarded([&] {
      if (callbackBit == kOnPreCull) b->OnPreCull();
      else if (callbackBit == kOnPreRender) b->OnPreRender();
      else if (callbackBit == kOnPostRender) b->OnPostRender();
    });
  }
}

void RunPostChain(Camera& camera, const std::vector<Ref<Behaviour>>& hooks, RenderTexture* source,
                  RenderTexture* target) {
  auto takesPart = [](const Ref<Behaviour>& ref) {
    Behaviour* b = ref.get();
    return b && b->isActiveAndEnabled();
  };
  RenderTexture* src = source;  // always a pool temporary until the target is written
  bool wroteTarget = false;
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    if (!takesPart(hooks[i])) continue;
    Behaviour* b = hooks[i].get();
    // The last hook still taking part writes the target (a hook may disable a later one).
    bool last = true;
    // Evaluated afresh at each turn: with hooks A, B, C and C disabled by A, B finds nothing after
    // it and writes the target.
    for (std::size_t j = i + 1; j < hooks.size() && last; ++j) last = !takesPart(hooks[j]);
    RenderTexture* dst =
        last ? target : RenderTexture::GetTemporary(source->width(), source->height(), source->depth(), source->format());
    // A null dst means the screen to a hook, so an earlier hook must not run without a temporary.
    // Stopping here leaves src to the final blit.
    if (!last && !dst) break;
    PostHookRecord rec;
    rec.camera = Ref<Object>(&camera);
    rec.behaviour = Ref<Object>(b);
    rec.behaviourClass = b->GetClassInfo().name();
    rec.source = src;
    rec.destination = dst;
    rec.toScreen = dst == nullptr;
    // The log size before the call marks where this hook's blits begin: 4 before and 6 after give
    // firstBlit 4 and blitCount 2.
    rec.firstBlit = CurrentRenderLog().blits.size();
    const bool ok = Guarded([&] { b->OnRenderImage(src, dst); });
    RenderLog& log = CurrentRenderLog();
    rec.blitCount = log.blits.size() - rec.firstBlit;
    rec.failed = !ok;
    log.postHooks.push_back(std::move(rec));
    // Success hands the image on: the old src is finished with and dst becomes the next input.
    // After a failure src stays as it was.
    if (ok) {
      RenderTexture::ReleaseTemporary(src);
      src = dst;
      wroteTarget = last;
    } else if (!last) {
      RenderTexture::ReleaseTemporary(dst);
    }
  }
  if (wroteTarget) return;
  // The last hook failed (or none took part by its turn): the image so far still reaches the
  // target.
  Graphics::Blit(src, target);
  RenderTexture::ReleaseTemporary(src);
}

}  // namespace engine
