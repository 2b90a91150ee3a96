/*
 * Holds the pixels of render targets, cube maps and the screen, and puts off painting until
 * somebody reads them. Clears and draws queue in a PendingPaint; a read paints the queue into the
 * buffer first, while a write that covers everything drops it. Temporaries come from a pool in
 * RenderState, matched by exact description, and must be given back to be reused. The screen
 * follows the same scheme, with its buffer and queue held in RenderState. SourcePixels gives
 * blit-like readers one way to reach either kind of texture.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A target needs at least one pixel.
bool TargetSizeAllowed(int w, int h) { return w > 0 && h > 0 && TextureSizeAllowed(w, h); }

// Both sides are widened before multiplying, so the product is not computed in int. It also serves
// as a row offset: width times y is the index of the first pixel of row y.
std::size_t PixelCount(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

}  // namespace

std::string RenderTextureFormatName(RenderTextureFormat f) {
  switch (f) {
    case RenderTextureFormat::ARGB32: return "ARGB32";
    case RenderTextureFormat::Depth: return "Depth";
    case RenderTextureFormat::ARGBHalf: return "ARGBHalf";
  }
  // Reached only for a number outside the enum: a value of 7 gives "format 7".
  return "format " + std::to_string(static_cast<int>(f));
}

RenderLog& CurrentRenderLog() {
  RenderLog& log = RenderState::Get().log;
  const long frame = static_cast<long>(Engine::Require().time.frameCount);
  // The reset happens on the first access in a new frame, so the previous frame's records stay
  // readable through a kept reference until then.
  if (log.frame != frame) log.Reset(frame);
  return log;
}

// ---- RenderTexture

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  // A refused size is stored as 0 x 0, which sizeAllowed later reports as false; every painting
  // method tests that instead of checking the limits again.
  if (!TargetSizeAllowed(width, height)) {
    LogError("RenderTexture: size " + SizeText(width, height) + " is outside the allowed range");
    width = height = 0;
  }
  width_ = width;
  height_ = height;
}

bool RenderTexture::Create() {
  if (!sizeAllowed()) {
    LogError("RenderTexture.Create: '" + name() + "' has no valid size");
    return false;
  }
  // A second call leaves the existing pixels alone; only a target that is new or was released gets
  // a transparent black buffer.
  if (!created_) {
    pixels_.assign(PixelCount(width_, height_), Color32(0, 0, 0, 0));
    created_ = true;
  }
  return true;
}

// The size and format survive, so the next read makes a fresh transparent buffer. Pending work
// goes too, or it would be painted into that new buffer.
void RenderTexture::Release() {
  created_ = false;
  pending_ = PendingPaint();
  pixels_.clear();
  pixels_.shrink_to_fit();
}

std::vector<Color32>& RenderTexture::pixels() {
  // The buffer must exist before painting, since the queue is drawn into it at the target's full
  // size.
  if (!created_ && sizeAllowed()) Create();
  PaintPendingDraws(pending_, pixels_, width_, height_);
  return pixels_;
}

std::vector<Color32>& RenderTexture::pixelsToOverwrite() {
  // Only the queue is dropped: an existing buffer still holds its old pixels, so the caller has to
  // write every one of them.
  pending_.Drop();
  if (!created_ && sizeAllowed()) Create();
  return pixels_;
}

void RenderTexture::ReadPicked(const std::vector<int>& cols, const std::vector<int>& rows, std::vector<Color32>& out) {
  out.clear();
  if (!created_ && sizeAllowed()) Create();
  if (!sizeAllowed()) return;
  const auto inside = [](const std::vector<int>& v, int size) {
    // Once the list is known to be sorted, checking its first and last entries covers all of it.
    // An empty list passes and gives an empty result.
    return std::is_sorted(v.begin(), v.end()) && (v.empty() || (v.front() >= 0 && v.back() < size));
  };
  if (!inside(cols, width_) || !inside(rows, height_)) {
    LogError("RenderTexture.ReadPicked: '" + name() + "' has no pixel at some of the picked places");
    return;
  }
  out.resize(cols.size() * rows.size());
  // Copies the pixels painted so far, row by row. In a target 4 wide, columns {0, 2} of row 1 come
  // from indices 4 and 6 and land in out[0] and out[1].
  Color32* into = out.data();
  for (int y : rows) {
    const Color32* row = pixels_.data() + PixelCount(width_, y);
    for (int x : cols) *into++ = row[x];
  }
  // The queue is laid over the copy, with pixels_ passed along as the full-size buffer, so the
  // result matches a whole read without painting the target.
  pending_.PaintInto({out, width_, height_, &cols, &rows, &pixels_});
}

void RenderTexture::Fill(int x, int y, int w, int h, Color32 c) {
  if (!sizeAllowed()) return;
  pending_.Clear(x, y, w, h, c);
}

void RenderTexture::AddDraws(PaintBatch batch) {
  if (!sizeAllowed()) return;
  // The batch is queued even when the target has no buffer yet; the first read creates it.
  pending_.Draw(std::move(batch));
  // Renders that no clear hides and nobody reads are painted before they pile up.
  if (pending_.size() > kMaxPendingOps) pixels();
}

RenderTexture* RenderTexture::active() { return RenderState::Get().activeTarget.get(); }

void RenderTexture::set_active(RenderTexture* rt) { RenderState::Get().activeTarget = rt; }

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  if (!TargetSizeAllowed(width, height)) {
    LogError("RenderTexture.GetTemporary: size " + SizeText(width, height) + " is outside the allowed range");
    return nullptr;
  }
  RenderState& rs = RenderState::Get();
  for (RenderState::Temporary& t : rs.temporaries) {
    // Entries that are in use, or whose texture was destroyed, cannot be handed out.
    if (t.out || !t.texture.get()) continue;
    if (t.width == width && t.height == height && t.depth == depth && t.format == format) {
      // A reused target is not cleared: it still carries the last user's pixels and pending work.
      t.out = true;
      ++rs.temporariesTaken;
      return t.texture.get();
    }
  }
  // Dead entries are removed before the new one is added, so the pool does not grow with destroyed
  // textures. The number in the name follows the pool's size: with two entries left, the next is
  // "TempBuffer 3".
  std::erase_if(rs.temporaries, [](const RenderState::Temporary& t) { return !t.texture.get(); });
  auto* rt = Object::New<RenderTexture>(width, height, depth, format);
  rt->set_name("TempBuffer " + std::to_string(rs.temporaries.size() + 1) + " " + SizeText(width, height));
  rs.temporaries.push_back({width, height, depth, format, Ref<RenderTexture>(rt), true});
  ++rs.temporariesTaken;
  return rt;
}

void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
  if (!rt) return;
  for (RenderState::Temporary& t : RenderState::Get().temporaries) {
    if (t.texture.get() != rt) continue;
    if (!t.out) {
      LogWarning("RenderTexture.ReleaseTemporary: '" + rt->name() + "' was already given back");
      return;
    }
    // The texture stays alive in the pool with its pixels, ready for the next request of the same
    // description.
    t.out = false;
    ++RenderState::Get().temporariesGivenBack;
    return;
  }
  LogError("RenderTexture.ReleaseTemporary: '" + rt->name() + "' is not a temporary");
}

int RenderTexture::temporariesOut() {
  int n = 0;
  // A temporary destroyed while out is not counted, so this can be less than the taken count minus
  // the given-back count.
  for (const RenderState::Temporary& t : RenderState::Get().temporaries) n += t.out && t.texture.get() ? 1 : 0;
  return n;
}

void RenderTexture::ReportTemporariesOut() {
  // Groups by width, height, depth and format, so two lost 256x256 targets of one kind give a
  // single line reading "2 temporaries".
  std::map<std::tuple<int, int, int, int>, int> out;
  for (const RenderState::Temporary& t : RenderState::Get().temporaries)
    if (t.out && t.texture.get()) ++out[{t.width, t.height, t.depth, static_cast<int>(t.format)}];
  for (const auto& [desc, count] : out) {
    const auto [w, h, depth, format] = desc;
    LogWarning("RenderTexture: " + std::to_string(count) + " temporar" + (count == 1 ? "y" : "ies") + " of " +
               SizeText(w, h) + " depth " + std::to_string(depth) + " " +
               RenderTextureFormatName(static_cast<RenderTextureFormat>(format)) + " never given back");
  }
}

// ---- Cubemap

Cubemap::Cubemap(int size, TextureFormat format, bool /*mipmap*/) : format_(format) {
  // All six faces count together against the pixel limit: size 1024 needs 6 x 1,048,576 =
  // 6,291,456 pixels. The first test also keeps zero and negative sizes away from the
  // multiplication.
  if (!TargetSizeAllowed(size, size) || PixelCount(size, size) * 6 > static_cast<std::size_t>(kMaxTexturePixels)) {
    LogError("Cubemap: size " + std::to_string(size) + " is outside the allowed range");
    size = 0;
  }
  width_ = height_ = size;
  for (auto& f : faces_) f.assign(PixelCount(size, size), Color32(205, 205, 205, 205));
}

