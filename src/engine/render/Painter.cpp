// The painter: the draws a camera recorded, rasterised into a target's pixels when they are read.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/log/Log.h"
#include "engine/math/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDraw.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::size_t PixelIndex(int width, int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// A pixel rect [x0, x1) × [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  PixelBox Intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// The texture a draw samples: its pixels, size and wrap mode; no pixels paints white.
struct Sampler {
  const Color32* pixels = nullptr;
  int width = 0, height = 0;
  bool clamp = false;

  static int Wrap(int v, int size, bool clamp) {
    if (clamp) return std::clamp(v, 0, size - 1);
    v %= size;
    return v < 0 ? v + size : v;
  }
  Color Sample(float u, float v) const {
    if (!pixels) return Color::white();
    const float fu = std::floor(u * static_cast<float>(width)), fv = std::floor(v * static_cast<float>(height));
    // Far outside the texture the coordinate is kept in range before it becomes an int.
    const int x = Wrap(static_cast<int>(std::clamp(fu, -1e8f, 1e8f)), width, clamp);
    const int y = Wrap(static_cast<int>(std::clamp(fv, -1e8f, 1e8f)), height, clamp);
    const Color32 c = pixels[PixelIndex(width, x, y)];
    constexpr float k = 1.0f / 255.0f;
    return Color(c.r * k, c.g * k, c.b * k, c.a * k);
  }
};

bool Alive(const Object* o) { return o && !o->destroyMarked(); }

// A destroyed texture, or one with no pixels, samples as white. A render texture being painted
// into (`target`: its own buffer) is not sampled by its own draws.
Sampler SamplerFor(Texture* t, const std::vector<Color32>* target) {
  Sampler s;
  if (!Alive(t)) return s;
  const std::vector<Color32>* px = nullptr;
  if (auto* t2 = dynamic_cast<Texture2D*>(t)) {
    px = &t2->pixels32();
  } else if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
    px = &rt->pixels();
    if (px == target) return s;
  }
  if (!px || t->width() <= 0 || t->height() <= 0 ||
      px->size() < static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()))
    return s;
  s.pixels = px->data();
  s.width = t->width();
  s.height = t->height();
  s.clamp = t->wrapMode == TextureWrapMode::Clamp;
  return s;
}

// A vertex in clip space with what it carries.
struct ClipVertex {
  Vector4 pos;
  Vector2 uv, uv2;
  Color color;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {{mix(a.pos.x, b.pos.x), mix(a.pos.y, b.pos.y), mix(a.pos.z, b.pos.z), mix(a.pos.w, b.pos.w)},
          {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)},
          {mix(a.uv2.x, b.uv2.x), mix(a.uv2.y, b.uv2.y)},
          {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
           mix(a.color.a, b.color.a)}};
}

