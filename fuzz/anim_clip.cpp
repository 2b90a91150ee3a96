// Compressed clip assets and the skeletal player sampling them on a skeleton of the clip's bones.
#include "FuzzSupport.h"
#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"

// One mode byte steers the whole run: bit 0 the bone layout, bit 1 an early InitDataAll, bits 2
// and 3 the step length, the high four bits the wrap mode. The clip comes first because its bone
// names build the hierarchy that the player then animates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  engine::AssetLoadContext ctx;
  ctx.name = "assets/anim/fuzz.clip";
  ctx.bytes = in.TakeBytes();
  std::string error;
  auto* clip = dynamic_cast<AnimationClipEx*>(LoadAnimationClipExAsset(ctx, error));
  if (!clip) return 0;
  // A skeleton of the clip's bones, in a chain below one root.
  engine::GameObject* root = engine::GameObject::Create("role");
  engine::Transform* parent = root->transform();
  // At most 64 bones are made. With bit 0 clear, parent stays the root and the bones are siblings.
  for (std::size_t i = 0; i < clip->BoneNames.size() && i < 64; ++i) {
    engine::GameObject* bone = engine::GameObject::Create(clip->BoneNames[i]);
    bone->transform()->SetParent(parent, false);
    if (mode & 1) parent = bone->transform();
  }
  auto* anim = root->AddComponent<AnimationEx>();
  anim->AddClip(clip, "a");
  constexpr engine::WrapMode kModes[] = {engine::WrapMode::Default, engine::WrapMode::Once, engine::WrapMode::Loop,
                                         engine::WrapMode::PingPong, engine::WrapMode::ClampForever};
  // For example, mode 0x70 gives 7 % 5 = 2, which is Loop.
  if (AnimationStateEx* s = (*anim)["a"]) s->wrapMode = kModes[(mode >> 4) % 5];
  if (mode & 2) clip->InitDataAll();
  anim->Play("a");
  engine::Player player(session.engine());
  for (int i = 0; i < 12; ++i) {
    // Bits 2 and 3 give steps of 0.05 to 0.2 seconds. The cross-fade below tests bit 3 too, so it
    // only occurs with steps of 0.15 or 0.2.
    player.Step(0.05 * ((mode >> 2 & 3) + 1));
    if (i == 5 && (mode & 8)) anim->CrossFade("a", 0.1f);
  }
  return 0;
}
