/*
 * Blends the sky picture and its fog on one material that Awake creates and puts on the object's
 * mesh renderer. Change fills the start and target slots and raises isLerp; Update then advances
 * "_Lerp" each frame and finally moves the target into the start slots. The fade's state is split
 * between that material and the fields isLerp and lerpStartTime, so Change and Update do nothing
 * without the material.
 */
#include "scene/SkyBoxLerp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Vector4.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"
#include "scene/SceneModule.h"

using engine::Color;
using engine::Vector3;
using engine::Vector4;

void SkyBoxLerp::Awake() {
  Instance = this;
  curMat = engine::Object::New<engine::Material>(ResourceManager::FindShader(kShader));
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->set_sharedMaterial(curMat.get());
  // An empty list leaves the picture null; curIndex stays -1 until the first accepted Change, even
  // though entry 0 is set here.
  curMat->SetTexture("_MainTex", textures.empty() ? nullptr : textures.front().get());
  curMat->SetFloat("_Lerp", 0);
  Init();
}

void SkyBoxLerp::OnDestroy() {
  // A fader made later may have taken the slot, so only the current holder clears it.
  if (Instance.get() == this) Instance.reset();
  if (engine::Material* m = curMat.get()) engine::Object::Destroy(m);
}

void SkyBoxLerp::Init() {
  if (engine::Material* m = curMat.get()) {
    m->SetColor("_FogColor1", engine::RenderSettings::state().fogColor);
    m->SetVector("_Fog1", Vector4(FogStartHeight, FogHeight, FogPower, 0));
  }
}

void SkyBoxLerp::Update() {
  engine::Material* m = curMat.get();
  if (!isLerp || !m) return;
  const float now = engine::Time::time();
  // A fade started at 10 s gives 0.5 at 11.5 s; from 13 s on, the closing steps below run instead.
  if (now < lerpStartTime + kFadeSeconds) {
    m->SetFloat("_Lerp", (now - lerpStartTime) / kFadeSeconds);
    return;
  }
  isLerp = false;
  m->SetFloat("_Lerp", 0);
  // The target slots keep their values, so a following Change can overwrite them freely.
  m->SetTexture("_MainTex", m->GetTexture("_BackTex"));
  m->SetColor("_FogColor1", m->GetColor("_FogColor2"));
  m->SetVector("_Fog1", m->GetVector("_Fog2"));
}

void SkyBoxLerp::Change(int32_t index, Color f1, Color f2, Vector3 fog1, Vector3 fog2) {
  engine::Material* m = curMat.get();
  // Rejected before any state changes, so a running fade carries on; the sign test must precede
  // the unsigned cast.
  if (!m || index < 0 || static_cast<std::size_t>(index) >= textures.size()) return;
  const float now = engine::Time::time();
  if (!isLerp) {
    lerpStartTime = now;
  } else {
    // The interrupted fade's target becomes the start; the new fade stands 1 - e seconds into
    // its course, e being how long the interrupted one ran.
    m->SetTexture("_MainTex", m->GetTexture("_BackTex"));
    lerpStartTime = 2 * now - 1 - lerpStartTime;
  }
  // Must follow the handover above, which still needs the old target picture.
  m->SetTexture("_BackTex", textures[static_cast<std::size_t>(index)].get());
  m->SetColor("_FogColor1", f1);
  m->SetColor("_FogColor2", f2);
  m->SetVector("_Fog1", Vector4(fog1.x, fog1.y, fog1.z, 0));
  m->SetVector("_Fog2", Vector4(fog2.x, fog2.y, fog2.z, 0));
  isLerp = true;
  // Set when the fade starts, so it names the sky being approached, not one already reached.
  curIndex = index;
}

float SkyBoxLerp::GetLerp() const { return curMat.get() ? curMat->GetFloat("_Lerp") : 0; }
Color SkyBoxLerp::GetColor() const { return curMat.get() ? curMat->GetColor("_FogColor1") : Color(1, 1, 1, 1); }
Vector3 SkyBoxLerp::GetSky() const {
  if (!curMat.get()) return Vector3(0, 0, 0);
  const Vector4 v = curMat->GetVector("_Fog1");
  return Vector3(v.x, v.y, v.z);
}
// Lasts only until the next Update while a fade runs, which recomputes the value from the clock.
void SkyBoxLerp::SetLerp(float f) {
  if (curMat.get()) curMat->SetFloat("_Lerp", f);
}
void SkyBoxLerp::SetColor(Color c) {
  if (curMat.get()) curMat->SetColor("_FogColor1", c);
}
void SkyBoxLerp::SetSky(Vector3 v) {
  if (curMat.get()) curMat->SetVector("_Fog1", Vector4(v.x, v.y, v.z, 0));
}

void ReflectSkyBoxLerp() {
  using L = SkyBoxLerp;
  engine::Reflect<L>()
      .StaticProp("Instance", [] { return L::Instance.get(); })
      .Field("FogStartHeight", &L::FogStartHeight)
      .Field("FogHeight", &L::FogHeight)
      .Field("FogPower", &L::FogPower)
      .Prop("textures",
            [](L& l) {
              std::vector<engine::Texture*> out;
              for (const auto& t : l.textures) out.push_back(t.get());
              return out;
            },
            [](L& l, const std::vector<engine::Texture*>& v) {
              // Replaces the list only: the material keeps its current pictures, and curIndex is
              // not adjusted.
              l.textures.clear();
              for (engine::Texture* t : v) l.textures.emplace_back(t);
            })
      .Field("isLerp", &L::isLerp)
      .Field("curIndex", &L::curIndex)
      .Method("Init", &L::Init)
      .Method("Change", &L::Change)
      .Method("GetLerp", &L::GetLerp)
      .Method("GetColor", &L::GetColor)
      .Method("GetSky", &L::GetSky)
      .Method("SetLerp", &L::SetLerp)
      .Method("SetColor", &L::SetColor)
      .Method("SetSky", &L::SetSky);
}
