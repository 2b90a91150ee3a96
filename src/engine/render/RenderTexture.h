#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math/Color32.h"
#include "engine/render/RenderDraw.h"
#include "engine/render/Texture.h"

namespace engine {

// The engine's numeric values.
enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2 };

std::string RenderTextureFormatName(RenderTextureFormat f);

// A render target: a sized record whose RGBA buffer (bottom row first) is made on first use and
// cleared to transparent black. A size beyond the engine's texture limits is refused with an error
// and leaves an empty target that never creates.
class RenderTexture : public Texture {
  MM_OBJECT(RenderTexture, Texture)
 public:
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool sizeAllowed() const { return width_ > 0 && height_ > 0; }

  // False (logged) for a refused size.
  bool Create();
  void Release();
  bool IsCreated() const { return created_; }

  // The pixel buffer with everything pending painted into it; creates the target when needed.
  // Empty for a refused size.
  std::vector<Color32>& pixels();
  // The pixel buffer for a write that covers every pixel: what is pending is dropped unpainted.
  std::vector<Color32>& pixelsToOverwrite();
  // True while clears or renders wait for the next read.
  bool hasPending() const { return !pending_.empty(); }
  // The pixels at columns `cols` and rows `rows` (each increasing, inside the target) as a read
  // would show them, into `out` (`cols.size()` wide): only those are painted, and what is pending
  // stays pending. A downsampling read of a render nobody reads whole.
  void ReadPicked(const std::vector<int>& cols, const std::vector<int>& rows, std::vector<Color32>& out);
  // Fills the rect (clipped to the target) with one colour when the pixels are next read.
  void Fill(int x, int y, int w, int h, Color32 c);
  // Camera renders into this target, painted when the pixels are next read.
  void AddDraws(PaintBatch batch);
  // Draws painted into the pixels since the last clear of the whole target.
  int drawsPainted() const { return pending_.drawsPainted(); }

  // The target that ReadPixels reads and GL.Clear clears; null for the screen.
  static RenderTexture* active();
  static void set_active(RenderTexture* rt);

  // From the run's pool: a free target of the same description, else a new one. Null (logged)
  // for a refused size.
  static RenderTexture* GetTemporary(int width, int height, int depth = 0,
                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  // Gives a temporary back to the pool; anything else is reported and ignored.
  static void ReleaseTemporary(RenderTexture* rt);
  // Temporaries handed out and not given back.
  static int temporariesOut();
  // Logs, for each description still out, how many were never given back. The end of a run.
  static void ReportTemporariesOut();

 private:
  int depth_ = 0;
  RenderTextureFormat format_ = RenderTextureFormat::ARGB32;
  bool created_ = false;
  std::vector<Color32> pixels_;
  PendingPaint pending_;
};

// Six square faces, each an RGBA buffer bottom row first, in the engine's face order
// (+x, -x, +y, -y, +z, -z).
enum class CubemapFace { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 };

class Cubemap : public Texture {
  MM_OBJECT(Cubemap, Texture)
 public:
  // A size beyond the engine's limits is refused with an error and leaves an empty cube map.
  Cubemap(int size, TextureFormat format = TextureFormat::RGBA32, bool mipmap = false);

  TextureFormat format() const { return format_; }
  Color GetPixel(CubemapFace face, int x, int y) const;
  void SetPixel(CubemapFace face, int x, int y, const Color& c);
  std::vector<Color32>& face(CubemapFace f) { return faces_[static_cast<std::size_t>(f)]; }
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

 private:
  TextureFormat format_ = TextureFormat::RGBA32;
  std::array<std::vector<Color32>, 6> faces_;
};

// The screen's colour buffer with the frame's clears and camera draws painted into it
// (`PaintPendingDraws`). Sized to the screen on access.
std::vector<Color32>& ScreenPixels(int& width, int& height);
// The screen's size as its buffer takes it: 0 × 0 beyond the texture limits.
void ScreenBufferSize(int& width, int& height);
// The same buffer for a write that covers the whole screen: what is pending is dropped unpainted.
std::vector<Color32>& ScreenPixelsToOverwrite(int& width, int& height);
// Clears a rect of the screen (clipped to it) to one colour; written when the pixels are next read.
void ClearScreenRect(int x, int y, int w, int h, Color32 c);
// A camera render onto the screen, painted when the pixels are next read.
void AddScreenDraws(PaintBatch batch);
// Draws painted into the screen's pixels since its last whole clear.
int ScreenDrawsPainted();

// The pixels of a render source (a Texture2D or a RenderTexture), bottom row first; false for
// anything else.
bool SourcePixels(Texture* t, const std::vector<Color32>*& pixels, std::vector<Color32>& scratch);

}  // namespace engine
