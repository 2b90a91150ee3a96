// Camera rendering as data: the camera object's render callbacks around each render, clears by the
// clear flags, renderer visibility by culling mask and frustum, a record of every render and what
// it drew in the frame's render log, the draws handed to the target (which paints them when its
// pixels are read), the post-processing chain, and the projectors' reach.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRegistry.h"
#include "engine/camera/PostChain.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererList.h"
#include "engine/render/Shader.h"

namespace engine {

struct Camera::View {
  CameraRenderRecord::Kind kind = CameraRenderRecord::Kind::Render;
  Matrix4x4 worldToClip;
  Matrix4x4 worldToCamera;
  // Where the clear goes: a render target's rect, a cube face, or the screen's rect.
  RenderTexture* target = nullptr;
  std::vector<Color32>* face = nullptr;
  int faceIndex = -1;
  int x = 0, y = 0, w = 0, h = 0;
  // A replacement shader for this render only (RenderWithShader); else the camera's own.
  Ref<Shader> replacement;
  std::string replacementTag;
  bool replaces = false;

  // The camera's own view: its matrices, its target and its pixel rect in whole pixels.
  static View Of(const Camera& camera, CameraRenderRecord::Kind kind) {
    View view;
    view.kind = kind;
    view.worldToCamera = camera.worldToCameraMatrix();
    view.worldToClip = camera.projectionMatrix() * view.worldToCamera;
    view.target = dynamic_cast<RenderTexture*>(camera.targetTexture_.get());
    const Rect pr = camera.pixelRect();
    view.x = static_cast<int>(std::lround(pr.x));
    view.y = static_cast<int>(std::lround(pr.y));
    view.w = static_cast<int>(std::lround(pr.xMax())) - view.x;
    view.h = static_cast<int>(std::lround(pr.yMax())) - view.y;
    return view;
  }
};

namespace {

// The six clip planes of a world-to-clip matrix (-w <= x, y, z <= w), each as (a, b, c, d) with
// a point inside where a x + b y + c z + d >= 0; taken once per view.
struct ClipPlanes {
  Vector4 planes[6];

  explicit ClipPlanes(const Matrix4x4& m) {
    const Vector4 w(m.m30, m.m31, m.m32, m.m33);
    const Vector4 rows[3] = {{m.m00, m.m01, m.m02, m.m03}, {m.m10, m.m11, m.m12, m.m13}, {m.m20, m.m21, m.m22, m.m23}};
    for (int i = 0; i < 3; ++i) {
      planes[2 * i] = w + rows[i];
      planes[2 * i + 1] = w - rows[i];
    }
  }

