/*
 * Loads the textures and font that head displays share and keeps the displays by id. Awake
 * publishes the instance, loads the resources, and then subscribes to the font's rebuild event;
 * OnDestroy undoes the subscription and the instance. In between, Update closes the count of
 * rebuilds that displays add up during a frame.
 */
#include "hud/HeadNameManager.h"

#include <algorithm>
#include <string>

#include "core/ConstDefine.h"
#include "engine/font/Font.h"
#include "engine/render/Texture.h"
#include "hud/HeadName.h"
#include "resource/ResourceManager.h"

namespace {

using Texture = engine::Ref<engine::Texture2D>;
using P = ConstDefine::ResourcePaht;

}  // namespace

void HeadNameManager::Awake() {
  Instance = engine::Ref<HeadNameManager>(this);
  InitRes();
  InitUIExpressionAtlas();
  fontRebuilt_ = engine::Delegate<void(engine::Font*)>::Member(this, &HeadNameManager::OnRebuildFontTexture);
  engine::Font::textureRebuilt() += fontRebuilt_;
}

void HeadNameManager::OnDestroy() {
  engine::Font::textureRebuilt() -= fontRebuilt_;
  // A newer manager may already have taken the slot, and its registration must survive the end of
  // this one.
  if (Instance.get() == this) Instance.reset();
}

void HeadNameManager::InitRes() {
  ResourceManager* resources = ResourceManager::Instance.get();
  // A path that yields nothing, or an object that is not a 2D texture, becomes an empty reference.
  const auto load = [resources](const char* path) {
    return Texture(resources ? dynamic_cast<engine::Texture2D*>(resources->LoadNow(path)) : nullptr);
  };
  HpFriend = load(P::HpFriendTexture);
  HpEnemy = load(P::HpEnemyTexture);
  HpSheild = load(P::HpShieldTexture);
  HpBack = load(P::HpBackTexture);
  Camp1 = load(P::CampTexture1);
  Camp2 = load(P::CampTexture2);
  NpcIconAccept = load(P::QuestNpcIconAccept);
  NpcIconFinish = load(P::QuestNpcIconFinish);
  NpcIconFinishGrey = load(P::QuestNpcIconFinishGrey);
  NpcIconAcceptRed = load(P::QuestNpcIconAcceptRed);
  HardMonsterIcon = load(P::HardMonsterIcon);
  BossIcon = load(P::BossIcon);
  WorldBossIcon = load(P::WorldBossIcon);
  BubbleRect = load(P::BubbleRect);
  // The font is preloaded into the object cache at start and never released.
  font = engine::Ref<engine::Font>(resources ? dynamic_cast<engine::Font*>(resources->LoadFromCache(P::UIFont1)) : nullptr);
}

void HeadNameManager::AddHeadName(int32_t id, HeadName* display) {
  allHeadName.try_emplace(id, engine::Ref<HeadName>(display));
}

void HeadNameManager::DeleteHeadName(int32_t id) { allHeadName.erase(id); }

void HeadNameManager::Update() {
  // The maximum is taken before the reset, or the finished frame's count would be lost.
  MostRebuildsInAFrame = std::max(MostRebuildsInAFrame, HeadName::CreateCountThisFrame());
  HeadName::CreateCountThisFrame() = 0;
}