Color Cubemap::GetPixel(CubemapFace face, int x, int y) const {
  const auto& f = faces_[static_cast<std::size_t>(face)];
  // Places outside the face read as transparent black, and SetPixel ignores them. The face itself
  // is used as an index unchecked, so it must be one of the six.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
  // Rows lie one after another: in a face 4 wide, x 1 and y 2 is index 4 * 2 + 1 = 9.
  return f[PixelCount(width_, y) + static_cast<std::size_t>(x)];
}

void Cubemap::SetPixel(CubemapFace face, int x, int y, const Color& c) {
  auto& f = faces_[static_cast<std::size_t>(face)];
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  f[PixelCount(width_, y) + static_cast<std::size_t>(x)] = Color32(c);
}

// SetPixel writes straight into the faces that GetPixel reads, so no step is needed here to make
// changes visible.
void Cubemap::Apply(bool, bool) {}

// ---- Sources

void ScreenBufferSize(int& width, int& height) {
  width = std::max(0, Screen::width());
  height = std::max(0, Screen::height());
  if (!TextureSizeAllowed(width, height)) width = height = 0;
}

namespace {

// The screen's buffer, sized to the screen.
std::vector<Color32>& SizedScreenPixels(int& width, int& height) {
  RenderState& rs = RenderState::Get();
  ScreenBufferSize(width, height);
  // A changed size restarts the buffer as opaque black and loses what was painted, but the pending
  // queue is kept and is painted at the new size.
  if (rs.screenWidth != width || rs.screenHeight != height) {
    rs.screenWidth = width;
    rs.screenHeight = height;
    rs.screenPixels.assign(PixelCount(width, height), Color32(0, 0, 0, 255));
  }
  return rs.screenPixels;
}

}  // namespace

