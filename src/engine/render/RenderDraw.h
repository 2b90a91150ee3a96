#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class Object;
class Texture;

// How a shader paints a pixel: colour × main texture, colour alone, or a glyph (texture × colour,
// nothing where a UV-1 component exceeds 1).
// Window: a blit samples its source through the material's "_Offset" window inside an ellipse
// mask (a mini-map); drawn on a mesh it paints as Texture.
enum class PaintMode { Texture = 0, Colour = 1, Glyph = 2, Window = 3 };

// World-space triangles given by a draw source (the toolkit's panels). Shared between the render
// log and the targets waiting to paint it.
struct DrawGeometry {
  std::vector<Vector3> vertices;  // world space
  std::vector<Vector2> uv;        // empty: (0, 0)
  std::vector<Vector2> uv2;       // empty: (0, 0)
  std::vector<Color> colors;      // empty: white
  std::vector<int> indices;       // three per triangle
};

// One thing a camera render drew: a renderer's mesh (sub-mesh 0 through its world matrix) or a
// draw source's geometry, with what it painted with at the render.
struct RenderDraw {
  Ref<Object> renderer;  // null for a draw source's geometry
  Ref<Mesh> mesh;
  int subMesh = 0;
  Matrix4x4 localToWorld = Matrix4x4::identity();
  std::shared_ptr<const DrawGeometry> geometry;
  Ref<Material> material;
  Ref<Texture> texture;         // the main texture at the render
  Color color = Color::white();  // "_Color" at the render, white without
  PaintMode paint = PaintMode::Texture;
  int renderQueue = 2000;
  int sortingOrder = 0;
  float distance = 0;  // camera-space depth of the draw's centre
  // A clip rectangle, as two world-space corners, that the draw never paints outside.
  bool clips = false;
  Vector3 clipMin, clipMax;
};

// Adds the draws of a layer of its own (the toolkit's panels) to a camera's render.
using DrawSource = std::function<void(Camera& camera, std::vector<RenderDraw>& draws)>;

// One camera render's draws waiting for a target's next read.
struct PaintBatch {
  Matrix4x4 worldToClip;
  int x = 0, y = 0, w = 0, h = 0;  // the camera's pixel rect
  std::vector<RenderDraw> draws;
};

// Where a paint writes: a target's pixels (bottom row first, width × height); or, for a read that
// takes only some of them (a downsampling blit), the target's columns `cols` and rows `rows`, each
// increasing, kept `cols->size()` wide in `pixels`. `self` is the target's own buffer, which its
// draws never sample (null: `pixels` is that buffer).
struct PaintSurface {
  std::vector<Color32>& pixels;
  int width = 0, height = 0;
  const std::vector<int>* cols = nullptr;
  const std::vector<int>* rows = nullptr;
  const std::vector<Color32>* self = nullptr;
};

// What a target (the screen or a render texture) was asked to show since its pixels were last
// read: clears and camera renders, in order. Applied when the pixels are next read, so a frame
// nobody reads costs nothing.
class PendingPaint {
 public:
  // A clear hides every earlier clear and render inside its rect.
  void Clear(int x, int y, int w, int h, Color32 c);
  void Draw(PaintBatch batch);
  bool empty() const { return ops_.empty(); }
  std::size_t size() const { return ops_.size(); }
  // Writes everything pending into `pixels` (bottom row first, width × height) and forgets it.
  // A read that a draw makes of the same target while it paints sees the pixels as they stand.
  void Apply(std::vector<Color32>& pixels, int width, int height);
  // Paints everything pending into a surface that holds some of the target's pixels as they stand,
  // and keeps it pending for the target's own next read.
  void PaintInto(const PaintSurface& surface);
  // A write that covers the whole target hides everything pending, as a whole clear does.
  void Drop();
  // Draws painted since the last clear of the whole target.
  int drawsPainted() const { return drawsPainted_; }

 private:
  struct Op {
    int x = 0, y = 0, w = 0, h = 0;
    Color32 color;
    std::shared_ptr<PaintBatch> batch;  // null: a clear
  };
  // Paints the ops in order into `surface`, counting in `drawsPainted` the draws that painted
  // (a clear of the whole target sets it back to 0).
  void PaintOps(const PaintSurface& surface, int& drawsPainted) const;
  std::vector<Op> ops_;
  int drawsPainted_ = 0;
  bool applying_ = false;
};

// How many ops a target keeps waiting before it paints them unread (frames whose cameras never
// clear).
inline constexpr std::size_t kMaxPendingOps = 64;

// Paints what is pending for a target into its pixels.
inline void PaintPendingDraws(PendingPaint& pending, std::vector<Color32>& pixels, int width, int height) {
  if (!pending.empty()) pending.Apply(pixels, width, height);
}

// What a material paints with at the render: its queue, "_Color" (white without), the main texture
// and the shader's paint mode.
void SetDrawMaterial(RenderDraw& d, Material* m);

// Adds a draw source to the running engine's render step.
void AddDrawSource(DrawSource source);

// Paints one camera render's draws over `pixels` (bottom row first, width × height): render queue,
// then sorting order, then farther first, then record order, with no depth buffer. Returns the
// number of draws that painted.
int PaintDraws(const PaintBatch& batch, std::vector<Color32>& pixels, int width, int height);

}  // namespace engine