bool Finite(const Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A vertex on the target: pixel position, 1/w and the attributes divided by w.
struct ScreenVertex {
  float x, y, iw;
  float u, v, u2, v2, r, g, b, a;
};

// The indices [first, last) of a surface's columns (or rows) that lie in [lo, hi); all of them
// without a selection.
struct IndexSpan {
  int first = 0, last = 0;
};
IndexSpan SpanOf(const std::vector<int>* picked, int lo, int hi) {
  if (!picked) return {lo, hi};
  const auto from = std::lower_bound(picked->begin(), picked->end(), lo);
  const auto to = std::lower_bound(from, picked->end(), hi);
  return {static_cast<int>(from - picked->begin()), static_cast<int>(to - picked->begin())};
}

class TrianglePainter {
 public:
  TrianglePainter(const PaintSurface& surface, const PixelBox& box, const Sampler& sampler, const Color& tint,
                  PaintMode mode)
      : pixels_(surface.pixels),
        stride_(surface.cols ? static_cast<int>(surface.cols->size()) : surface.width),
        cols_(surface.cols),
        rows_(surface.rows),
        box_(box),
        sampler_(sampler),
        tint_(tint),
        mode_(mode) {}

  // Clips the triangle to the near plane, then paints it.
  void Paint(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const PaintBatch& batch) {
    if (!Finite(a.pos) || !Finite(b.pos) || !Finite(c.pos)) return;
    ClipVertex in[3] = {a, b, c}, out[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const ClipVertex& p = in[i];
      const ClipVertex& q = in[(i + 1) % 3];
      const float dp = p.pos.z + p.pos.w, dq = q.pos.z + q.pos.w;
      if (dp >= 0) out[n++] = p;
      if ((dp >= 0) != (dq >= 0)) out[n++] = Lerp(p, q, dp / (dp - dq));
    }
    if (n < 3) return;
    ScreenVertex s[4];
    for (int i = 0; i < n; ++i) {
      const Vector4& p = out[i].pos;
      if (p.w <= 1e-7f) return;
      const float iw = 1.0f / p.w;
      s[i] = {static_cast<float>(batch.x) + (p.x * iw + 1) * 0.5f * static_cast<float>(batch.w),
              static_cast<float>(batch.y) + (p.y * iw + 1) * 0.5f * static_cast<float>(batch.h),
              iw,
              out[i].uv.x * iw, out[i].uv.y * iw, out[i].uv2.x * iw, out[i].uv2.y * iw,
              out[i].color.r * iw, out[i].color.g * iw, out[i].color.b * iw, out[i].color.a * iw};
    }
    Raster(s[0], s[1], s[2]);
    if (n == 4) Raster(s[0], s[2], s[3]);
  }

 private:
  // Paints the pixels whose centres lie inside; an edge shared by two triangles belongs to one
  // of them (its top or left side), so a quad blends each pixel once.
  void Raster(const ScreenVertex& v0, const ScreenVertex& v1, ScreenVertex v2) {
    const ScreenVertex* p[3] = {&v0, &v1, &v2};
    float area = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
    if (!(std::abs(area) > 1e-12f)) return;
    if (area < 0) {
      std::swap(p[1], p[2]);
      area = -area;
    }
    const float minX = std::min({p[0]->x, p[1]->x, p[2]->x}), maxX = std::max({p[0]->x, p[1]->x, p[2]->x});
    const float minY = std::min({p[0]->y, p[1]->y, p[2]->y}), maxY = std::max({p[0]->y, p[1]->y, p[2]->y});
    PixelBox tri{static_cast<int>(std::ceil(std::max(minX - 0.5f, -1e8f))),
                 static_cast<int>(std::ceil(std::max(minY - 0.5f, -1e8f))),
                 static_cast<int>(std::floor(std::min(maxX - 0.5f, 1e8f))) + 1,
                 static_cast<int>(std::floor(std::min(maxY - 0.5f, 1e8f))) + 1};
    tri = tri.Intersect(box_);
    if (tri.empty()) return;
    // Edge i runs opposite vertex i: e(x, y) = A x + B y + C, positive inside.
    float A[3], B[3], C[3];
    bool topLeft[3];
    for (int i = 0; i < 3; ++i) {
      const ScreenVertex& a = *p[(i + 1) % 3];
      const ScreenVertex& b = *p[(i + 2) % 3];
      A[i] = -(b.y - a.y);
      B[i] = b.x - a.x;
      C[i] = -(A[i] * a.x + B[i] * a.y);
      topLeft[i] = b.y < a.y || (b.y == a.y && b.x < a.x);
    }
    const float inv = 1.0f / area;
    // Only the pixels the surface keeps: row j is the target's row rows_[j], column i its column
    // cols_[i]; each is tested and shaded exactly as in a paint of the whole target.
    const IndexSpan rows = SpanOf(rows_, tri.y0, tri.y1), cols = SpanOf(cols_, tri.x0, tri.x1);
    auto edgeValue = [&](int k, float cx, float cy) { return A[k] * cx + B[k] * cy + C[k]; };
    auto holds = [&](int k, float e) { return e > 0 || (e == 0 && topLeft[k]); };
    // What the pixel loop reads, held locally: a pixel's bytes may alias anything reached
    // through a reference, which would reload it after every write.
    const int* const colsAt = cols_ ? cols_->data() : nullptr;
    const int* const rowsAt = rows_ ? rows_->data() : nullptr;
    Color32* const pixels = pixels_.data();
    const int stride = stride_;
    const ScreenVertex v[3] = {*p[0], *p[1], *p[2]};
    const Sampler sampler = sampler_;
    const Color tint = tint_;
    const PaintMode mode = mode_;
    auto centreX = [&](int i) { return static_cast<float>(colsAt ? colsAt[i] : i) + 0.5f; };
    // Along a row an edge's value (rounding included) only rises where A > 0 and only falls where
    // A < 0, so the pixels inside make one run, whose ends are found by halving.
    bool finiteEdges = true;
    for (int k = 0; k < 3; ++k) finiteEdges = finiteEdges && std::isfinite(A[k]) && std::isfinite(B[k]) && std::isfinite(C[k]);
    auto edgesHold = [&](int i, float cy, bool rising) {
      for (int k = 0; k < 3; ++k)
        if ((rising ? A[k] > 0 : A[k] < 0) && !holds(k, edgeValue(k, centreX(i), cy))) return false;
      return true;
    };
    // The first index of [from, to) where `test` holds, which it does from there on; `to` when none.
    auto firstWhere = [](int from, int to, auto&& test) {
      while (from < to) {
        const int mid = from + (to - from) / 2;
        if (test(mid)) to = mid;
        else from = mid + 1;
      }
      return from;
    };
    for (int j = rows.first; j < rows.last; ++j) {
      const int y = rowsAt ? rowsAt[j] : j;
      const float cy = static_cast<float>(y) + 0.5f;
      int first = cols.first, last = cols.last;
      if (finiteEdges) {
        first = firstWhere(first, last, [&](int i) { return edgesHold(i, cy, true); });
        last = firstWhere(first, last, [&](int i) { return !edgesHold(i, cy, false); });
      }
      for (int i = first; i < last; ++i) {
        const float cx = centreX(i);
        float e[3];
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
          e[k] = edgeValue(k, cx, cy);
          inside = holds(k, e[k]);
        }
        if (!inside) continue;
        Shade(pixels[PixelIndex(stride, i, j)], v, sampler, tint, mode, e[0] * inv, e[1] * inv, e[2] * inv);
      }
    }
  }

  static void Shade(Color32& d, const ScreenVertex (&v)[3], const Sampler& sampler, const Color& tint, PaintMode mode,
                    float w0, float w1, float w2) {
    const ScreenVertex &a = v[0], &b = v[1], &c = v[2];
    const float iw = w0 * a.iw + w1 * b.iw + w2 * c.iw;
    if (!(iw > 0)) return;
    const float k = 1.0f / iw;
    auto at = [&](float ScreenVertex::*f) { return (w0 * a.*f + w1 * b.*f + w2 * c.*f) * k; };
    if (mode == PaintMode::Glyph && (at(&ScreenVertex::u2) > 1 || at(&ScreenVertex::v2) > 1)) return;
    Color col(at(&ScreenVertex::r) * tint.r, at(&ScreenVertex::g) * tint.g, at(&ScreenVertex::b) * tint.b,
              at(&ScreenVertex::a) * tint.a);
    if (mode != PaintMode::Colour) {
      const Color t = sampler.Sample(at(&ScreenVertex::u), at(&ScreenVertex::v));
      col = Color(col.r * t.r, col.g * t.g, col.b * t.b, col.a * t.a);
    }
    const float alpha = std::clamp(col.a, 0.0f, 1.0f);
    if (alpha <= 0) return;
    auto blend = [alpha](float src, uint8_t dst) {
      const float v = std::clamp(src, 0.0f, 1.0f) * alpha * 255.0f + static_cast<float>(dst) * (1 - alpha);
      return static_cast<uint8_t>(std::min(255.0f, v + 0.5f));
    };
    d = Color32(blend(col.r, d.r), blend(col.g, d.g), blend(col.b, d.b), blend(1.0f, d.a));
  }

  std::vector<Color32>& pixels_;
  int stride_;
  const std::vector<int>* cols_;
  const std::vector<int>* rows_;
  PixelBox box_;
  const Sampler& sampler_;
  Color tint_;
  PaintMode mode_;
};

