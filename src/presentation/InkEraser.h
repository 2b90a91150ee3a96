#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {
class Material;
class RenderTexture;
class Texture2D;
}  // namespace engine

// The ink a skill splashes over the main player's screen: six blots land one after another in a
// shuffled order, the finger wipes them off the ink layer, and when the skill ends what is left
// fades within a second. The camera does not turn with drags while it runs.
class InkEraser {
 public:
  static inline engine::PerEngine<InkEraser*> Instance;
  static constexpr int TextureCount = 6;
  static constexpr float PerTextureTime = 0.07f;
  static constexpr float EndTime = 1.0f;
  static constexpr float EraserRadius = 0.03f;
  static constexpr float EraserAlphaRadius = 0.7f;
  static constexpr float DefaultScreenAsp = 1.77778f;
  enum : int32_t { Idle = 0, Loading = 1, Splashing = 2, Erasing = 3, Fading = 4 };

  InkEraser();
  ~InkEraser();

  // Starts again from loading: a new ink layer, a new order and new loads.
  void Begin();
  // Erasing: the one-second fade; any other state: the clean-up at once.
  void End();
  bool IsActive() const { return State != Idle; }
  void Draw(engine::RenderTexture* source);

  int32_t State = Idle;
  float StateBeginTime = 0;
  std::array<engine::Ref<engine::Texture2D>, TextureCount> InkTexs;
  std::array<engine::Vector4, TextureCount> InkTexPosition{};
  std::array<std::string, TextureCount> InkTexPaths;
  int32_t AddTexIndex = 0;
  float PerTexStartTime = 0;
  engine::Vector2 lastPressPosition{0, 0};
  engine::Ref<engine::RenderTexture> RT;
  engine::Ref<engine::Material> matInkAdd, matInkEraser;
  static constexpr std::array<engine::Vector2, TextureCount> TexPos = {
      engine::Vector2(0.375f, -0.15f), engine::Vector2(-0.35f, -0.25f), engine::Vector2(0, 0.3f),
      engine::Vector2(-0.3f, 0.15f),   engine::Vector2(0.35f, 0.3f),    engine::Vector2(0.1f, -0.3f)};
  static constexpr std::array<float, TextureCount> TexScale = {0.7f, 0.5f, 1.6f, 1.3f, 0.5f, 1.0f};

 private:
  void CleanUp();
  void DrawSplash(engine::RenderTexture* source, float now);
  void DrawErase(engine::RenderTexture* source);
  // Each Begin's loads carry its ticket; one of an earlier run gives its texture back.
  int32_t loadTicket_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
