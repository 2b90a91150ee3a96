#include "presentation/LoadAndPlayEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "presentation/EffectManager.h"
#include "presentation/PresentationModule.h"

void LoadAndPlayEffect::Play(const std::string& path, float time, const engine::Vector3& pos) {
  if (bIsPlaying) return;
  bIsPlaying = true;
  strPath = path;
  localPos = pos;
  visableEndTime = engine::Time::time() + time;
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return;  // nothing comes; the end clears the mark
  engine::Ref<LoadAndPlayEffect> self(this);
  const int32_t play = ++play_;
  pool->LoadEffect(path, engine::Variant(), AsyncLoadCallBack([self, play](engine::Variant, engine::Object* asset) {
    auto* instance = dynamic_cast<engine::GameObject*>(asset);
    if (LoadAndPlayEffect* player = self.get()) player->OnEffect(play, instance);
    else if (instance) instance->SetActive(false);
  }));
}

void LoadAndPlayEffect::OnEffect(int32_t play, engine::GameObject* instance) {
  if (!instance) return;
  if (!bIsPlaying || play != play_) {
    // Its time ended before it came and its use was given back: idle, the pool may lend it again.
    instance->SetActive(false);
    return;
  }
  mEffectObj = instance;
  instance->transform()->SetParent(transform(), false);
  instance->transform()->set_localPosition(localPos);
  instance->transform()->set_localScale(engine::Vector3::one());
}

void LoadAndPlayEffect::Update() {
  if (!bIsPlaying || engine::Time::time() < visableEndTime) return;
  engine::GameObject* held = mEffectObj.get();
  mEffectObj = nullptr;
  bIsPlaying = false;
  // Null gives back the use of an effect that has not come.
  if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(strPath, held);
}

void ReflectLoadAndPlayEffect() { engine::Reflect<LoadAndPlayEffect>(); }
