#pragma once

#include "engine/math/Color.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
struct Matrix4x4;
class Texture;

class Graphics {
 public:
  // Copies `source` into `target` (null: the screen) with nearest scaling. With a material the
  // blit is recorded (source, target, material, shader, pass and the material's values) and the
  // pixels are copied as well. Recorded in the frame's render log either way.
  static void Blit(Texture* source, RenderTexture* target, Material* material = nullptr, int pass = -1);
  // Draws `mesh` through `matrix` with the material pass the last Material.SetPass chose:
  // recorded (`DrawMeshRecord`). Without a pass set, or without a mesh, logs an error and
  // records nothing.
  static void DrawMeshNow(Mesh* mesh, const Matrix4x4& matrix);
};

class GL {
 public:
  // Clears the active render target, or the screen, to `color`; recorded.
  static void Clear(bool clearDepth, bool clearColor, const Color& color, float depth = 1.0f);
  // The matrix stack, recorded: PushMatrix saves the matrices, PopMatrix restores them (an
  // error on an empty stack), LoadOrtho sets the orthographic 0..1 view for the draws after it.
  static void PushMatrix();
  static void PopMatrix();
  static void LoadOrtho();
};

}  // namespace engine
