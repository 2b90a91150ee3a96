// The glyph supply of the head displays: characters requested and queried at one pixel size, the
// emoticon frames of the atlas, and the re-texturing of every display when the font texture is
// rebuilt.
#include <charconv>
#include <string>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/font/Font.h"
#include "engine/render/Texture.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIAtlas.h"
#include "widgets/richtext/UIExpressionConfig.h"

namespace {

constexpr const char* kEmotionAtlas = "GUIResource/UIAtlas/expression.prefab";
// Stands in for both sides when the atlas has no texture, so the uv divisions keep a positive
// divisor.
constexpr float kAtlasSizeWithoutTexture = 512;

// The emoticon name as written in a text, read as a decimal number and written back: "007",
// "07" and "7" are one emoticon. Empty for a name that is no number.
std::string EmotionKey(std::string_view prefix) {
  int32_t n = 0;
  const char* end = prefix.data() + prefix.size();
  auto [at, ec] = std::from_chars(prefix.data(), end, n);
  // The whole name must be consumed: "12a" stops early, and an empty or overflowing one sets an
  // error, so each gives an empty key.
  if (ec != std::errc() || at != end) return {};
  return std::to_string(n);
}

}  // namespace

// Uses the same size and style as GetUV; a request at another size would not serve its lookups.
void HeadNameManager::RequestText(std::string_view text) {
  if (engine::Font* f = font.get()) f->RequestCharactersInTexture(text, FontSize, engine::FontStyle::Normal);
}

// Adjusts the metrics for 'j' and the space here, so measuring and drawing see the same values: an
// advance of 6 for 'j' becomes 12 in both. Callers use info only when this returns true.
bool HeadNameManager::GetUV(char32_t ch, engine::CharacterInfo& info) const {
  const engine::Font* f = font.get();
  const bool found = f && f->GetCharacterInfo(ch, info, FontSize, engine::FontStyle::Normal);
  if (ch == U'j') info.advance *= 2;
  if (ch == U' ') info.glyphWidth = DefaultGlyphWidth;
  return found;
}

void HeadNameManager::InitUIExpressionAtlas() {
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  // The callback holds a Ref and not a bare this, and checks it, because the manager may be gone
  // when the asset arrives.
  engine::Ref<HeadNameManager> self(this);
  resources->Load(kEmotionAtlas, false, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    HeadNameManager* manager = self.get();
                    auto* go = dynamic_cast<engine::GameObject*>(asset);
                    if (!manager || !go || !UIExpressionConfig::Instance.value()) return;
                    if (const toolkit::UIAtlas* atlas = go->GetComponent<toolkit::UIAtlas>()) manager->IndexEmotions(*atlas);
                  }));
}

// Copies the frames out of the atlas, so later lookups do not touch its sprite list. The name map
// holds views and pointers into that list and is used only inside this call.
void HeadNameManager::IndexEmotions(const toolkit::UIAtlas& atlas) {
  const std::shared_ptr<UIExpressionConfig> table = UIExpressionConfig::Instance.value();
  if (!table) return;
  const engine::Texture* texture = atlas.texture();
  emotionTextureWid = texture ? static_cast<float>(texture->width()) : kAtlasSizeWithoutTexture;
  emotionTextureHei = texture ? static_cast<float>(texture->height()) : kAtlasSizeWithoutTexture;
  std::map<std::string_view, const toolkit::UISpriteData*> sprites;
  // When two sprites share a name, the first one is kept.
  for (const toolkit::UISpriteData& sprite : atlas.spriteList)
    if (!sprite.name.empty()) sprites.try_emplace(sprite.name, &sprite);
  for (const auto& [id, row] : table->GetAllTab()) {
    auto* tab = dynamic_cast<const UIExpressionTab*>(row.get());
    if (!tab) continue;
    std::vector<toolkit::UISpriteData>& frames = allEmotionInfos[tab->SpriteName];
    // Indexing again replaces the frames instead of appending to them. A row without FrameIndex
    // keeps an empty list.
    frames.clear();
    if (!tab->FrameIndex) continue;
    for (int32_t f : *tab->FrameIndex) {
      // Sprite "7" with frame 2 is looked up as "7_2". Frames the atlas lacks are skipped, and the
      // rest keep the order of FrameIndex.
      auto it = sprites.find(tab->SpriteName + "_" + std::to_string(f));
      if (it != sprites.end()) frames.push_back(*it->second);
    }
  }
}

// A non-null result has at least one frame, which lets callers take front() or divide by the
// count. It points into allEmotionInfos, so it should not be kept across another indexing.
const std::vector<toolkit::UISpriteData>* HeadNameManager::EmotionFrames(std::string_view prefix) const {
  const std::string key = EmotionKey(prefix);
  if (key.empty()) return nullptr;
  auto it = allEmotionInfos.find(key);
  // An emoticon none of whose frames the atlas holds is unknown.
  return it == allEmotionInfos.end() || it->second.empty() ? nullptr : &it->second;
}

bool HeadNameManager::GetEmotionUV(std::string_view prefix, int32_t index, float& x1, float& y1, float& x2,
                                   float& y2) const {
  const std::vector<toolkit::UISpriteData>* frames = EmotionFrames(prefix);
  if (!frames || !(emotionTextureWid > 0) || !(emotionTextureHei > 0)) {
    x1 = y1 = x2 = y2 = 0;
    return false;
  }
  const int32_t count = static_cast<int32_t>(frames->size());
  // Wraps in both directions: with 4 frames, index 5 gives frame 1 and index -1 gives frame 3.
  const toolkit::UISpriteData& r = (*frames)[static_cast<std::size_t>(((index % count) + count) % count)];
  x1 = static_cast<float>(r.x) / emotionTextureWid;
  x2 = static_cast<float>(r.x + r.width) / emotionTextureWid;
  // Sprite y runs down from the top while v runs up from the bottom: y 64 and height 64 in a 512
  // texture give y1 0.875 and y2 0.75.
  y1 = 1 - static_cast<float>(r.y) / emotionTextureHei;
  y2 = 1 - static_cast<float>(r.y + r.height) / emotionTextureHei;
  return true;
}

// Size in atlas pixels of the first frame, whichever frame is showing; an unknown emoticon gives
// zero.
engine::Vector2 HeadNameManager::GetEmotionTextureSize(std::string_view prefix) const {
  const std::vector<toolkit::UISpriteData>* frames = EmotionFrames(prefix);
  if (!frames) return engine::Vector2(0, 0);
  return engine::Vector2(static_cast<float>(frames->front().width), static_cast<float>(frames->front().height));
}

void HeadNameManager::OnRebuildFontTexture(engine::Font* f) {
  // Rebuilds of other fonts leave these displays' uvs valid, so they are ignored.
  if (!f || f != font.get()) return;
  // A display's re-texturing may request characters and rebuild again: walk a copy.
  std::vector<engine::Ref<HeadName>> displays;
  displays.reserve(allHeadName.size());
  for (const auto& [id, display] : allHeadName) displays.push_back(display);
  for (const engine::Ref<HeadName>& display : displays) {
    if (HeadName* d = display.get()) d->ReBuildMeshUV();
    // The Ref is resolved again, so a display that went away during the first call is skipped.
    if (HeadName* d = display.get()) d->ReBuildBubbleTextEmotion();
  }
}
