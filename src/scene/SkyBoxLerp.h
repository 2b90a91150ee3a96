#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

// The sky box's cross-fade: the sky picture and the sky's fog blend over 3 s of game time into
// the sky the area map switches to. After a fade the end state stands in the "1" slots of the
// sky material with "_Lerp" back at 0.
class SkyBoxLerp : public engine::Behaviour {
  MM_OBJECT(SkyBoxLerp, engine::Behaviour)
 public:
  static constexpr const char* kShader = "Vendrake/QZSkyBoxLerp";
  static constexpr float kFadeSeconds = 3;
  // The sky fader made last.
  static inline engine::PerEngine<engine::Ref<SkyBoxLerp>> Instance;

  float FogStartHeight = 500;
  float FogHeight = 500;
  float FogPower = 0.5f;
  // The sky pictures by sky index; entry 0 is the first sky.
  std::vector<engine::Ref<engine::Texture>> textures;
  engine::Ref<engine::Material> curMat;
  bool isLerp = false;
  float lerpStartTime = 0;
  int32_t curIndex = -1;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // "_FogColor1" from the scene's fog colour and "_Fog1" from the three fog fields.
  void Init();
  // A fade to sky `index` from (f1, fog1) to (f2, fog2); an index outside the pictures does
  // nothing. A fade under way hands its target picture over as the new start.
  void Change(int32_t index, engine::Color f1, engine::Color f2, engine::Vector3 fog1, engine::Vector3 fog2);
  float GetLerp() const;
  engine::Color GetColor() const;
  engine::Vector3 GetSky() const;
  void SetLerp(float f);
  void SetColor(engine::Color c);
  void SetSky(engine::Vector3 v);
};
