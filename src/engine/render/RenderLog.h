#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderDraw.h"

namespace engine {

class Material;
class Mesh;
class Object;
class Shader;
class Texture;

// One camera render: the camera's state, how many renderers of its culling mask it saw and what
// it drew (mesh and skinned renderers, then the draw sources' draws, in record order).
struct CameraRenderRecord {
  enum class Kind { Frame, Render, CubemapFace };
  Kind kind = Kind::Frame;
  Ref<Object> camera;
  std::string cameraName;
  Ref<Texture> target;  // null: the screen
  Rect pixelRect;
  int clearFlags = 0;
  Color clearColor;
  bool cleared = false;
  float depth = 0;
  int cullingMask = -1;
  int visibleCount = 0;
  int face = -1;  // the cube face of a RenderToCubemap
  // The replacement shader the render drew with (RenderWithShader, SetReplacementShader) and its
  // replacement tag; null and "" without one.
  Ref<Shader> replacementShader;
  std::string replacementTag;
  std::vector<RenderDraw> draws;
};

// One behaviour's turn in a camera's post-processing chain: the image it was given, the one it
// wrote (null: the screen) and the blits it made, [firstBlit, firstBlit + blitCount) of the log's
// blits. `failed`: it threw, so its destination went back to the pool unused.
struct PostHookRecord {
  Ref<Object> camera;
  Ref<Object> behaviour;
  std::string behaviourClass;
  Ref<Texture> source;
  Ref<Texture> destination;
  bool toScreen = false;
  std::size_t firstBlit = 0, blitCount = 0;
  bool failed = false;
};

// A projector in the frame's render step: how many renderers it projects onto (enabled, active,
// not on an ignored layer, bounds inside its box or frustum).
struct ProjectorRecord {
  Ref<Object> projector;
  std::string name;
  Ref<Material> material;
  int projectedCount = 0;
};

// Graphics.DrawMeshNow after Material.SetPass: the mesh, its matrix and the pass it drew with.
struct DrawMeshRecord {
  Ref<Mesh> mesh;
  Matrix4x4 matrix = Matrix4x4::identity();
  Ref<Material> material;
  Ref<Shader> shader;
  int pass = 0;
  bool ortho = false;  // under GL.LoadOrtho
};

// GL matrix calls, in call order.
struct GLRecord {
  enum class Op { PushMatrix, PopMatrix, LoadOrtho };
  Op op = Op::PushMatrix;
};

struct MaterialSnapshot {
  std::map<std::string, float> floats;
  std::map<std::string, Color> colors;
  std::map<std::string, Vector4> vectors;
  std::map<std::string, Ref<Texture>> textures;
};

struct BlitRecord {
  Ref<Texture> source;
  Ref<Texture> target;  // null: the screen
  Ref<Material> material;
  Ref<Shader> shader;
  int pass = -1;
  MaterialSnapshot properties;
};

struct ClearRecord {
  Ref<Texture> target;  // null: the screen
  bool clearDepth = false, clearColor = false;
  Color color;
};

// What the render module did in one frame. Reset when the first record of a new frame comes in.
struct RenderLog {
  long frame = -1;
  std::vector<CameraRenderRecord> cameras;
  std::vector<BlitRecord> blits;
  std::vector<ClearRecord> clears;
  std::vector<PostHookRecord> postHooks;
  std::vector<ProjectorRecord> projectors;
  std::vector<DrawMeshRecord> meshesDrawn;
  std::vector<GLRecord> gl;
  // Renderers drawn, summed over the camera renders.
  int drawCount = 0;

  void Reset(long newFrame) {
    frame = newFrame;
    cameras.clear();
    blits.clear();
    clears.clear();
    postHooks.clear();
    projectors.clear();
    meshesDrawn.clear();
    gl.clear();
    drawCount = 0;
  }
};

// The running engine's log for the current frame.
RenderLog& CurrentRenderLog();

}  // namespace engine
