/*
 * Converts points between world, camera, viewport and screen space, and finds cameras through a
 * shared registry. The conversions chain: the view matrix takes a world point to camera space, the
 * projection to the viewport's 0..1 range, and pixelRect to pixels; the way back solves the
 * projection for a given distance. Aspect, projection and view are computed on each call until a
 * setter stores an override, which then wins over the fields it would have come from. The z of
 * viewport and screen points is the distance along the view axis, not a depth-buffer value.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/camera/CameraRegistry.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Cameras register on Awake and not on enable, so the registry also holds disabled ones. That is
// why the lookups below test isActiveAndEnabled.
void Camera::Awake() { CameraRegistry::Get().Add(this); }

void Camera::OnDestroy() {
  // Find instead of Get, so destroying a camera does not create a registry just to leave it.
  if (CameraRegistry* r = CameraRegistry::Find()) r->Remove(this);
}

// A target texture takes precedence over the screen, so every pixel value below is in pixels of
// whichever the camera draws to.
void Camera::TargetSize(float& w, float& h) const {
  if (const Texture* t = targetTexture_.get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
    return;
  }
  w = static_cast<float>(Screen::width());
  h = static_cast<float>(Screen::height());
}

// The edges are clamped, not the width: a rect from -0.5 to 0.5 on an 800-pixel target gives x 0
// and width 400. A rect wholly outside ends up with zero size.
Rect Camera::pixelRect() const {
  float w = 0, h = 0;
  TargetSize(w, h);
  // The viewport never reaches outside its target.
  const float x0 = std::clamp(rect_.xMin(), 0.0f, 1.0f), x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f);
  const float y0 = std::clamp(rect_.yMin(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
  return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

void Camera::set_pixelRect(const Rect& r) {
  float w = 0, h = 0;
  TargetSize(w, h);
  if (w <= 0 || h <= 0) return;
  rect_ = Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// Once set, the ratio stays fixed even when the viewport changes shape. An empty viewport gives 1,
// which keeps the projection free of a division by zero.
float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  const Rect r = pixelRect();
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

void Camera::set_aspect(float a) {
  aspect_ = a;
  aspectSet_ = true;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projectionSet_) return projection_;
  const float a = aspect();
  if (orthographic_) {
    // The size is half the visible height: 5 with an aspect of 2 shows -10..10 across and -5..5
    // up.
    const float s = orthographicSize_;
    return Matrix4x4::Ortho(-s * a, s * a, -s, s, nearClipPlane_, farClipPlane_);
  }
  return Matrix4x4::Perspective(fieldOfView_, a, nearClipPlane_, farClipPlane_);
}

void Camera::set_projectionMatrix(const Matrix4x4& m) {
  projection_ = m;
  projectionSet_ = true;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (worldToCameraSet_) return worldToCamera_;
  const Transform* t = transform();
  // Rigid inverse of the camera's placement (scale ignored), then z flipped to look down -z.
  const Quaternion inv = Quaternion::Inverse(t->rotation());
  Matrix4x4 m = Matrix4x4::Rotate(inv);
  const Vector3 p = inv * t->position();
  m.m03 = -p.x;
  m.m13 = -p.y;
  m.m23 = -p.z;
  // Negates the whole third row, including the translation set just above, so points ahead get a
  // negative z. An unrotated camera at z = -10 has m23 go from 10 to -10, which puts the world
  // origin at z -10, ten units ahead.
  m.m20 = -m.m20;
  m.m21 = -m.m21;
  m.m22 = -m.m22;
  m.m23 = -m.m23;
  return m;
}

void Camera::set_worldToCameraMatrix(const Matrix4x4& m) {
  worldToCamera_ = m;
  worldToCameraSet_ = true;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  const Vector3 cam = worldToCameraMatrix().MultiplyPoint3x4(p);
  const Vector4 clip = projectionMatrix() * Vector4(cam.x, cam.y, cam.z, 1);
  // Behind the camera w is negative, which mirrors x and y the way a projection does.
  const float w = clip.w;
  // Dividing by w gives -1..1, which is moved to 0..1, so the centre is 0.5. The z is turned back
  // to positive for points ahead, the form ViewportToWorldPoint expects.
  return Vector3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -cam.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

// The camera-space point at `distance` along the view axis that projects to (ndcX, ndcY):
// two linear equations in x and y, solved exactly for any projection matrix.
Vector3 Camera::CameraSpacePoint(float ndcX, float ndcY, float distance) const {
  // From clip.x = ndcX * clip.w and the same for y, with z known, the x and y terms are gathered
  // on the left and the rest in b1 and b2, then solved by Cramer's rule. For a projection with
  // P(0,0) = P(1,1) = 1, P(3,2) = -1 and zeros elsewhere in those three rows, distance 10 and ndcX
  // 0.5 give w0 = 10, b1 = 5 and x = 5.
  const Matrix4x4 P = projectionMatrix();
  const double z = -static_cast<double>(distance);
  const double nx = ndcX, ny = ndcY;
  const double a11 = P(0, 0) - nx * P(3, 0), a12 = P(0, 1) - nx * P(3, 1);
  const double a21 = P(1, 0) - ny * P(3, 0), a22 = P(1, 1) - ny * P(3, 1);
  const double w0 = P(3, 2) * z + P(3, 3);
  const double b1 = nx * w0 - (P(0, 2) * z + P(0, 3));
  const double b2 = ny * w0 - (P(1, 2) * z + P(1, 3));
  const double det = a11 * a22 - a12 * a21;
  // With no unique solution the point falls back to the view axis at the requested distance,
  // instead of dividing by almost zero.
  if (std::fabs(det) < 1e-30) return Vector3(0, 0, static_cast<float>(z));
  const double x = (b1 * a22 - a12 * b2) / det;
  const double y = (a11 * b2 - b1 * a21) / det;
  return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  // Undoes the 0..1 mapping of WorldToViewportPoint; v.z is the distance ahead of the camera, so 0
  // does not mean the near plane.
  const Vector3 cam = CameraSpacePoint(v.x * 2 - 1, v.y * 2 - 1, v.z);
  return cameraToWorldMatrix().MultiplyPoint3x4(cam);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const Rect r = pixelRect();
  // An empty viewport divides by 1, which keeps the result finite. With a viewport starting at 400
  // and 400 wide, screen x 600 becomes 0.5.
  const float w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
  return Vector3((s.x - r.x) / w, (s.y - r.y) / h, s.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const Rect r = pixelRect();
  return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

// The ray starts on the near plane, not at the camera's position. Taking the direction from two
// solved points serves both projection kinds: perspective rays spread out, orthographic ones run
// parallel. MultiplyVector leaves out the translation, which must not affect a direction.
Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  const Vector3 nearPoint = CameraSpacePoint(nx, ny, nearClipPlane_);
  const Vector3 farPoint = CameraSpacePoint(nx, ny, farClipPlane_);
  const Matrix4x4 toWorld = cameraToWorldMatrix();
  return Ray(toWorld.MultiplyPoint3x4(nearPoint), toWorld.MultiplyVector(farPoint - nearPoint));
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Camera* Camera::main() {
  CameraRegistry* reg = CameraRegistry::Find();
  if (!reg) return nullptr;
  // The first match in registry order wins; depth plays no part. Refs whose camera is gone read as
  // null and are passed over.
  for (const Ref<Camera>& ref : reg->cameras()) {
    Camera* c = ref.get();
    if (c && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

int Camera::GetAllCameras(std::vector<Camera*>& out) {
  out.clear();
  if (CameraRegistry* reg = CameraRegistry::Find()) {
    for (const Ref<Camera>& ref : reg->cameras())
      if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  }
  // Lower depth comes first. The instance id breaks ties, because std::sort may otherwise swap
  // cameras of equal depth from one call to the next.
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->GetInstanceID() < b->GetInstanceID();
  });
  return static_cast<int>(out.size());
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  GetAllCameras(out);
  return out;
}

// Applies the same filter as GetAllCameras, so the two counts agree; keep them in step.
int Camera::allCamerasCount() {
  int n = 0;
  if (CameraRegistry* reg = CameraRegistry::Find()) {
    for (const Ref<Camera>& ref : reg->cameras())
      if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) ++n;
  }
  return n;
}

Camera* Camera::current() {
  CameraRegistry* reg = CameraRegistry::Find();
  return reg ? reg->current.get() : nullptr;
}

void Camera::SetCurrent(Camera* c) {
  // Clearing the current camera when no registry exists has nothing to undo, so none is created.
  if (!c && !CameraRegistry::Find()) return;
  CameraRegistry::Get().current = c;
}

void RegisterCameraTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderTypes();
    // aspect and pixelRect are registered without these flags. Both follow from the rect and the
    // target, and a ratio written back through set_aspect would stop following the viewport.
    constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
    ReflectEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                       {"SolidColor", CameraClearFlags::SolidColor},
                                                       {"Depth", CameraClearFlags::Depth},
                                                       {"Nothing", CameraClearFlags::Nothing}});
    ReflectEnum<DepthTextureMode>("DepthTextureMode", {{"None", DepthTextureMode::None},
                                                       {"Depth", DepthTextureMode::Depth},
                                                       {"DepthNormals", DepthTextureMode::DepthNormals},
                                                       {"MotionVectors", DepthTextureMode::MotionVectors}});
    // Matrices and rays have no script value kind yet; those members join when they get one.
    Reflect<Camera>()
        .Prop("fieldOfView", &Camera::fieldOfView, &Camera::set_fieldOfView, kSer)
        .Prop("aspect", &Camera::aspect, &Camera::set_aspect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Prop("orthographic", &Camera::orthographic, &Camera::set_orthographic, kSer)
        .Prop("orthographicSize", &Camera::orthographicSize, &Camera::set_orthographicSize, kSer)
        .Prop("nearClipPlane", &Camera::nearClipPlane, &Camera::set_nearClipPlane, kSer)
        .Prop("farClipPlane", &Camera::farClipPlane, &Camera::set_farClipPlane, kSer)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Prop("rect", &Camera::rect, &Camera::set_rect, kSer)
        .Prop("pixelRect", &Camera::pixelRect, &Camera::set_pixelRect)
        .Prop("pixelWidth", &Camera::pixelWidth)
        .Prop("pixelHeight", &Camera::pixelHeight)
        .Prop(
            "layerCullDistances",
            [](Camera& c) { return std::vector<float>(c.layerCullDistances.begin(), c.layerCullDistances.end()); },
            [](Camera& c, std::vector<float> d) {
              // std::copy writes as many entries as d holds, so a longer list would run past the
              // fixed array. A list of the wrong size is refused whole and the old distances stay.
              if (d.size() != c.layerCullDistances.size()) {
                LogError("Camera.layerCullDistances: expected 32 distances, got " + std::to_string(d.size()));
                return;
              }
              std::copy(d.begin(), d.end(), c.layerCullDistances.begin());
            })
        .Field("layerCullSpherical", &Camera::layerCullSpherical)
        .Field("depthTextureMode", &Camera::depthTextureMode)
        .Field("allowHDR", &Camera::allowHDR)
        .Field("allowMSAA", &Camera::allowMSAA)
        .Prop("targetTexture", &Camera::targetTexture, &Camera::set_targetTexture)
        .Method("ResetProjectionMatrix", &Camera::ResetProjectionMatrix)
        .Method("ResetWorldToCameraMatrix", &Camera::ResetWorldToCameraMatrix)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
        .Method("Render", &Camera::Render)
        .Method("RenderWithShader", &Camera::RenderWithShader)
        .Method("SetReplacementShader", &Camera::SetReplacementShader)
        .Method("ResetReplacementShader", &Camera::ResetReplacementShader)
        .Method("RenderToCubemap", &Camera::RenderToCubemap, {Variant(63)})
        .StaticProp("main", &Camera::main)
        .StaticProp("allCameras", &Camera::allCameras)
        .StaticProp("allCamerasCount", &Camera::allCamerasCount)
        .StaticProp("current", &Camera::current);
  });
}

const Module& CameraModule() {
  // Built on the first call and shared afterwards; it names the render module as its dependency.
  static const Module m{"engine.camera", {&RenderModule()}, &RegisterCameraTypes};
  return m;
}

}  // namespace engine
