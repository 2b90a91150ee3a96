#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace toolkit {

// One sprite of an atlas, in pixels of the atlas texture (y from its top edge).
struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  bool hasBorder() const { return (borderLeft | borderRight | borderTop | borderBottom) != 0; }
  bool hasPadding() const { return (paddingLeft | paddingRight | paddingTop | paddingBottom) != 0; }
};

// A texture of many sprites, on a template object.
class UIAtlas : public engine::Behaviour {
  MM_OBJECT(UIAtlas, engine::Behaviour)
 public:
  UIAtlas() = default;

  engine::Ref<engine::Material> spriteMaterial;
  float pixelSize = 1;
  std::vector<UISpriteData> spriteList;

  engine::Texture* texture() const;
  // The sprite list as templates write it: one "<name> <x> <y> <width> <height>" a sprite, in
  // atlas pixels. A list with a record of another form is refused whole, with an error.
  std::vector<std::string> SpriteRecords() const;
  void SetSpriteRecords(const std::vector<std::string>& records);
  // Null when the atlas has no sprite of that name.
  const UISpriteData* GetSprite(std::string_view name) const;
  std::vector<std::string> GetListOfSprites() const;
  // Sprites whose name contains `match`.
  std::vector<std::string> GetListOfSprites(std::string_view match) const;
  // Sprites using the atlas refill.
  void MarkAsChanged();
  int changeCount() const { return changeCount_; }

 private:
  int changeCount_ = 0;
};

}  // namespace toolkit
