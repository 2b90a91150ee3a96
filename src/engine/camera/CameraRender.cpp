// Camera rendering as data: clears by the clear flags, renderer visibility by culling mask and
// frustum, a record of every render and what it drew in the frame's render log, and the draws
// handed to the target, which paints them when its pixels are read.
#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererList.h"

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
};

namespace {

// True unless all eight corners lie outside one clip plane.
bool BoundsInFrustum(const Bounds& b, const Matrix4x4& m) {
  int outside[6] = {0, 0, 0, 0, 0, 0};
  const Vector3 mn = b.min(), mx = b.max();
  for (int i = 0; i < 8; ++i) {
    const Vector4 c = m * Vector4(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z, 1);
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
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
  Mesh* mesh = nullptr;
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&r)) {
    mesh = skinned->sharedMesh.get();
  } else if (dynamic_cast<MeshRenderer*>(&r)) {
    if (auto* filter = r.gameObject()->GetComponent<MeshFilter>()) mesh = filter->sharedMesh();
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

  // Skybox without a skybox material falls back to the background colour; Depth and Nothing keep
  // the colour.
  const bool clearToColour = clearFlags == CameraClearFlags::SolidColor ||
                             (clearFlags == CameraClearFlags::Skybox && !RenderState::Get().settings.skybox.get());
  if (clearToColour) {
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
  ForEachRenderer([&](Renderer& r) {
    GameObject* go = r.gameObject();
    if (!r.enabled() || !go || !go->activeInHierarchy()) return;
    if ((cullingMask & (1 << (go->layer() & 31))) == 0) return;
    const Bounds bounds = r.bounds();
    if (!BoundsInFrustum(bounds, view.worldToClip)) return;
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
  View view;
  view.kind = CameraRenderRecord::Kind::Render;
  view.worldToCamera = worldToCameraMatrix();
  view.worldToClip = projectionMatrix() * view.worldToCamera;
  view.target = dynamic_cast<RenderTexture*>(targetTexture_.get());
  const Rect pr = pixelRect();
  view.x = static_cast<int>(std::lround(pr.x));
  view.y = static_cast<int>(std::lround(pr.y));
  view.w = static_cast<int>(std::lround(pr.xMax())) - view.x;
  view.h = static_cast<int>(std::lround(pr.yMax())) - view.y;
  RenderView(view);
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
  const int n = GetAllCameras(cameras);
  for (int i = 0; i < n; ++i) {
    Camera* c = cameras[static_cast<std::size_t>(i)];
    View view;
    view.kind = CameraRenderRecord::Kind::Frame;
    view.worldToCamera = c->worldToCameraMatrix();
    view.worldToClip = c->projectionMatrix() * view.worldToCamera;
    view.target = dynamic_cast<RenderTexture*>(c->targetTexture_.get());
    const Rect pr = c->pixelRect();
    view.x = static_cast<int>(std::lround(pr.x));
    view.y = static_cast<int>(std::lround(pr.y));
    view.w = static_cast<int>(std::lround(pr.xMax())) - view.x;
    view.h = static_cast<int>(std::lround(pr.yMax())) - view.y;
    c->RenderView(view);
  }
}

}  // namespace engine
