#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RoleTestSupport.h"
#include "animation/ClipFixtures.h"
#include "core/HostTestSupport.h"
#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/core/Player.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace roletest {

// The scene manager as the roles see it.
class FakeScene : public RoleSceneQueries {
 public:
  bool exists = true;
  uint32_t selected = 0;
  uint64_t mainRoleId = 0;
  bool lowModel = false;
  uint32_t questBlur = 0;
  std::set<uint32_t> inBus;
  bool Exists() override { return exists; }
  uint32_t MainPlayerSelectId() override { return selected; }
  uint64_t MainPlayerRoleId() override { return mainRoleId; }
  bool IsOtherPlayerUseLowModel() override { return lowModel; }
  uint32_t QuestBlurRoleId() override { return questBlur; }
  bool IsRoleInBus(uint32_t id) override { return inBus.count(id) > 0; }
  RoleObject* mainPlayer = nullptr;
  int32_t mainPlayerStops = 0;
  RoleObject* MainPlayer() override { return mainPlayer; }
  void StopMainPlayerMove() override { ++mainPlayerStops; }
  // The bubbles asked for, as "<id>:<text>:<seconds>".
  std::vector<std::string> bubbles;
  void ShowBubbleText(uint32_t id, const std::string& text, float seconds) override {
    bubbles.push_back(std::to_string(id) + ":" + text + ":" + std::to_string(static_cast<int>(seconds)));
  }
};

// A presentation with low quality on or off, and a camera that follows `target` and keeps the
// main player's rides it hears of.
class FakePresentation : public IRolePresentation, public IRoleCamera {
 public:
  RoleObject* target = nullptr;
  bool lowQuality = false;
  std::vector<bool> rides;
  RoleObject* LookTarget() override { return target; }
  void OnRideHorse(bool ride) override { rides.push_back(ride); }
  bool IsLowQuality() override { return lowQuality; }
};

// Footprint trails that are recording parts on the role.
class FakeFootprints : public IRoleFootprints {
 public:
  engine::Component* AddStealthTrail(RoleObject& role, float) override { return Add(role, "FootStep"); }
  engine::Component* AddFireTrail(RoleObject& role, const std::string& path, float) override {
    PendingRolePart* part = Add(role, "CFootFireEffect");
    part->Record("Create(" + path + ")");
    return part;
  }
  void OnAddStep(engine::Component& trail, bool left) override {
    Record(trail, left ? "OnAddStep(true)" : "OnAddStep(false)");
  }
  void SetDestroy(engine::Component& trail) override { Record(trail, "SetDestroy"); }
  engine::Component* AddLandHorseFootEffect(RoleObject& role, const BaseObjectTab&, float) override {
    PendingRolePart* part = Add(role, "CFootLandHorseEffect");
    part->Record("Create");
    return part;
  }
  void OnLandHorseStep(engine::Component& effect, bool left) override {
    Record(effect, left ? "OnAddStep(true)" : "OnAddStep(false)");
  }
  void SetShowFootEffectState(engine::Component& effect, bool show) override {
    Record(effect, show ? "SetShowFootEffectState(true)" : "SetShowFootEffectState(false)");
  }

 private:
  static PendingRolePart* Add(RoleObject& role, const char* kind) {
    auto* part = role.gameObject()->AddComponent<PendingRolePart>();
    part->Kind = kind;
    return part;
  }
  static void Record(engine::Component& trail, const char* call) {
    if (auto* part = dynamic_cast<PendingRolePart*>(&trail)) part->Record(call);
  }
};

inline std::string Columns(const std::vector<std::string>& cols) {
  std::string out;
  for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "\t" : "") + cols[i];
  return out;
}

