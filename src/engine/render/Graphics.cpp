#include "engine/render/Graphics.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// The source's window (xy its size, zw its lower-left corner, in texture coordinates) stretched
// over the target inside the ellipse the target's rectangle holds; the rest, and whatever of the
// window lies off the source, is transparent.
void BlitWindow(const std::vector<Color32>& src, int sw, int sh, std::vector<Color32>& dst, int tw, int th,
                const Vector4& window) {
  for (int y = 0; y < th; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(th);
    for (int x = 0; x < tw; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(tw);
      Color32& out = dst[static_cast<std::size_t>(y) * tw + x];
      out = Color32(0, 0, 0, 0);
      const float du = 2 * u - 1, dv = 2 * v - 1;
      if (du * du + dv * dv > 1) continue;
      const float su = window.z + u * window.x, sv = window.w + v * window.y;
      if (!(su >= 0 && su < 1 && sv >= 0 && sv < 1)) continue;
      const int sx = std::min(sw - 1, static_cast<int>(su * static_cast<float>(sw)));
      const int sy = std::min(sh - 1, static_cast<int>(sv * static_cast<float>(sh)));
      out = src[static_cast<std::size_t>(sy) * sw + sx];
    }
  }
}

// The source pixel each target column (or row) shows in a nearest-pixel blit of `from` pixels
// onto `to`.
void NearestPicks(int from, int to, std::vector<int>& picks) {
  picks.resize(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) picks[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<int64_t>(i) * from / to);
}

// A nearest-pixel copy of `src` (sw × sh) over all of `dst` (tw × th, picks as NearestPicks gives).
void BlitNearest(const Color32* src, int sw, Color32* dst, int tw, const std::vector<int>& cols,
                 const std::vector<int>& rows) {
  for (std::size_t y = 0; y < rows.size(); ++y) {
    Color32* out = dst + y * static_cast<std::size_t>(tw);
    // A row that shows the same source row as the one below it is a copy of that one.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::memcpy(out, out - tw, static_cast<std::size_t>(tw) * sizeof(Color32));
      continue;
    }
    const Color32* in = src + static_cast<std::size_t>(rows[y]) * static_cast<std::size_t>(sw);
    if (tw == sw) {
      if (in != out) std::memmove(out, in, static_cast<std::size_t>(tw) * sizeof(Color32));
      continue;
    }
    for (int x = 0; x < tw; ++x) out[x] = in[cols[static_cast<std::size_t>(x)]];
  }
}

}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* target, Material* material, int pass) {
  BlitRecord rec;
  rec.source = source;
  rec.target = target;
  rec.pass = pass;
  if (material) {
    rec.material = material;
    rec.shader = material->shader();
    rec.properties.floats = material->floats();
    rec.properties.colors = material->colors();
    rec.properties.vectors = material->vectors();
    for (const auto& [name, t] : material->textures()) rec.properties.textures[name] = t.texture;
  }
  CurrentRenderLog().blits.push_back(std::move(rec));

  auto* sourceTarget = dynamic_cast<RenderTexture*>(source);
  if (!source || (!sourceTarget && !dynamic_cast<Texture2D*>(source))) {
    LogError("Graphics.Blit: the source is not a texture with pixels");
    return;
  }
  const bool window = material && material->shader() && material->shader()->paintMode() == PaintMode::Window;
  const int sw = source->width(), sh = source->height();
  int tw = 0, th = 0;
  if (target) {
    tw = target->width();
    th = target->height();
  } else {
    ScreenBufferSize(tw, th);
  }
  // Every blit writes each pixel of its target, so what the target still had pending is dropped
  // unpainted, after the source is read.
  auto overwrite = [&]() -> std::vector<Color32>& {
    return target ? target->pixelsToOverwrite() : ScreenPixelsToOverwrite(tw, th);
  };
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  thread_local std::vector<int> cols, rows;
  NearestPicks(sw, tw, cols);
  NearestPicks(sh, th, rows);
  // A smaller copy of a render still waiting to be painted paints only the pixels it takes.
  if (!window && sourceTarget && sourceTarget->hasPending() && tw <= sw && th <= sh && (tw < sw || th < sh)) {
    thread_local std::vector<Color32> picked;
    sourceTarget->ReadPicked(cols, rows, picked);
    if (picked.size() != cols.size() * rows.size()) return;
    std::vector<Color32>& dst = overwrite();
    if (dst.size() == picked.size()) std::copy(picked.begin(), picked.end(), dst.begin());
    return;
  }
  std::vector<Color32> scratch;
  const std::vector<Color32>* src = nullptr;
  if (!SourcePixels(source, src, scratch) || src->size() < static_cast<std::size_t>(sw) * sh) return;
  // A target blitted onto itself keeps the paint it was just read with.
  std::vector<Color32>& dst = source == target ? target->pixels() : overwrite();
  if (dst.size() < static_cast<std::size_t>(tw) * th) return;
  if (window) {
    BlitWindow(*src, sw, sh, dst, tw, th, material->GetVector("_Offset"));
    return;
  }
  BlitNearest(src->data(), sw, dst.data(), tw, cols, rows);
}