  // True unless the whole box lies outside one plane: its corner farthest along the plane's
  // normal is outside.
  bool Holds(const Bounds& b) const {
    const Vector3 mn = b.min(), mx = b.max();
    for (const Vector4& p : planes) {
      const float reach = p.x * (p.x > 0 ? mx.x : mn.x) + p.y * (p.y > 0 ? mx.y : mn.y) +
                          p.z * (p.z > 0 ? mx.z : mn.z) + p.w;
      if (reach < 0) return false;
    }
    return true;
  }
};

// Skybox without a skybox material falls back to the background colour; Depth and Nothing keep
// the colour.
bool ClearsToColour(const Camera& c) {
  return c.clearFlags == CameraClearFlags::SolidColor ||
         (c.clearFlags == CameraClearFlags::Skybox && !RenderState::Get().settings.skybox.get());
}

// Every live renderer of the running engine, from its renderer list.
template <typename Fn>
void ForEachRenderer(Fn&& fn) {
  const RendererList* list = RendererList::Find();
  if (!list) return;
  for (Renderer* r : list->renderers())
    if (!r->destroyMarked()) fn(*r);
}

// The world-to-camera matrix of a view from `pos` along `rotation`'s +z, z flipped as GL expects.
Matrix4x4 ViewFrom(const Vector3& pos, const Quaternion& rotation) {
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(pos, rotation, Vector3(1, 1, 1)).inverse();
}

// The draw of a mesh or skinned renderer (the skinned one in its bind pose); false for renderers
// that paint nothing (particles, lines, trails) or have no mesh.
bool RendererDraw(Renderer& r, RenderDraw& d) {
  // Class records rather than dynamic_cast: every renderer passes here once per camera a frame.
  Mesh* mesh = nullptr;
  const ClassInfo& kind = r.GetClassInfo();
  if (kind.IsA(SkinnedMeshRenderer::StaticClass())) {
    mesh = static_cast<SkinnedMeshRenderer&>(r).sharedMesh.get();
  } else if (kind.IsA(MeshRenderer::StaticClass())) {
    if (auto* filter = static_cast<MeshRenderer&>(r).filter()) mesh = filter->sharedMesh();
  }
  if (!mesh) return false;
  d.renderer = Ref<Object>(&r);
  d.mesh = mesh;
  d.localToWorld = r.transform()->localToWorldMatrix();
  d.sortingOrder = r.sortingOrder;
  SetDrawMaterial(d, r.sharedMaterial());
  return true;
}

// Camera-space depth of a point: larger is farther.
float DepthOf(const Matrix4x4& worldToCamera, const Vector3& p) { return -worldToCamera.MultiplyPoint3x4(p).z; }

float GeometryDepth(const Matrix4x4& worldToCamera, const DrawGeometry& g) {
  if (g.vertices.empty()) return 0;
  Vector3 sum;
  for (const Vector3& v : g.vertices) sum = sum + v;
  return DepthOf(worldToCamera, sum * (1.0f / static_cast<float>(g.vertices.size())));
}

// Each enabled projector's reach: the renderers that are enabled, active, on a layer it does not
// ignore, with bounds inside its box or frustum.
void RecordProjectors() {
  RenderState& rs = RenderState::Get();
  if (rs.projectors.empty()) return;
  std::erase_if(rs.projectors, [](const Ref<Projector>& p) { return !p.get(); });
  for (const Ref<Projector>& ref : rs.projectors) {
    Projector* p = ref.get();
    if (!p || !p->isActiveAndEnabled() || p->destroyMarked()) continue;
    const ClipPlanes frustum(p->worldToClipMatrix());
    int count = 0;
    ForEachRenderer([&](Renderer& r) {
      GameObject* go = r.gameObject();
      if (!r.enabled() || !go || !go->activeInHierarchy()) return;
      if (p->ignoreLayers & (1 << (go->layer() & 31))) return;
      if (frustum.Holds(r.bounds())) ++count;
    });
    CurrentRenderLog().projectors.push_back(
        {Ref<Object>(p), p->gameObject() ? p->gameObject()->name() : p->name(), p->material, count});
  }
}

}  // namespace

int Camera::RenderView(const View& view) {
  Camera* previous = Camera::current();
  SetCurrent(this);
  CameraRenderRecord rec;
  rec.kind = view.kind;
  rec.camera = Ref<Object>(this);
  rec.cameraName = gameObject() ? gameObject()->name() : name();
  rec.target = targetTexture_;
  rec.pixelRect = Rect(static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.w),
                       static_cast<float>(view.h));
  rec.clearFlags = static_cast<int>(clearFlags);
  rec.clearColor = backgroundColor;
  rec.depth = depth;
  rec.cullingMask = cullingMask;
  rec.face = view.faceIndex;

  Shader* replacement = view.replaces ? view.replacement.get() : replacementShader_.get();
  rec.replacementShader = replacement;
  rec.replacementTag = view.replaces ? view.replacementTag : replacementTag_;
  if (ClearsToColour(*this)) {
    const Color32 c(backgroundColor);
    if (view.face) {
      std::fill(view.face->begin(), view.face->end(), c);
    } else if (view.target) {
      view.target->Fill(view.x, view.y, view.w, view.h, c);
    } else {
      ClearScreenRect(view.x, view.y, view.w, view.h, c);
    }
    rec.cleared = true;
  }

  int visible = 0;
  std::vector<RenderDraw> draws;
  const ClipPlanes frustum(view.worldToClip);
  ForEachRenderer([&](Renderer& r) {
    GameObject* go = r.gameObject();
    if (!r.enabled() || !go || !go->activeInHierarchy()) return;
    if ((cullingMask & (1 << (go->layer() & 31))) == 0) return;
    const Bounds bounds = r.bounds();
    if (!frustum.Holds(bounds)) return;
    r.SetVisible(true);
    ++visible;
    RenderDraw d;
    if (!RendererDraw(r, d)) return;
    d.distance = DepthOf(view.worldToCamera, bounds.center);
    draws.push_back(std::move(d));
  });
  const std::size_t fromRenderers = draws.size();
  for (const DrawSource& source : RenderState::Get().drawSources) source(*this, draws);
  for (std::size_t i = fromRenderers; i < draws.size(); ++i)
    if (draws[i].geometry) draws[i].distance = GeometryDepth(view.worldToCamera, *draws[i].geometry);
  // The replacement shader paints every renderer in its own way, with the renderer's material.
  if (replacement)
    for (std::size_t i = 0; i < fromRenderers; ++i) draws[i].paint = replacement->paintMode();
  rec.visibleCount = visible;
  rec.draws = draws;
  // Cube faces keep their clears only.
  if (!view.face && !draws.empty()) {
    PaintBatch batch{view.worldToClip, view.x, view.y, view.w, view.h, std::move(draws)};
    if (view.target) view.target->AddDraws(std::move(batch));
    else AddScreenDraws(std::move(batch));
  }
  RenderLog& log = CurrentRenderLog();
  log.drawCount += visible;
  log.cameras.push_back(std::move(rec));
  SetCurrent(previous);
  return visible;
}

