#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Delegate.h"
#include "engine/font/CharacterInfo.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "toolkit/UIAtlas.h"

namespace engine {
class Font;
class Texture2D;
}  // namespace engine
class HeadName;

// The one manager of all head displays: the textures and font they share, the registry of live
// displays by their role's instance id, and the per-frame reset of the rebuild budget (its
// update runs before the displays' late steps).
class HeadNameManager : public engine::Behaviour {
  MM_OBJECT(HeadNameManager, engine::Behaviour)

 public:
  static inline engine::PerEngine<engine::Ref<HeadNameManager>> Instance;
  static constexpr int32_t FontSize = 30;

  engine::Ref<engine::Texture2D> HpFriend, HpEnemy, HpSheild, HpBack, Camp1, Camp2, NpcIconAccept, NpcIconFinish,
      NpcIconFinishGrey, NpcIconAcceptRed, BubbleRect, HardMonsterIcon, BossIcon, WorldBossIcon;
  engine::Ref<engine::Font> font;
  engine::Vector3 BossIconOffset{0, -0.04f, 0};
  engine::Vector3 CampIconOffset{0, -0.04f, 0};
  engine::Vector3 MilitaryRankIconOffset{0, -0.1f, 0};
  int32_t DefaultGlyphWidth = 16;
  std::map<int32_t, engine::Ref<HeadName>> allHeadName;
  // The most rebuilds any frame has seen so far.
  int32_t MostRebuildsInAFrame = 0;
  // The animation frames of each emoticon by sprite name, in frame-number order.
  std::map<std::string, std::vector<toolkit::UISpriteData>, std::less<>> allEmotionInfos;
  float emotionTextureWid = 0, emotionTextureHei = 0;

  // Puts the characters of `text` into the font texture at `FontSize`; may rebuild the texture,
  // and so re-texture every display, before it returns.
  void RequestText(std::string_view text);
  // The glyph of `ch` at `FontSize`: 'j' advances twice the font's, a space is 16 wide; false
  // when the texture does not hold it.
  bool GetUV(char32_t ch, engine::CharacterInfo& info) const;
  // One frame's texture rectangle of an emoticon named as in a text ("007", "7"); all 0 and
  // false for an unknown one.
  bool GetEmotionUV(std::string_view prefix, int32_t index, float& x1, float& y1, float& x2, float& y2) const;
  // The pixel size of an emoticon's first frame; (0, 0) for an unknown one.
  engine::Vector2 GetEmotionTextureSize(std::string_view prefix) const;
  // Loads the emoticon atlas and indexes its frames when it arrives.
  void InitUIExpressionAtlas();
  void IndexEmotions(const toolkit::UIAtlas& atlas);
  // Re-textures every registered display when the manager's font texture was rebuilt.
  void OnRebuildFontTexture(engine::Font* f);

  // (Re)loads the shared textures and takes the font from the resource cache.
  void InitRes();
  // An id already present keeps its first display.
  void AddHeadName(int32_t id, HeadName* display);
  void DeleteHeadName(int32_t id);
  void ChangeLanguage() {}

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  const std::vector<toolkit::UISpriteData>* EmotionFrames(std::string_view prefix) const;
  engine::Delegate<void(engine::Font*)> fontRebuilt_;
};