// The pixel rect a draw's clip rectangle covers: pixels whose centres lie between its corners.
PixelBox ClipBox(const RenderDraw& d, const PaintBatch& batch) {
  auto toPixel = [&](const Vector3& p, float& x, float& y) {
    const Vector4 c = batch.worldToClip * Vector4(p.x, p.y, p.z, 1);
    if (!Finite(c) || c.w <= 1e-7f) return false;
    x = static_cast<float>(batch.x) + (c.x / c.w + 1) * 0.5f * static_cast<float>(batch.w);
    y = static_cast<float>(batch.y) + (c.y / c.w + 1) * 0.5f * static_cast<float>(batch.h);
    return true;
  };
  float ax, ay, bx, by;
  if (!toPixel(d.clipMin, ax, ay) || !toPixel(d.clipMax, bx, by)) return {};
  auto first = [](float v) { return static_cast<int>(std::ceil(std::clamp(v - 0.5f, -1e8f, 1e8f))); };
  return {first(std::min(ax, bx)), first(std::min(ay, by)), first(std::max(ax, bx)), first(std::max(ay, by))};
}

// True when every index names one of `n` vertices. Bad geometry is logged once per mesh version
// (`key`), and once for all of the draw sources' geometry (key (0, 0)).
bool IndicesInRange(const std::vector<int>& indices, std::size_t n, std::pair<int32_t, uint32_t> key,
                    const std::string& what) {
  if (std::all_of(indices.begin(), indices.end(), [n](int i) { return i >= 0 && static_cast<std::size_t>(i) < n; }))
    return true;
  if (RenderState::Get().badMeshesLogged.insert(key).second)
    LogError(what + ": triangle indices exceed its " + std::to_string(n) + " vertices; it is not painted");
  return false;
}

