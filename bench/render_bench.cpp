// Also the painter: a 1920 x 1080 frame of 2,000 textured, half-transparent quads painted by
// PaintDraws, against a plain scanline loop over the same triangles (already in pixels) with the
// same nearest sampling and blend on flat arrays. And the render step of 500 mesh renderers with
// its recording of draws, against the same step's visibility pass alone (mask, frustum,
// isVisible), written out here.
//
// The capture path of a screenshot: ReadPixels of a 1920 x 1080 screen into an RGB24 texture and
// EncodeToPNG, against a plain copy of the same screen buffer into packed RGB rows (top row first)
// and stb_image_write's PNG writer, in the same run. The ratio of the two times is the figure.
#include <benchmark/benchmark.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderDraw.h"
#include "engine/render/RenderLog.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererList.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr int kW = 1920, kH = 1080;

// Two camera rects over the screen, as a frame with a scene and a side view leaves it, plus a
// band of gradient so that the encoder has more than flat colour to compress.
void FillScreen() {
  Screen::SetResolution(kW, kH, true);
  int w = 0, h = 0;
  std::vector<Color32>& px = ScreenPixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 c = x < w / 2 ? Color32(51, 102, 153, 255) : Color32(0, 0, 0, 255);
      if (y > h / 3 && y < h / 2) c = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255);
      px[static_cast<std::size_t>(y) * w + x] = c;
    }
}

void Append(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_ReadPixelsAndEncodeToPNG(benchmark::State& state) {
  Engine engine;
  FillScreen();
  auto* shot = Object::New<Texture2D>(kW, kH, TextureFormat::RGB24, false);
  std::size_t bytes = 0;
  for (auto _ : state) {
    shot->ReadPixels(Rect(0, 0, kW, kH), 0, 0);
    std::vector<uint8_t> png = shot->EncodeToPNG();
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadPixelsAndEncodeToPNG)->Unit(benchmark::kMillisecond);

// The baseline: the same buffer copied into packed RGB rows and written by stb_image_write.
void BM_CopyAndStbWritePng(benchmark::State& state) {
  Engine engine;
  FillScreen();
  int w = 0, h = 0;
  const std::vector<Color32>& px = ScreenPixels(w, h);
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const Color32* from = px.data() + static_cast<std::size_t>(h - 1 - y) * w;
      uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x, to += 3) {
        to[0] = from[x].r;
        to[1] = from[x].g;
        to[2] = from[x].b;
      }
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(&Append, &png, w, h, 3, rgb.data(), w * 3);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyAndStbWritePng)->Unit(benchmark::kMillisecond);

// ---- Painting

constexpr int kQuads = 2000, kTex = 32;

struct QuadScene {
  Engine engine;
  Texture2D* texture = nullptr;
  PaintBatch batch;
  // The same triangles in pixels with their UVs: x, y, u, v per vertex, three per triangle.
  std::vector<float> tris;
  float alpha = 0.8f;

  QuadScene() {
    texture = Object::New<Texture2D>(kTex, kTex, TextureFormat::RGBA32, false);
    std::vector<Color32> px(kTex * kTex);
    for (int i = 0; i < kTex * kTex; ++i)
      px[static_cast<std::size_t>(i)] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3), 200, 255);
    texture->SetPixels32(px);
    // World units are pixels: an orthographic view of the screen.
    batch.worldToClip = Matrix4x4::Ortho(0, kW, 0, kH, -1, 1);
    batch.w = kW;
    batch.h = kH;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, kW - 60), y(0, kH - 60), size(20, 60);
    auto g = std::make_shared<DrawGeometry>();
    for (int q = 0; q < kQuads; ++q) {
      const float x0 = x(rng), y0 = y(rng), s = size(rng);
      const float vx[4] = {x0, x0, x0 + s, x0 + s}, vy[4] = {y0, y0 + s, y0 + s, y0};
      const float vu[4] = {0, 0, 1, 1}, vv[4] = {0, 1, 1, 0};
      const int b = static_cast<int>(g->vertices.size());
      for (int i = 0; i < 4; ++i) {
        g->vertices.emplace_back(vx[i], vy[i], 0);
        g->uv.emplace_back(vu[i], vv[i]);
        g->colors.emplace_back(1, 1, 1, alpha);
      }
      g->indices.insert(g->indices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
      for (int i : {0, 1, 2, 2, 3, 0}) tris.insert(tris.end(), {vx[i], vy[i], vu[i], vv[i]});
    }
    RenderDraw d;
    d.geometry = g;
    d.texture = texture;
    batch.draws.push_back(d);
  }
};

void BM_PaintDraws2000Quads(benchmark::State& state) {
  QuadScene scene;
  std::vector<Color32> pixels(static_cast<std::size_t>(kW) * kH, Color32(0, 0, 0, 255));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PaintDraws(scene.batch, pixels, kW, kH));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintDraws2000Quads)->Unit(benchmark::kMillisecond);

