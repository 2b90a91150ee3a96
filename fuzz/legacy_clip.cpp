// Legacy clips (.anim, JSON) played by the Animation component on an object whose component
// takes the clips' events: the first byte picks the wrap mode, the speed and a cross-fade.
#include "FuzzSupport.h"
#include "engine/anim/AnimLoaders.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"

namespace {

// Takes events with no parameter, a string, an int or a float.
class EventTaker : public engine::Behaviour {
  MM_OBJECT(EventTaker, engine::Behaviour)
 public:
  int calls = 0;
  void OnBare() { ++calls; }
  void OnText(const std::string&) { ++calls; }
  void OnInt(int) { ++calls; }
  void OnFloat(float) { ++calls; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Reflect<EventTaker>()
      .Method("OnBare", &EventTaker::OnBare)
      .Method("OnText", &EventTaker::OnText)
      .Method("OnInt", &EventTaker::OnInt)
      .Method("OnFloat", &EventTaker::OnFloat);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  engine::AssetLoadContext ctx;
  ctx.name = "assets/anim/fuzz.anim";
  ctx.bytes = in.TakeBytes();
  std::string error;
  auto* clip = dynamic_cast<engine::AnimationClip*>(engine::LoadAnimationClip(ctx, error));
  if (!clip) return 0;
  engine::GameObject* go = engine::GameObject::Create("role");
  go->AddComponent<EventTaker>();
  go->SetActive(false);
  auto* anim = go->AddComponent<engine::Animation>();
  anim->playAutomatically = false;
  anim->AddClip(clip, "a");
  go->SetActive(true);
  constexpr engine::WrapMode kModes[] = {engine::WrapMode::Default, engine::WrapMode::Once, engine::WrapMode::Loop,
                                         engine::WrapMode::PingPong, engine::WrapMode::ClampForever};
  if (!anim->Play("a")) return 0;
  if (engine::AnimState* s = (*anim)["a"]) {
    if (mode & 0x80) s->wrapMode = kModes[(mode >> 4) % 5];
    constexpr float kSpeeds[] = {1, -1, 4, 1000};
    s->speed = kSpeeds[(mode >> 2) & 3];
  }
  engine::Player player(session.engine());
  for (int i = 0; i < 12; ++i) {
    player.Step(1.0 / 30);
    if (i == 5 && (mode & 1)) anim->CrossFade("a", 0.1f);
    if (i == 8 && (mode & 2)) anim->Play("a");
  }
  return 0;
}