std::vector<Color32>& ScreenPixels(int& width, int& height) {
  std::vector<Color32>& pixels = SizedScreenPixels(width, height);
  PaintPendingDraws(RenderState::Get().screenPending, pixels, width, height);
  return pixels;
}

std::vector<Color32>& ScreenPixelsToOverwrite(int& width, int& height) {
  std::vector<Color32>& pixels = SizedScreenPixels(width, height);
  // The returned buffer may still show an older frame, so the caller must fill it completely.
  RenderState::Get().screenPending.Drop();
  return pixels;
}

void ClearScreenRect(int x, int y, int w, int h, Color32 c) { RenderState::Get().screenPending.Clear(x, y, w, h, c); }

void AddScreenDraws(PaintBatch batch) {
  RenderState& rs = RenderState::Get();
  rs.screenPending.Draw(std::move(batch));
  // Renders that no clear hides and nobody reads are painted before they pile up.
  if (rs.screenPending.size() > kMaxPendingOps) {
    // Called only for its painting; the sizes it fills in are not used.
    int w = 0, h = 0;
    ScreenPixels(w, h);
  }
}

int ScreenDrawsPainted() { return RenderState::Get().screenPending.drawsPainted(); }

// A render texture is lent without a copy, after its pending work is painted. A Texture2D is
// copied into scratch, which must then outlive the use of pixels. On false, pixels is left as it
// was.
bool SourcePixels(Texture* t, const std::vector<Color32>*& pixels, std::vector<Color32>& scratch) {
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
    pixels = &rt->pixels();
    return true;
  }
  if (auto* t2 = dynamic_cast<Texture2D*>(t)) {
    scratch = t2->GetPixels32();
    pixels = &scratch;
    return true;
  }
  return false;
}

void ReflectRenderTexture() {
  ReflectEnum<RenderTextureFormat>("RenderTextureFormat", {{"ARGB32", RenderTextureFormat::ARGB32},
                                                           {"Depth", RenderTextureFormat::Depth},
                                                           {"ARGBHalf", RenderTextureFormat::ARGBHalf}});
  // The listed values repeat the trailing C++ defaults, which a function pointer does not carry:
  // depth 0 and ARGB32 for GetTemporary. A default changed in the header has to be changed here as
  // well.
  Reflect<RenderTexture>()
      .Static("New", [](int w, int h, int depth, RenderTextureFormat f) { return Object::New<RenderTexture>(w, h, depth, f); },
              {Variant(static_cast<int>(RenderTextureFormat::ARGB32))})
      .Prop("depth", &RenderTexture::depth)
      .Prop("format", &RenderTexture::format)
      .Method("Create", &RenderTexture::Create)
      .Method("Release", &RenderTexture::Release)
      .Method("IsCreated", &RenderTexture::IsCreated)
      .StaticProp("active", &RenderTexture::active, &RenderTexture::set_active)
      .Static("GetTemporary", &RenderTexture::GetTemporary,
              {Variant(0), Variant(static_cast<int>(RenderTextureFormat::ARGB32))})
      .Static("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
  Reflect<Cubemap>()
      .Static("New", [](int size, TextureFormat f, bool mipmap) { return Object::New<Cubemap>(size, f, mipmap); },
              {Variant(static_cast<int>(TextureFormat::RGBA32)), Variant(false)})
      .Prop("format", &Cubemap::format)
      .Method("Apply", &Cubemap::Apply, {Variant(true), Variant(false)});
}

}  // namespace engine
