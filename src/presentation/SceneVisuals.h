#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class RenderTexture;
class Texture2D;
}  // namespace engine

// The screen-grab object beside the image-effect controller: a zero-area triangle drawn with the
// grab shader, shown only while live effects need the grabbed screen (and while switched on).
class Distortion : public engine::Behaviour {
  MM_OBJECT(Distortion, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<Distortion>> Instance;
  static constexpr const char* kShader = "Vendrake/DistortGrab";
  engine::Ref<engine::GameObject> mObject;
  bool Active = false;

  void SetActive(bool active);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Mesh> mesh_;
};

// Bends a flat mesh over the ground: each vertex's local z becomes the ground's rise under it
// (clamped to ±3) plus a 0.1 lift, divided by the object's scale. Refreshed when enabled and
// late in a frame after a move of 0.01 units or a turn of the parent by about 25 degrees.
class PlaneToTerrain : public engine::Behaviour {
  MM_OBJECT(PlaneToTerrain, engine::Behaviour)
 public:
  static constexpr float kClamp = 3;
  static constexpr float kLift = 0.1f;
  static constexpr float kMoveSq = 1e-4f;
  static constexpr float kTurnDot = 0.9025f;

  engine::Ref<engine::Mesh> curMesh;
  std::vector<engine::Vector3> curVertices;
  engine::Vector2 lastPos{0, 0};
  engine::Vector3 lastForward{0, 0, 0};
  float scale = 1;
  float InverseScale = 1;
  // Times the ground heights were read again.
  int Refreshes = 0;

  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
};

// Drops its object onto the terrain under it (a ray down from 10000 above, terrain layer only),
// lifted by `yOffset`; a miss leaves it where it is.
class ObjSetOnTerr : public engine::Behaviour {
  MM_OBJECT(ObjSetOnTerr, engine::Behaviour)
 public:
  float yOffset = 0;
  void SetObjToTerrain();
  void Start() override { SetObjToTerrain(); }
};

// Keeps its object's world rotation as it was when the component was made.
class NoRotation : public engine::Behaviour {
  MM_OBJECT(NoRotation, engine::Behaviour)
 public:
  engine::Quaternion WorldRotation = engine::Quaternion::identity();
  void Awake() override;
  void LateUpdate() override;
};

// Placed by scene assets; does nothing.
class ChangeLightMap : public engine::Behaviour {
  MM_OBJECT(ChangeLightMap, engine::Behaviour)
};

// Renders its camera without the scene's fog.
class NoFog : public engine::Behaviour {
  MM_OBJECT(NoFog, engine::Behaviour)
 public:
  bool isHaveFogInScene = false;
  void Start() override;
  void OnPreRender() override;
  void OnPostRender() override;
  // After each scene load.
  void OnSceneLoaded();
  void OnDestroy() override;

 private:
  using SceneLoaded = engine::Event<engine::Scene*, engine::LoadSceneMode>::Handler;
  SceneLoaded onLoaded_;
};

// Volumetric fog boxes (the children of the scene object "Fog"), drawn after its camera renders:
// the box depth into a screen-size texture, then the fog's two passes.
class VolumeFog : public engine::Behaviour {
  MM_OBJECT(VolumeFog, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<VolumeFog>> Instance;
  bool Active = false;
  std::vector<engine::Ref<engine::GameObject>> fogBoxes;
  std::vector<engine::Ref<engine::Mesh>> fogMesh;
  std::vector<engine::Ref<engine::Material>> fogMaterial;
  engine::Ref<engine::Material> depthMat;
  engine::Ref<engine::RenderTexture> rt;

  void SetActive(bool active);
  void OnScreenSizeChange(int width, int height);

  void Awake() override;
  void LateUpdate() override;
  void OnPostRender() override;
  void OnDestroy() override;

 private:
  void ReleaseTargets();
};

// The old-photograph look of a cutscene camera, faded in from `Begin` and out from `End`.
class OldPhoto : public engine::Behaviour {
  MM_OBJECT(OldPhoto, engine::Behaviour)
 public:
  static constexpr float kNotYet = 3.4028235e38f;
  static constexpr const char* kShader = "Hidden/OldPhoto";
  static constexpr const char* kMask = "GUIResource/UITexture/ImageEffect/OldphotoMask.png";
  engine::Ref<engine::Material> mat;
  engine::Ref<engine::Texture2D> maskTex;
  float BeginTime = kNotYet, EndTime = kNotYet;
  float BeginFadeTime = 1, EndFadeTime = 1;

  void Begin(float time);
  void End(float time);
  // The fade value the next image is drawn with; negative while the image is only copied.
  float FadeNow() const;

  void Awake() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;
};

// Fades its camera's image over one second: toward 0 while `clamp0`, toward 1 otherwise.
class BgFadeChange : public engine::Behaviour {
  MM_OBJECT(BgFadeChange, engine::Behaviour)
 public:
  static constexpr const char* kShader = "Hidden/BgFadeChange";
  engine::Ref<engine::Material> material;
  float power = 1;

  bool clamp0() const { return _clamp0; }
  void set_clamp0(bool on);

  void Start() override;
  void Update() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;

 private:
  bool _clamp0 = true;
};

void ReflectSceneVisuals();
