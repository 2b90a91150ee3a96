#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class RenderTexture;
class Texture2D;
}  // namespace engine

// Shafts of sunlight and their shadows. An orthographic camera along the light of the scene's
// "Sun" renders the terrain, far trees and far buildings into the static shadow, again only when
// the main player nears the edge of the area it covers; each frame a shadow pass over that depth
// map, the camera's depth and a noise texture adds to a half-size light term kept between frames,
// which is blurred and drawn over the frame in the light's colour.
class GodRay {
 public:
  static inline engine::PerEngine<GodRay*> Instance;
  static constexpr int kShadowSize = 1024;
  static constexpr int kNoiseSize = 128;
  static constexpr float kTurnDot = 0.9999f;
  static constexpr float kTurnHold = 0.4f;

  GodRay();
  ~GodRay();

  // Always cleans up first; on: render textures, noise, shadow camera and materials.
  void SetActive(bool active);
  // The area's shafts: stored, and given to the materials that exist; never rebuilds anything.
  void SetLight(const engine::Color& color, float power, bool active);
  void OnScreenSizeChange(int width, int height);
  // The hook's first step, on the source image.
  void Draw(engine::RenderTexture* source);
  void Clear();
  // The static shadow around `lastStaticShadowPos`.
  void RenderStaticShadow();

  // The light term kept between frames, half the screen's size; the static shadow's depth map.
  static engine::RenderTexture* LightTermTexture(int width, int height);
  static engine::RenderTexture* MakeShadowTexture();
  // The shared noise: kNoiseSize squared grey values from the run's seeded generator.
  static engine::Texture2D* MakeNoise();
  // The disabled orthographic camera of the static shadow over terrain and far scenery, `range`
  // half across, clipped as `main` is (when there is one).
  static engine::GameObject* MakeShadowCamera(engine::Camera* main, float range);

  // The materials and the half-size light term kept between frames.
  struct Passes {
    engine::Material* shadow;
    engine::Material* blur;
    engine::Material* godRay;
    engine::RenderTexture* lightTerm;
  };
  // The view's last position and direction and when it last turned, kept by the caller.
  struct ViewTurn {
    engine::Vector3& lastPosition;
    engine::Vector3& lastDir;
    float& cameraRoatationTime;
  };
  // The frame's passes over `source` as seen from `main`: the shadow pass adds to the light term,
  // which is blurred into a half-size temporary and drawn over `source` in the light's colour.
  static void DrawLightPasses(engine::RenderTexture* source, engine::Camera& main, const Passes& passes, ViewTurn turn);

  engine::Ref<engine::RenderTexture> shadowRT, shadowAddRT;
  engine::Ref<engine::Texture2D> randomTex;
  engine::Ref<engine::Material> matShadow, matGodRay, matBlur;
  engine::Ref<engine::GameObject> shadowCamera;
  engine::Vector2 lastStaticShadowPos{-1000, -1000};
  float lightDistance = 200;
  engine::Vector3 LightPos{520, 364.7f, 575};
  engine::Vector3 LightDirection;
  engine::Color LightColor{0.3f, 0.5f, 1, 1};
  float LightPower = 2;
  float LightScatter = 0.5f;
  float LightPerviousnessRate = 0.001f;
  float ShadowRange = 150;
  bool findLight = false;
  bool activeLight = true;
  engine::Vector3 lastPosition{0, 0, 0}, lastDir{0, 0, 0};
  float cameraRoatationTime = 0;
  // Static-shadow renders since the set-up.
  int staticShadowRenders = 0;

 private:
  void SetUp();
  void SetLightValues();
  engine::Camera* ShadowCamera() const;
};
