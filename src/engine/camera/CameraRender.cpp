// Camera rendering as data: clears by the clear flags, renderer visibility by culling mask and
// frustum, and a record of every render in the frame's render log.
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
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererList.h"

namespace engine {

struct Camera::View {
  CameraRenderRecord::Kind kind = CameraRenderRecord::Kind::Render;
  Matrix4x4 worldToClip;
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
  ForEachRenderer([&](Renderer& r) {
    GameObject* go = r.gameObject();
    if (!r.enabled() || !go || !go->activeInHierarchy()) return;
    if ((cullingMask & (1 << (go->layer() & 31))) == 0) return;
    if (!BoundsInFrustum(r.bounds(), view.worldToClip)) return;
    r.SetVisible(true);
    ++visible;
  });
  rec.visibleCount = visible;
  RenderLog& log = CurrentRenderLog();
  log.drawCount += visible;
  log.cameras.push_back(std::move(rec));
  SetCurrent(previous);
  return visible;
}

bool Camera::Render() {
  View view;
  view.kind = CameraRenderRecord::Kind::Render;
  view.worldToClip = projectionMatrix() * worldToCameraMatrix();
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
    view.worldToClip = proj * ViewFrom(pos, Quaternion::LookRotation(kForward[f], kUp[f]));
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
    view.worldToClip = c->projectionMatrix() * c->worldToCameraMatrix();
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
