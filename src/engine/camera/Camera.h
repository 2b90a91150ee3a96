#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

class Shader;

// The engine's numeric values.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };

// A view into the world: projection maths and the conversions between world, viewport
// (0..1 over the camera's rect) and screen pixels (from the bottom-left of the target).
// The camera looks along its transform's +z; camera space has z negated, as GL expects.
class Camera : public Behaviour {
  MM_OBJECT(Camera, Behaviour)
 public:
  Camera() = default;

  void Awake() override;
  void OnDestroy() override;

  float fieldOfView() const { return fieldOfView_; }
  void set_fieldOfView(float v) { fieldOfView_ = v; }
  // Pixel width / pixel height until set; ResetAspect goes back to that.
  float aspect() const;
  void set_aspect(float a);
  void ResetAspect() { aspectSet_ = false; }
  bool orthographic() const { return orthographic_; }
  void set_orthographic(bool v) { orthographic_ = v; }
  float orthographicSize() const { return orthographicSize_; }
  void set_orthographicSize(float v) { orthographicSize_ = v; }
  float nearClipPlane() const { return nearClipPlane_; }
  void set_nearClipPlane(float v) { nearClipPlane_ = v; }
  float farClipPlane() const { return farClipPlane_; }
  void set_farClipPlane(float v) { farClipPlane_ = v; }

  float depth = -1;
  int cullingMask = -1;  // every layer
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
  std::array<float, 32> layerCullDistances{};  // 0: the far plane
  bool layerCullSpherical = false;
  DepthTextureMode depthTextureMode = DepthTextureMode::None;
  bool allowHDR = true;
  bool allowMSAA = true;

  // Normalised viewport rect inside the target; kept as set, clamped to 0..1 when used.
  Rect rect() const { return rect_; }
  void set_rect(const Rect& r) { rect_ = r; }
  // The rect in pixels of the target.
  Rect pixelRect() const;
  void set_pixelRect(const Rect& r);
  int pixelWidth() const;
  int pixelHeight() const;

  // The texture drawn into, or null for the screen; its size gives the pixel rect.
  Texture* targetTexture() const { return targetTexture_.get(); }
  void set_targetTexture(Texture* t) { targetTexture_ = t; }

  // Perspective (or orthographic) from the camera's values unless a matrix was set.
  Matrix4x4 projectionMatrix() const;
  void set_projectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix() { projectionSet_ = false; }
  // World to camera space (right-handed: z negated); set values hold until reset.
  Matrix4x4 worldToCameraMatrix() const;
  void set_worldToCameraMatrix(const Matrix4x4& m);
  void ResetWorldToCameraMatrix() { worldToCameraSet_ = false; }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  // z is the distance along the view axis in world units; negative behind the camera.
  Vector3 WorldToScreenPoint(const Vector3& p) const;
  Vector3 WorldToViewportPoint(const Vector3& p) const;
  Vector3 ViewportToWorldPoint(const Vector3& v) const;
  Vector3 ScreenToWorldPoint(const Vector3& s) const;
  Vector3 ScreenToViewportPoint(const Vector3& s) const;
  Vector3 ViewportToScreenPoint(const Vector3& v) const;
  // From the near plane, through the point.
  Ray ScreenPointToRay(const Vector3& s) const;
  Ray ViewportPointToRay(const Vector3& v) const;

  // Renders now, as the frame's step renders an enabled camera: OnPreCull and OnPreRender of the
  // camera object's behaviours; the clear by the clear flags, the renderers of the culling mask
  // inside the frustum marked visible, the render recorded with what it drew; the
  // post-processing chain; OnPostRender. A camera that is already rendering (a callback of its
  // own asking again) is refused with an error.
  bool Render();
  // Renders once as Render does, with `shader` in place of every renderer's shader (`tag` is the
  // replacement tag, recorded with it). False (logged) without a shader.
  bool RenderWithShader(Shader* shader, const std::string& tag);
  // Every later render of this camera uses `shader` as its replacement shader, until reset.
  void SetReplacementShader(Shader* shader, const std::string& tag);
  void ResetReplacementShader();
  // Renders the faces of `faceMask` (bit n: CubemapFace n) from the camera's position into the
  // cube, each with a 90-degree view along its axis. False (logged) without a usable cube.
  bool RenderToCubemap(Cubemap* cube, int faceMask = 63);
  // The frame's render step: every enabled camera by depth, after every renderer's visibility
  // was reset.
  static void RenderFrame();

  // The first enabled camera tagged "MainCamera" (lowest instance id), or null.
  static Camera* main();
  // Enabled cameras by depth (ties by instance id).
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();
  // Fills `out` without allocating once it has room; returns the count.
  static int GetAllCameras(std::vector<Camera*>& out);
  // The camera being rendered, null outside a render.
  static Camera* current();
  static void SetCurrent(Camera* c);

 private:
  // The target's size in pixels: the target texture, else the screen.
  void TargetSize(float& w, float& h) const;
  struct View;
  // The full render of one view: callbacks, the draw record and the post-processing chain.
  bool RenderWithHooks(View& view);
  int RenderView(const View& view);
  Vector3 CameraSpacePoint(float ndcX, float ndcY, float distance) const;

  float fieldOfView_ = 60;
  float orthographicSize_ = 5;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000;
  bool orthographic_ = false;
  float aspect_ = 1;
  bool aspectSet_ = false;
  Rect rect_{0, 0, 1, 1};
  Ref<Texture> targetTexture_;
  Matrix4x4 projection_;
  bool projectionSet_ = false;
  Matrix4x4 worldToCamera_;
  bool worldToCameraSet_ = false;
  Ref<Shader> replacementShader_;
  std::string replacementTag_;
  bool rendering_ = false;
};

}  // namespace engine
