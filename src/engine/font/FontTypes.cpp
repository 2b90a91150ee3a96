/*
 * Connects fonts to asset loading: one registration, run once, sets up the render types first and
 * then ties three file extensions to a single loader that builds a Font from the bytes.
 */
#include "engine/font/FontTypes.h"

#include <mutex>

#include "engine/font/Font.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {
// Drops the folders and the last extension only: "ui/Title.bold.ttf" gives "Title.bold".
std::string Stem(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}
}  // namespace

Object* LoadFont(const AssetLoadContext& ctx, std::string& error) {
  return Font::FromBytes(Stem(ctx.name), ctx.bytes, error);
}

void RegisterFontTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderTypes();
    for (const char* ext : {".ttf", ".otf", ".ttc"}) RegisterAssetLoader(ext, &LoadFont);
    ReflectFont();
  });
}

const Module& FontModule() {
  static const Module m{"engine.font", {&RenderModule()}, &RegisterFontTypes};
  return m;
}

}  // namespace engine
