#pragma once

#include "engine/math/Color.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;

class Graphics {
 public:
  // Copies `source` into `target` (null: the screen) with nearest scaling. With a material the
  // blit is recorded (source, target, material, shader, pass and the material's values) and the
  // pixels are copied as well. Recorded in the frame's render log either way.
  static void Blit(Texture* source, RenderTexture* target, Material* material = nullptr, int pass = -1);
};

class GL {
 public:
  // Clears the active render target, or the screen, to `color`; recorded.
  static void Clear(bool clearDepth, bool clearColor, const Color& color, float depth = 1.0f);
};

}  // namespace engine
