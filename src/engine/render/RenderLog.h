#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderDraw.h"

namespace engine {

class Material;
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
  std::vector<RenderDraw> draws;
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
  // Renderers drawn, summed over the camera renders.
  int drawCount = 0;

  void Reset(long newFrame) {
    frame = newFrame;
    cameras.clear();
    blits.clear();
    clears.clear();
    drawCount = 0;
  }
};

// The running engine's log for the current frame.
RenderLog& CurrentRenderLog();

}  // namespace engine
