#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UIBasicSprite.h"

namespace toolkit {

// A sprite of an atlas.
class UISprite : public UIBasicSprite {
  MM_OBJECT(UISprite, UIBasicSprite)
 public:
  UISprite() = default;

  engine::Ref<UIAtlas> atlas;
  void set_atlas(UIAtlas* a);
  const std::string& spriteName() const { return spriteName_; }
  void set_spriteName(const std::string& name);
  bool isValid() const { return GetAtlasSprite() != nullptr; }
  const UISpriteData* GetAtlasSprite() const;

  engine::Material* material() const override;
  engine::Texture* mainTexture() const override;
  // Sprite size × the atlas's pixel size.
  void MakePixelPerfect() override;
  // Tint (0, 0, 0, a) when grey, (1, 1, 1, a) otherwise.
  void SetGrey(bool grey);

  void OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
              std::vector<engine::Color>& cols) override;

 private:
  std::string spriteName_;
};

}  // namespace toolkit
