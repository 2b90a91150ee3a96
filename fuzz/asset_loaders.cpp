// Every asset loader of the registry on the bytes a bundle entry holds; the first byte picks the
// kind. Whatever loads is used as the client would: templates instantiated, textures sampled,
// clips asked their length.
#include "FuzzSupport.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/font/Font.h"
#include "engine/render/Texture.h"

namespace {
constexpr const char* kKinds[] = {".prefab", ".scene",   ".asset", ".wav",    ".ogg",    ".mp3",
                                  ".mp4",    ".shader",  ".mat",   ".mesh",   ".anim",   ".controller",
                                  ".png",    ".jpg",     ".tga",   ".ttf",    ".shadervariants"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const char* kind = kKinds[in.Byte() % std::size(kKinds)];
  engine::AssetLoader loader = engine::FindAssetLoader(kind);
  if (!loader) __builtin_trap();  // every kind above has its loader
  engine::AssetLoadContext ctx;
  ctx.name = std::string("assets/fuzz/a") + kind;
  ctx.bytes = in.TakeBytes();
  ctx.resolve = [](std::string_view) -> engine::Object* { return nullptr; };
  std::string error;
  engine::Object* asset = nullptr;
  try {
    asset = loader(ctx, error);
  } catch (const std::exception&) {
    return 0;  // the bundle reports a loader's exception as that asset's error
  }
  if (!asset) return 0;
  if (auto* go = dynamic_cast<engine::GameObject*>(asset)) engine::Instantiate(go);
  if (auto* tex = dynamic_cast<engine::Texture2D*>(asset)) tex->GetPixelBilinear(0.5f, 0.5f);
  if (auto* clip = dynamic_cast<engine::AudioClip*>(asset)) (void)clip->length();
  if (auto* font = dynamic_cast<engine::Font*>(asset)) font->RequestCharactersInTexture("Ab 1", 16);
  return 0;
}