// Paints one draw; false when nothing of it could paint (a destroyed part or a bad mesh).
bool PaintDraw(const RenderDraw& d, const PaintBatch& batch, const PaintSurface& surface) {
  PixelBox box = PixelBox{batch.x, batch.y, batch.x + batch.w, batch.y + batch.h}.Intersect(
      {0, 0, surface.width, surface.height});
  if (d.clips) box = box.Intersect(ClipBox(d, batch));
  if (box.empty()) return false;
  // First: sampling a render texture paints what is pending for it, through this same function,
  // and so through the scratch buffers below.
  const Sampler sampler = d.paint == PaintMode::Colour
                              ? Sampler{}
                              : SamplerFor(d.texture.get(), surface.self ? surface.self : &surface.pixels);

  thread_local std::vector<ClipVertex> verts;
  thread_local std::vector<int> meshIndices;
  const std::vector<int>* indices = nullptr;
  verts.clear();
  if (d.geometry) {
    const DrawGeometry& g = *d.geometry;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
      const Vector3& v = g.vertices[i];
      verts.push_back({batch.worldToClip * Vector4(v.x, v.y, v.z, 1), i < g.uv.size() ? g.uv[i] : Vector2(),
                       i < g.uv2.size() ? g.uv2[i] : Vector2(), i < g.colors.size() ? g.colors[i] : Color::white()});
    }
    indices = &g.indices;
    if (!IndicesInRange(*indices, verts.size(), {0, 0}, "A drawn panel's geometry")) return false;
  } else {
    Mesh* mesh = d.mesh.get();
    if (!Alive(d.renderer.get()) || !Alive(mesh)) return false;
    meshIndices = mesh->GetTriangles(d.subMesh);
    if (!IndicesInRange(meshIndices, mesh->vertices().size(), {mesh->GetInstanceID(), mesh->version()},
                        "Mesh '" + mesh->name() + "'"))
      return false;
    const Matrix4x4 m = batch.worldToClip * d.localToWorld;
    const auto& pos = mesh->vertices();
    const auto& uv = mesh->uv();
    const auto& uv2 = mesh->uv2();
    const auto& colors = mesh->colors();
    for (std::size_t i = 0; i < pos.size(); ++i) {
      const Vector3& v = pos[i];
      verts.push_back({m * Vector4(v.x, v.y, v.z, 1), i < uv.size() ? uv[i] : Vector2(),
                       i < uv2.size() ? uv2[i] : Vector2(), i < colors.size() ? colors[i] : Color::white()});
    }
    indices = &meshIndices;
  }
  TrianglePainter painter(surface, box, sampler, d.color, d.paint);
  for (std::size_t i = 0; i + 2 < indices->size(); i += 3)
    painter.Paint(verts[static_cast<std::size_t>((*indices)[i])], verts[static_cast<std::size_t>((*indices)[i + 1])],
                  verts[static_cast<std::size_t>((*indices)[i + 2])], batch);
  return true;
}