bool Camera::Render() {
  View view = View::Of(*this, CameraRenderRecord::Kind::Render);
  return RenderWithHooks(view);
}

bool Camera::RenderWithShader(Shader* shader, const std::string& tag) {
  if (!shader) {
    LogError("Camera.RenderWithShader: no replacement shader");
    return false;
  }
  View view = View::Of(*this, CameraRenderRecord::Kind::Render);
  view.replacement = shader;
  view.replacementTag = tag;
  view.replaces = true;
  return RenderWithHooks(view);
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag) {
  replacementShader_ = shader;
  replacementTag_ = tag;
}

void Camera::ResetReplacementShader() {
  replacementShader_ = nullptr;
  replacementTag_.clear();
}

bool Camera::RenderWithHooks(View& view) {
  if (rendering_) {
    LogError("Camera.Render: '" + (gameObject() ? gameObject()->name() : name()) +
             "' is rendering already; a render asked from its own callbacks is refused");
    return false;
  }
  const Ref<Camera> self(this);
  rendering_ = true;
  // One set of callback lists per nesting level (a callback may render another camera), kept
  // between frames so a steady frame allocates nothing.
  thread_local std::vector<std::unique_ptr<CameraCallbacks>> levels;
  thread_local std::size_t level = 0;
  if (levels.size() <= level) levels.push_back(std::make_unique<CameraCallbacks>());
  CameraCallbacks& callbacks = *levels[level++];
  struct Leave {
    std::size_t& level;
    ~Leave() { --level; }
  } leave{level};
  if (GameObject* go = gameObject()) callbacks.Collect(*go);
  CallEach(callbacks.preCull, kOnPreCull);
  CallEach(callbacks.preRender, kOnPreRender);
  if (!self.get()) return false;

  // With post-processing behaviours the camera draws into a pool temporary of its target's size,
  // which the chain carries to the target. A camera that keeps the colour starts from what the
  // target holds.
  RenderTexture* target = view.target;
  RenderTexture* source = nullptr;
  bool hooks = false;
  for (const Ref<Behaviour>& b : callbacks.renderImage) hooks = hooks || (b.get() && b->isActiveAndEnabled());
  if (hooks && !view.face) {
    const int tw = target ? target->width() : Screen::width(), th = target ? target->height() : Screen::height();
    source = RenderTexture::GetTemporary(tw, th, 24);
    if (source) {
      if (!ClearsToColour(*this)) {
        int sw = 0, sh = 0;
        const std::vector<Color32>& from = target ? target->pixels() : ScreenPixels(sw, sh);
        std::vector<Color32>& into = source->pixels();
        if (from.size() == into.size()) into = from;
      }
      view.target = source;
    }
  }
  RenderView(view);
  if (source) RunPostChain(*this, callbacks.renderImage, source, target);
  CallEach(callbacks.postRender, kOnPostRender);
  if (Camera* c = self.get()) c->rendering_ = false;
  return true;
}

bool Camera::RenderToCubemap(Cubemap* cube, int faceMask) {
  if (!cube || cube->width() <= 0) {
    LogError("Camera.RenderToCubemap: no cube map of a valid size");
    return false;
  }
  // The face axes and their up vectors, in the engine's face order.
  static const Vector3 kForward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  static const Vector3 kUp[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
  const Vector3 pos = transform()->position();
  const Matrix4x4 proj = Matrix4x4::Perspective(90, 1, nearClipPlane_, farClipPlane_);
  for (int f = 0; f < 6; ++f) {
    if ((faceMask & (1 << f)) == 0) continue;
    View view;
    view.kind = CameraRenderRecord::Kind::CubemapFace;
    view.worldToCamera = ViewFrom(pos, Quaternion::LookRotation(kForward[f], kUp[f]));
    view.worldToClip = proj * view.worldToCamera;
    view.face = &cube->face(static_cast<CubemapFace>(f));
    view.faceIndex = f;
    view.w = view.h = cube->width();
    RenderView(view);
  }
  return true;
}

void Camera::RenderFrame() {
  ForEachRenderer([](Renderer& r) { r.SetVisible(false); });
  thread_local std::vector<Camera*> cameras;
  // By reference: a camera's callbacks may destroy a camera later in the order.
  thread_local std::vector<Ref<Camera>> order;
  const int n = GetAllCameras(cameras);
  order.assign(cameras.begin(), cameras.begin() + n);
  for (const Ref<Camera>& ref : order) {
    Camera* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    View view = View::Of(*c, CameraRenderRecord::Kind::Frame);
    c->RenderWithHooks(view);
  }
  RecordProjectors();
}

}  // namespace engine
