/*
 * Parses integers out of code-point text and puts atlases on sprites when their load completes.
 * The two parts share no state. The atlas is set in the load callback, so a caller that depends on
 * it should use `arrived`.
 */
#include "widgets/richtext/RichText.h"

#include "engine/text/NumberParse.h"

namespace richtext {

bool ParseInt(std::u32string_view chars, int& out) {
  std::string ascii;
  for (char32_t ch : chars) {
    // The cast below keeps only the low byte, so wider characters must be refused first: U+0131
    // would otherwise turn into 0x31, the digit '1'.
    if (ch >= 0x80) return false;
    ascii.push_back(static_cast<char>(ch));
  }
  int32_t value = 0;
  if (!engine::TryParseInt32(ascii, value)) return false;
  // Written only on success; a failed parse leaves the caller's value as it was.
  out = value;
  return true;
}

}  // namespace richtext

#include "engine/core/GameObject.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UISprite.h"

namespace richtext {

void LoadAtlas(const std::string& path, bool cache, engine::Ref<toolkit::UISprite> sprite,
               std::function<void()> arrived) {
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  resources->Load(path, cache, engine::Variant(),
                  AsyncLoadCallBack([sprite, arrived = std::move(arrived)](engine::Variant, engine::Object* asset) {
                    toolkit::UISprite* target = sprite.get();
                    auto* go = dynamic_cast<engine::GameObject*>(asset);
                    toolkit::UIAtlas* atlas = go ? go->GetComponent<toolkit::UIAtlas>() : nullptr;
                    // `arrived` is skipped as well when the sprite is gone or the asset has no
                    // atlas.
                    if (!target || !atlas) return;
                    target->set_atlas(atlas);
                    if (arrived) arrived();
                  }));
}

}  // namespace richtext