// The draws of one camera render onto a surface, in paint order.
int PaintBatchOn(const PaintBatch& batch, const PaintSurface& surface) {
  std::vector<std::size_t> order(batch.draws.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const RenderDraw& x = batch.draws[a];
    const RenderDraw& y = batch.draws[b];
    if (x.renderQueue != y.renderQueue) return x.renderQueue < y.renderQueue;
    if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
    return x.distance > y.distance;
  });
  int painted = 0;
  for (std::size_t i : order) painted += PaintDraw(batch.draws[i], batch, surface) ? 1 : 0;
  return painted;
}

// True when the surface's buffer holds what its shape says.
bool SurfaceFits(const PaintSurface& s) {
  if (s.width <= 0 || s.height <= 0) return false;
  if (!s.cols) return s.pixels.size() >= static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
  if (!s.rows) return false;
  const auto inside = [](const std::vector<int>& v, int size) {
    return std::is_sorted(v.begin(), v.end()) && (v.empty() || (v.front() >= 0 && v.back() < size));
  };
  return inside(*s.cols, s.width) && inside(*s.rows, s.height) && s.pixels.size() >= s.cols->size() * s.rows->size();
}

}  // namespace

int PaintDraws(const PaintBatch& batch, std::vector<Color32>& pixels, int width, int height) {
  const PaintSurface surface{pixels, width, height};
  return SurfaceFits(surface) ? PaintBatchOn(batch, surface) : 0;
}

void PendingPaint::Clear(int x, int y, int w, int h, Color32 c) {
  if (w <= 0 || h <= 0) return;
  // A clear hides every earlier op inside its rect, so the list stays as long as the cameras.
  std::erase_if(ops_, [&](const Op& p) { return p.x >= x && p.y >= y && p.x + p.w <= x + w && p.y + p.h <= y + h; });
  ops_.push_back({x, y, w, h, c, nullptr});
}

void PendingPaint::Draw(PaintBatch batch) {
  if (batch.draws.empty() || batch.w <= 0 || batch.h <= 0) return;
  const int x = batch.x, y = batch.y, w = batch.w, h = batch.h;
  ops_.push_back({x, y, w, h, Color32(), std::make_shared<PaintBatch>(std::move(batch))});
}

void PendingPaint::PaintOps(const PaintSurface& surface, int& drawsPainted) const {
  if (!SurfaceFits(surface)) return;
  const int stride = surface.cols ? static_cast<int>(surface.cols->size()) : surface.width;
  for (const Op& op : ops_) {
    if (op.batch) {
      drawsPainted += PaintBatchOn(*op.batch, surface);
      continue;
    }
    const PixelBox box =
        PixelBox{op.x, op.y, op.x + op.w, op.y + op.h}.Intersect({0, 0, surface.width, surface.height});
    if (box.x0 == 0 && box.y0 == 0 && box.x1 == surface.width && box.y1 == surface.height) drawsPainted = 0;
    const IndexSpan rows = SpanOf(surface.rows, box.y0, box.y1), cols = SpanOf(surface.cols, box.x0, box.x1);
    for (int row = rows.first; row < rows.last; ++row)
      std::fill_n(surface.pixels.begin() + static_cast<std::ptrdiff_t>(PixelIndex(stride, cols.first, row)),
                  std::max(0, cols.last - cols.first), op.color);
  }
}

void PendingPaint::Apply(std::vector<Color32>& pixels, int width, int height) {
  if (applying_) return;
  applying_ = true;
  PaintOps({pixels, width, height}, drawsPainted_);
  ops_.clear();
  applying_ = false;
}

void PendingPaint::PaintInto(const PaintSurface& surface) {
  if (applying_) return;
  // A draw that samples this target while it paints sees its pixels as they stand.
  applying_ = true;
  int painted = 0;
  PaintOps(surface, painted);
  applying_ = false;
}

void PendingPaint::Drop() {
  if (applying_) return;
  ops_.clear();
  drawsPainted_ = 0;
}

void SetDrawMaterial(RenderDraw& d, Material* m) {
  d.material = m;
  if (!m) return;
  d.renderQueue = m->renderQueue();
  if (m->HasProperty("_Color")) d.color = m->color();
  d.texture = m->mainTexture();
  if (Shader* s = m->shader()) d.paint = s->paintMode();
}

void AddDrawSource(DrawSource source) { RenderState::Get().drawSources.push_back(std::move(source)); }

}  // namespace engine
