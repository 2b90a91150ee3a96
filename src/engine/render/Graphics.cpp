#include "engine/render/Graphics.h"

#include <algorithm>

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

  std::vector<Color32> scratch;
  const std::vector<Color32>* src = nullptr;
  if (!source || !SourcePixels(source, src, scratch)) {
    LogError("Graphics.Blit: the source is not a texture with pixels");
    return;
  }
  const int sw = source->width(), sh = source->height();
  int tw = 0, th = 0;
  std::vector<Color32>* dst = nullptr;
  if (target) {
    dst = &target->pixels();
    tw = target->width();
    th = target->height();
  } else {
    dst = &ScreenPixels(tw, th);
  }
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || src->size() < static_cast<std::size_t>(sw) * sh) return;
  if (material && material->shader() && material->shader()->paintMode() == PaintMode::Window) {
    BlitWindow(*src, sw, sh, *dst, tw, th, material->GetVector("_Offset"));
    return;
  }
  for (int y = 0; y < th; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / th);
    for (int x = 0; x < tw; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / tw);
      (*dst)[static_cast<std::size_t>(y) * tw + x] = (*src)[static_cast<std::size_t>(sy) * sw + sx];
    }
  }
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
