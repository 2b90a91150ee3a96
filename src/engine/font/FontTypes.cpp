#include "engine/font/FontTypes.h"

#include <mutex>

#include "engine/core/Reflect.h"
#include "engine/font/Font.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {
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
    ReflectEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                         {"Bold", FontStyle::Bold},
                                         {"Italic", FontStyle::Italic},
                                         {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // CharacterInfo and the rebuilt event have no script value kind yet; the toolkit reads
    // them in C++.
    Reflect<Font>()
        .Prop("fontSize", &Font::fontSize)
        .Prop("dynamic", &Font::dynamic)
        .Prop("ascent", &Font::ascent)
        .Prop("lineHeight", &Font::lineHeight)
        .Prop("material", &Font::material, &Font::set_material)
        .Method("HasCharacter", [](Font& f, int ch) { return ch >= 0 && f.HasCharacter(static_cast<char32_t>(ch)); })
        .Method(
            "RequestCharactersInTexture",
            [](Font& f, const std::string& text, int size, FontStyle style) {
              f.RequestCharactersInTexture(text, size, style);
            },
            {Variant(int32_t{0}), Variant(int32_t{0})});
  });
}

const Module& FontModule() {
  static const Module m{"engine.font", {&RenderModule()}, &RegisterFontTypes};
  return m;
}

}  // namespace engine
