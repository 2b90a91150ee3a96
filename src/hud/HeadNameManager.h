#pragma once

#include <cstdint>
#include <map>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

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

  // (Re)loads the shared textures and takes the font from the resource cache.
  void InitRes();
  // An id already present keeps its first display.
  void AddHeadName(int32_t id, HeadName* display);
  void DeleteHeadName(int32_t id);
  void ChangeLanguage() {}

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};
