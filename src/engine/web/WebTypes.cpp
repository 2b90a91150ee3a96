/*
 * Makes the web classes known to scripts, once per process however often it is asked, with the
 * render types registered before them.
 */
#include "engine/web/WebTypes.h"

#include <mutex>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace engine {

void RegisterWebTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderTypes();
    ReflectWebForm();
    ReflectWebRequest();
  });
}

const Module& WebModule() {
  static const Module m{"engine.web", {&RenderModule()}, &RegisterWebTypes};
  return m;
}

}  // namespace engine
