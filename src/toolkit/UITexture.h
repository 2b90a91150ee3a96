#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "toolkit/UIBasicSprite.h"

namespace toolkit {

// A widget that shows a whole texture (or the part `uvRect` names, origin lower left).
class UITexture : public UIBasicSprite {
  MM_OBJECT(UITexture, UIBasicSprite)
 public:
  UITexture() = default;

  engine::Texture* mainTexture() const override;
  void set_mainTexture(engine::Texture* t);
  engine::Shader* shader() const override;
  void set_shader(engine::Shader* s);
  engine::Rect uvRect() const { return uvRect_; }
  void set_uvRect(const engine::Rect& r);
  engine::Vector4 border{0, 0, 0, 0};

  void MakePixelPerfect() override;
  void SetGrey(bool grey);
  // Sets the texture after `delay` seconds of game time.
  void SetMainTextrueDelay(engine::Texture* t, float delay);

  void OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
              std::vector<engine::Color>& cols) override;
  void Update() override;

 private:
  engine::Ref<engine::Texture> texture_;
  engine::Ref<engine::Shader> shader_;
  engine::Rect uvRect_{0, 0, 1, 1};
  engine::Ref<engine::Texture> pendingTexture_;
  double pendingAt_ = -1;
};

}  // namespace toolkit