// A plain rasteriser: for each triangle its pixel box, three edge functions per pixel centre,
// affine UVs, nearest sampling with wrap, the same blend and rounding.
void BM_PlainScanline2000Quads(benchmark::State& state) {
  QuadScene scene;
  const std::vector<Color32>& tex = scene.texture->pixels32();
  std::vector<Color32> pixels(static_cast<std::size_t>(kW) * kH, Color32(0, 0, 0, 255));
  const float* t = scene.tris.data();
  const std::size_t n = scene.tris.size() / 12;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      const float* a = t + i * 12;
      const float *b = a + 4, *c = a + 8;
      float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      if (area == 0) continue;
      const float inv = 1 / area;
      const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a[0], b[0], c[0]}) - 0.5f)));
      const int x1 = std::min(kW, static_cast<int>(std::floor(std::max({a[0], b[0], c[0]}) - 0.5f)) + 1);
      const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a[1], b[1], c[1]}) - 0.5f)));
      const int y1 = std::min(kH, static_cast<int>(std::floor(std::max({a[1], b[1], c[1]}) - 0.5f)) + 1);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          const float w0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) * inv;
          const float w1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) * inv;
          const float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float u = w0 * a[2] + w1 * b[2] + w2 * c[2], v = w0 * a[3] + w1 * b[3] + w2 * c[3];
          const int tx = std::clamp(static_cast<int>(std::floor(u * kTex)), -1 << 20, 1 << 20) & (kTex - 1);
          const int ty = std::clamp(static_cast<int>(std::floor(v * kTex)), -1 << 20, 1 << 20) & (kTex - 1);
          const Color32 s = tex[static_cast<std::size_t>(ty * kTex + tx)];
          Color32& d = pixels[static_cast<std::size_t>(y) * kW + x];
          const float al = scene.alpha * (s.a / 255.0f);
          auto mix = [al](uint8_t src, uint8_t dst) {
            return static_cast<uint8_t>(std::min(255.0f, src * al + dst * (1 - al) + 0.5f));
          };
          d = Color32(mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), mix(255, d.a));
        }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainScanline2000Quads)->Unit(benchmark::kMillisecond);

// ---- The render step

constexpr int kRenderers = 500;

struct RendererScene {
  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;

  RendererScene() {
    RegisterCameraTypes();
    Screen::SetResolution(kW, kH, true);
    camera = GameObject::Create("Camera")->AddComponent<Camera>();
    auto* mesh = Object::New<Mesh>("Quad");
    mesh->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->set_triangles({0, 1, 2, 2, 3, 0});
    auto* material = Object::New<Material>(Shader::Find("Mobile/Diffuse"));
    for (int i = 0; i < kRenderers; ++i) {
      GameObject* go = GameObject::Create("R");
      go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
      go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
      // Half in front of the camera, half behind it.
      go->transform()->set_position(Vector3(static_cast<float>(i % 20 - 10), static_cast<float>(i / 20 % 10 - 5),
                                            i % 2 ? 20.0f : -20.0f));
    }
    player.Step(1.0 / 30);
  }
};

void BM_RenderFrameWithRecording(benchmark::State& state) {
  RendererScene scene;
  for (auto _ : state) {
    CurrentRenderLog().cameras.clear();
    Camera::RenderFrame();
  }
}
BENCHMARK(BM_RenderFrameWithRecording)->Unit(benchmark::kMicrosecond);

// The six clip planes of a world-to-clip matrix, taken once per frame.
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4x4& m) {
    const Vector4 w(m.m30, m.m31, m.m32, m.m33);
    const Vector4 rows[3] = {{m.m00, m.m01, m.m02, m.m03}, {m.m10, m.m11, m.m12, m.m13}, {m.m20, m.m21, m.m22, m.m23}};
    for (int i = 0; i < 3; ++i) {
      planes[2 * i] = w + rows[i];
      planes[2 * i + 1] = w - rows[i];
    }
  }
  // False when the box's corner farthest along one plane's normal is outside it.
  bool Holds(const Bounds& b) const {
    const Vector3 mn = b.min(), mx = b.max();
    for (const Vector4& p : planes)
      if (p.x * (p.x > 0 ? mx.x : mn.x) + p.y * (p.y > 0 ? mx.y : mn.y) + p.z * (p.z > 0 ? mx.z : mn.z) + p.w < 0)
        return false;
    return true;
  }
};

// The step without recording: the reset and one camera's visibility pass over the renderer list.
void BM_RenderFrameVisibilityOnly(benchmark::State& state) {
  RendererScene scene;
  for (auto _ : state) {
    CurrentRenderLog().cameras.clear();
    const RendererList* list = RendererList::Find();
    for (Renderer* r : list->renderers()) r->SetVisible(false);
    const Frustum frustum(scene.camera->projectionMatrix() * scene.camera->worldToCameraMatrix());
    int visible = 0;
    for (Renderer* r : list->renderers()) {
      GameObject* go = r->gameObject();
      if (r->destroyMarked() || !r->enabled() || !go || !go->activeInHierarchy()) continue;
      if ((scene.camera->cullingMask & (1 << (go->layer() & 31))) == 0) continue;
      if (!frustum.Holds(r->bounds())) continue;
      r->SetVisible(true);
      ++visible;
    }
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(BM_RenderFrameVisibilityOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