void Graphics::DrawMeshNow(Mesh* mesh, const Matrix4x4& matrix) {
  RenderState& rs = RenderState::Get();
  Material* material = rs.passMaterial.get();
  if (!material || material->destroyMarked()) {
    LogError("Graphics.DrawMeshNow: no material pass is set; call Material.SetPass first");
    return;
  }
  if (!mesh || mesh->destroyMarked()) {
    LogError("Graphics.DrawMeshNow: no mesh to draw");
    return;
  }
  CurrentRenderLog().meshesDrawn.push_back({mesh, matrix, material, material->shader(), rs.pass, rs.glOrtho});
}

void GL::PushMatrix() {
  RenderState& rs = RenderState::Get();
  rs.glMatrixStack.push_back(rs.glOrtho);
  CurrentRenderLog().gl.push_back({GLRecord::Op::PushMatrix});
}

void GL::PopMatrix() {
  RenderState& rs = RenderState::Get();
  if (rs.glMatrixStack.empty()) {
    LogError("GL.PopMatrix: the matrix stack is empty");
    return;
  }
  rs.glOrtho = rs.glMatrixStack.back();
  rs.glMatrixStack.pop_back();
  CurrentRenderLog().gl.push_back({GLRecord::Op::PopMatrix});
}

void GL::LoadOrtho() {
  RenderState::Get().glOrtho = true;
  CurrentRenderLog().gl.push_back({GLRecord::Op::LoadOrtho});
}

void GL::Clear(bool clearDepth, bool clearColor, const Color& color, float /*depth*/) {
  RenderTexture* target = RenderTexture::active();
  CurrentRenderLog().clears.push_back({Ref<Texture>(target), clearDepth, clearColor, color});
  if (!clearColor) return;
  const Color32 c(color);
  if (target) {
    target->Fill(0, 0, target->width(), target->height(), c);
  } else {
    ClearScreenRect(0, 0, Screen::width(), Screen::height(), c);
  }
}

void ReflectGraphics() {
  Reflect<Graphics>(DeclareStaticClass("Graphics"))
      .Static("Blit", &Graphics::Blit, {Variant(), Variant(-1)})
      // Scripts give the matrix as a position and a rotation.
      .Static("DrawMeshNow", [](Mesh* mesh, Vector3 position, Quaternion rotation) {
        Graphics::DrawMeshNow(mesh, Matrix4x4::TRS(position, rotation, Vector3(1, 1, 1)));
      });
  Reflect<GL>(DeclareStaticClass("GL"))
      .Static("Clear", &GL::Clear, {Variant(1.0f)})
      .Static("PushMatrix", &GL::PushMatrix)
      .Static("PopMatrix", &GL::PopMatrix)
      .Static("LoadOrtho", &GL::LoadOrtho);
}

}  // namespace engine
