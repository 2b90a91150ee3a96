#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "toolkit/UIDragDropItem.h"

namespace engine {
class Texture;
class Transform;
}  // namespace engine
namespace toolkit {
class UIWidget;
}

// The picture jigsaw of a scripted panel: the picture cut into wight x height tiles, named
// jigsawName + "_" + number, each starting in a slot under `parent`. The scramble swaps random
// tiles while its time runs; then the player swaps pairs by two clicks or by dragging one tile
// onto another until every tile's name ends with the name of its slot. Each check tells JigsawEnd
// the result; the solved one switches the colliders off and fires "RandomJigsawSucceed".
class JigsawTools : public engine::Behaviour {
  MM_OBJECT(JigsawTools, engine::Behaviour)
 public:
  using VoidDelegate = engine::Delegate<void(bool)>;
  static constexpr int32_t kMovingDepth = 100;
  static constexpr float kSelectedScale = 1.1f;

  static inline engine::PerEngine<engine::Ref<JigsawTools>> instance;

  JigsawTools() = default;

  engine::Ref<engine::Transform> parent;
  std::vector<engine::Ref<engine::GameObject>> grids;  // tile by number
  engine::Ref<engine::Texture> mainTex;
  int32_t wight = 3, height = 3;
  float wightSize = 0, heightSize = 0;  // set when the component is created
  float detileTweenTime = 0.15f;
  float startTime = 3;
  bool mstarted = false;
  bool onceEnd = true;
  bool colliderEnble = true;
  int32_t lastClickJigsaw = -1;
  int32_t depth = 2;
  VoidDelegate JigsawEnd;
  std::string jigsawName = "jigsaw";
  engine::Ref<engine::GameObject> tailEffect, shortEffect;

  void Init();
  void SetWidgeDepth(engine::GameObject* obj, int32_t number);
  void SetCollider(bool state);
  bool CheckSucceed();
  // Swaps the tiles with the slide; ignored while one runs, without tiles or for a number that
  // names no tile.
  void MoveToOther(int32_t from, int32_t to);
  void set_SetMoveTime(float seconds);
  void ClickJigsaw(engine::GameObject* tile);

  // The tile's number: the text after its name's last underscore; -1 when that is no number.
  static int32_t TileNumber(const std::string& name);
  int32_t TileCount() const { return static_cast<int32_t>(grids.size()); }
  engine::GameObject* Tile(int32_t number) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FinishSlide(engine::Ref<engine::GameObject> from, engine::Ref<engine::GameObject> to);
};

// A jigsaw tile's drag: lifted enlarged above the others, dropped on another tile it swaps the
// two, dropped elsewhere it goes back into its slot; either way the jigsaw checks.
class DragItem : public toolkit::UIDragDropItem {
  MM_OBJECT(DragItem, toolkit::UIDragDropItem)
 public:
  DragItem() = default;

  std::string dragItemName;
  engine::Ref<engine::Transform> parentTrans;
  engine::Ref<toolkit::UIWidget> widget;
  int32_t depth = 0;

  void Start() override;
  void OnDragDropStart() override;
  void OnDragDropRelease(engine::GameObject* surface) override;
};