// One engine with the role pool on the scene manager's object, a main camera at the origin looking
// along +z, the scene queries and presentation of the test, and the description "hero.txt": a
// skeleton with the bones "Bip001" and "chest", a skinned body and a rigid head, both with a
// tintable material.
class RoleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    RolesPorts::SetRoleRes(&res);
    RolesPorts::SetPresentation(&presentation);
    RolesPorts::SetCamera(&presentation);
    RolesPorts::SetFootprints(&footprints);
    RoleModelConfig::Install(&config);
    RolesPorts::SetSceneQueries(&scene);
    engine::GameObject* bone = engine::GameObject::Create("hero_bone");
    engine::GameObject* bip = engine::GameObject::Create("Bip001");
    bip->transform()->SetParent(bone->transform(), false);
    bip->transform()->set_localPosition(engine::Vector3(0, 1, 0));
    engine::GameObject::Create("chest")->transform()->SetParent(bip->transform(), false);
    res.assets["hero_bone.prefab"] = bone;
    auto* shader = engine::Object::New<engine::Shader>("Role/Body");
    auto* mat = engine::Object::New<engine::Material>(shader);
    mat->SetColor("_Color", engine::Color(1, 1, 1, 1));
    res.assets["part.mat"] = mat;
    res.assets["part.mesh"] = engine::Object::New<engine::Mesh>();
    res.assets["ns.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 1, 0}), "ns.clip");
    config.roles["hero.txt"] =
        Description(Columns({"hero", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt|head.txt"}));
    config.models["body.txt"] = Part("body", 1, 1);
    config.models["head.txt"] = Part("head", 2, 1, false);
    for (const char* name : {"body.txt", "head.txt"}) config.models[name]->MeshResPath = "part.mesh";
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    pool = engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
  }
  void TearDown() override { LogManager::ResetForTests(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(0.02);
  }
  // One visibility tick of every pooled role in use, in the next frame, and the frame after it
  // (where a load it started finishes).
  void Tick() {
    for (const RoleObjectPool::Entry& e : pool->RolePool)
      if (auto* ro = e.inUse ? dynamic_cast<RoleObject*>(e.role.get()) : nullptr) ro->ForceUpdateShowType();
    Step(2);
  }

  RoleObject* Monster(engine::Vector3 at, std::shared_ptr<MonsterTab> tab = nullptr,
                      ConstDefine::NpcType type = ConstDefine::NpcType::Monster) {
    RoleObject* ro = RoleObject::CreateMonster("hero.txt", std::nullopt, 0, std::move(tab), type, 1, 1);
    ro->transform()->set_position(at);
    return ro;
  }
  static std::shared_ptr<MonsterTab> Row(bool showName, bool canSelect, int32_t tabId = 7) {
    auto row = std::make_shared<MonsterTab>();
    row->TabId = tabId;
    row->ShowName = showName;
    row->CanSelect = canSelect;
    return row;
  }
  static PendingRolePart* PartOf(engine::Component* c) { return dynamic_cast<PendingRolePart*>(c); }
  static std::vector<std::string> CallsOf(engine::Component* c) {
    PendingRolePart* part = PartOf(c);
    return part ? part->Calls : std::vector<std::string>{};
  }
  // Loads the role's description at once and runs the frame that finishes it. The role's first
  // visibility tick falls at a random point of its first half second; when it falls in that frame
  // it loads the surface again (nothing was loaded through it yet), and that load has its own
  // frame to finish in.
  void LoadNow(RoleObject* ro) {
    ro->LoadSurface("hero.txt");
    const int32_t load = ro->LoadCount;
    const int64_t ticks = ro->VisibilityTicks();
    Step();
    if (ro->VisibilityTicks() != ticks && ro->LoadCount != load) Step();
    ASSERT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
  }

  FakeRoleRes res;
  FakeModelConfig config;
  FakeScene scene;
  FakePresentation presentation;
  FakeFootprints footprints;
  engine::Engine engine;
  engine::Player player{engine};
  engine::Camera* camera = nullptr;
  RoleObjectPool* pool = nullptr;
};

}  // namespace roletest
