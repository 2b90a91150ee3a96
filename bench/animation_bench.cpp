// Skeletal playback cost: 100 roles of 60 bones with 3 states each, sampled from compressed clips
// and blended, against the same keys stored as plain floats with the same lerp and slerp.
// Counters report heap allocations per frame (operator new calls inside the timed loop).
// Also the players' animation controller: 100 player roles switching between standing, running
// and a requested clip every second, controller and clip player each frame, against the clip
// player alone switching the same clips on the same bones. And the monsters' controller: 500
// monsters standing in a pose whose relax clip comes every 3 s, controller and clip player each
// frame, against the clip player alone playing the same clips on the same schedule; and the
// monster table's lookup through the scripts against a C++ map lookup of the same row.
#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "animation/AnimationController.h"
#include "animation/AnimationControllerMonster.h"
#include "animation/AnimationStateConfig.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "core/LuaManager.h"
#include "engine/core/Module.h"
#include "engine/math/Mathf.h"
#include "roles/BaseObjectTab.h"
#include "roles/MonsterConfig.h"
#include "roles/RolesModule.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "BenchScriptSource.h"
#include "BenchSupport.h"
#include "RoleBenchAssets.h"

namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

constexpr int kRoles = 100;
constexpr int kBones = 60;
constexpr int kFrames = 61;  // 2 s at 30 frames a second
constexpr float kLength = 2.0f;
constexpr float kDt = 1.0f / 30;
const char* kStates[3] = {"run", "attack", "hit"};

uint32_t g_seed = 12345;
uint16_t Code() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<uint16_t>(g_seed >> 16);
}

// Every bone has position, rotation and scale keys on every second frame.
CompressedClipAsset MakeClip() {
  CompressedClipAsset c;
  c.FrameCount = kFrames;
  c.Length = kLength;
  for (int b = 0; b < kBones; ++b) {
    c.BoneNames.push_back("b" + std::to_string(b));
    PositionCurve p;
    RotationCurve r;
    ScaleCurve s;
    for (int f = 0; f < kFrames; f += 2) {
      p.FrameIndex.push_back(static_cast<uint16_t>(f));
      r.FrameIndex.push_back(static_cast<uint16_t>(f));
      s.FrameIndex.push_back(static_cast<uint16_t>(f));
      p.Value.insert(p.Value.end(), {Code(), Code(), Code()});
      // Near-unit rotations: small x, y, z and w close to 1.
      auto half = [](uint16_t lo, uint16_t hi) { return static_cast<int32_t>(lo | (static_cast<uint32_t>(hi) << 16)); };
      r.Value.push_back(half(static_cast<uint16_t>(32768 + Code() % 4000), static_cast<uint16_t>(32768 + Code() % 4000)));
      r.Value.push_back(half(static_cast<uint16_t>(32768 + Code() % 4000), static_cast<uint16_t>(65000 + Code() % 535)));
      s.Value.push_back(static_cast<uint16_t>(32768 + Code() % 2000));
    }
    c.PositionCurves.push_back(p);
    c.RotationCurves.push_back(r);
    c.ScaleCurves.push_back(s);
    c.PositionBoneIndex.push_back(static_cast<int16_t>(b));
    c.RotationBoneIndex.push_back(static_cast<int16_t>(b));
    c.ScaleBoneIndex.push_back(static_cast<int16_t>(b));
    c.IsCrossFade.push_back(true);
  }
  return c;
}

// The same keys decoded once into floats.
struct PlainCurves {
  std::vector<float> pos, rot, scale;  // 3, 4 and 1 floats a key
};
struct PlainClip {
  const AnimationClipEx* clip;  // frame-to-key tables and key frames, shared with the compressed form
  std::vector<PlainCurves> bones;
};

PlainClip Decode(const AnimationClipEx* clip) {
  PlainClip out{clip, {}};
  for (int b = 0; b < kBones; ++b) {
    PlainCurves pc;
    const PositionCurve& p = clip->PositionCurves[static_cast<std::size_t>(b)];
    const RotationCurve& r = clip->RotationCurves[static_cast<std::size_t>(b)];
    const ScaleCurve& s = clip->ScaleCurves[static_cast<std::size_t>(b)];
    for (std::size_t k = 0; k < p.FrameIndex.size(); ++k) {
      Vector3 v = AnimationClipEx::UnCompressPosition(p, k);
      Quaternion q = AnimationClipEx::UnCompressQuaternion(r.Value[2 * k], r.Value[2 * k + 1]);
      pc.pos.insert(pc.pos.end(), {v.x, v.y, v.z});
      pc.rot.insert(pc.rot.end(), {q.x, q.y, q.z, q.w});
      pc.scale.push_back(AnimationClipEx::UnCompressScale(s.Value[k]));
    }
    out.bones.push_back(std::move(pc));
  }
  return out;
}

// The obvious sampler over float keys: same key lookup, same interpolation.
BoneSample SamplePlain(const PlainClip& pc, int b, float time) {
  BoneSample out;
  const AnimationClipEx& clip = *pc.clip;
  const PlainCurves& c = pc.bones[static_cast<std::size_t>(b)];
  const int frame = clip.FrameAt(time);
  AnimationClipEx::KeySpan s;
  if (clip.FindKeys(clip.PositionCurves[static_cast<std::size_t>(b)], frame, time, s)) {
    const float* a = &c.pos[s.k * 3u];
    const float* n = &c.pos[s.n * 3u];
    out.position = Vector3::Lerp({a[0], a[1], a[2]}, {n[0], n[1], n[2]}, s.t);
    out.hasPosition = true;
  }
  if (clip.FindKeys(clip.RotationCurves[static_cast<std::size_t>(b)], frame, time, s)) {
    const float* a = &c.rot[s.k * 4u];
    const float* n = &c.rot[s.n * 4u];
    out.rotation = Quaternion::Slerp({a[0], a[1], a[2], a[3]}, {n[0], n[1], n[2], n[3]}, s.t);
    out.hasRotation = true;
  }
  if (clip.FindKeys(clip.ScaleCurves[static_cast<std::size_t>(b)], frame, time, s)) {
    out.scale = engine::Mathf::Lerp(c.scale[s.k], c.scale[s.n], s.t);
    out.hasScale = true;
  }
  out.isCrossFade = true;
  return out;
}

void Blend(Transform& t, const BoneSample& s, float w) {
  if (s.hasPosition) t.set_localPosition(Vector3::Lerp(t.localPosition(), s.position, w));
  if (s.hasRotation) t.set_localRotation(Quaternion::Slerp(t.localRotation(), s.rotation, w));
  if (s.hasScale) t.set_localScale(Vector3::Lerp(t.localScale(), Vector3(s.scale, s.scale, s.scale), w));
}

// 100 skeletons (bone i under bone (i - 1) / 2), each playing a full-body run on layer 1, a mix at
// b1 on layer 3 and a mix at b5 on layer 4, all three in a long cross-fade so every bone blends.
struct World {
  engine::Engine engine;
  std::vector<AnimationClipEx*> clips;
  std::vector<PlainClip> plain;
  std::vector<AnimationEx*> players;
  std::vector<std::vector<Transform*>> bones;       // per role, by bone number
  std::vector<std::vector<int>> owner;              // per role and bone: the writing state
  float time[3] = {0, 0, 0};

  World() {
    for (int s = 0; s < 3; ++s) {
      AnimationClipEx* clip = AnimationClipEx::Create(MakeClip(), kStates[s]);
      clip->InitDataAll();
      clips.push_back(clip);
      plain.push_back(Decode(clip));
    }
    for (int r = 0; r < kRoles; ++r) {
      engine::GameObject* root = engine::GameObject::Create("role");
      std::vector<Transform*> list;
      for (int b = 0; b < kBones; ++b) {
        engine::GameObject* go = engine::GameObject::Create("b" + std::to_string(b));
        go->transform()->SetParent(b == 0 ? root->transform() : list[static_cast<std::size_t>((b - 1) / 2)], false);
        list.push_back(go->transform());
      }
      auto* anim = root->AddComponent<AnimationEx>();
      for (int s = 0; s < 3; ++s) {
        anim->AddClip(clips[static_cast<std::size_t>(s)], kStates[s]);
        AnimationStateEx* st = (*anim)[kStates[s]];
        st->wrapMode = engine::WrapMode::Loop;
        st->layer = s == 0 ? 1 : s + 2;
      }
      (*anim)["attack"]->AddMixingTransform("b1");
      (*anim)["hit"]->AddMixingTransform("b5");
      for (int s = 0; s < 3; ++s) anim->CrossFade(kStates[s], 1e6f);
      std::vector<int> own(kBones, -1);
      for (int b = 0; b < kBones; ++b) {
        const std::string& name = anim->BoneControllState("b" + std::to_string(b));
        for (int s = 0; s < 3; ++s)
          if (name == kStates[s]) own[static_cast<std::size_t>(b)] = s;
      }
      players.push_back(anim);
      bones.push_back(std::move(list));
      owner.push_back(std::move(own));
    }
  }

  void Advance() {
    engine.time.deltaTime = kDt;
    engine.time.time += kDt;
  }
};

void BM_PlayerFrame_Compressed(benchmark::State& state) {
  World w;
  w.Advance();
  for (AnimationEx* a : w.players) a->LateUpdate();  // first frame: caches and bone maps
  long allocs = 0;
  for (auto _ : state) {
    w.Advance();
    const long before = bench::AllocationCount();
    for (AnimationEx* a : w.players) a->LateUpdate();
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRoles * kBones);
}
BENCHMARK(BM_PlayerFrame_Compressed);

// The same frame done over float keys: advance, wrap, sample the owner, blend by a small weight.
void BM_PlayerFrame_Uncompressed(benchmark::State& state) {
  World w;
  long allocs = 0;
  for (auto _ : state) {
    w.Advance();
    const long before = bench::AllocationCount();
    for (int s = 0; s < 3; ++s) {
      float& t = w.time[s];
      t += kDt;
      if (t > kLength) t -= std::floor(t / kLength) * kLength;
    }
    const float weight = 1e-4f;
    for (int r = 0; r < kRoles; ++r)
      for (int b = 0; b < kBones; ++b) {
        const int s = w.owner[static_cast<std::size_t>(r)][static_cast<std::size_t>(b)];
        if (s < 0) continue;
        BoneSample sample = SamplePlain(w.plain[static_cast<std::size_t>(s)], b, w.time[s]);
        Blend(*w.bones[static_cast<std::size_t>(r)][static_cast<std::size_t>(b)], sample, weight);
      }
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRoles * kBones);
}
BENCHMARK(BM_PlayerFrame_Uncompressed);

// Sampling alone: every bone of every role from all three states, blended into a pose buffer.
struct Pose {
  Vector3 p;
  Quaternion q;
  float s = 1;
};

void Mix(Pose& pose, const BoneSample& a, float w) {
  pose.p = Vector3::Lerp(pose.p, a.position, w);
  pose.q = Quaternion::Slerp(pose.q, a.rotation, w);
  pose.s = engine::Mathf::Lerp(pose.s, a.scale, w);
}

void BM_Sample3States_Compressed(benchmark::State& state) {
  World w;
  std::vector<Pose> poses(kRoles * kBones);
  float t = 0;
  long allocs = 0;
  for (auto _ : state) {
    t += kDt;
    if (t > kLength) t -= kLength;
    const long before = bench::AllocationCount();
    BoneSample sample;
    for (int r = 0; r < kRoles; ++r) {
      AnimationEx* a = w.players[static_cast<std::size_t>(r)];
      for (int s = 0; s < 3; ++s) {
        AnimationStateEx& st = *a->AllStates[static_cast<std::size_t>(s)];
        for (int b = 0; b < kBones; ++b) {
          st.SampleBone(b, t, sample);
          Mix(poses[static_cast<std::size_t>(r * kBones + b)], sample, s == 0 ? 1.0f : 0.5f);
        }
      }
    }
    allocs += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(poses.data());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRoles * kBones * 3);
}
BENCHMARK(BM_Sample3States_Compressed);

void BM_Sample3States_Uncompressed(benchmark::State& state) {
  World w;
  std::vector<Pose> poses(kRoles * kBones);
  float t = 0;
  long allocs = 0;
  for (auto _ : state) {
    t += kDt;
    if (t > kLength) t -= kLength;
    const long before = bench::AllocationCount();
    for (int r = 0; r < kRoles; ++r)
      for (int s = 0; s < 3; ++s)
        for (int b = 0; b < kBones; ++b) {
          BoneSample sample = SamplePlain(w.plain[static_cast<std::size_t>(s)], b, t);
          Mix(poses[static_cast<std::size_t>(r * kBones + b)], sample, s == 0 ? 1.0f : 0.5f);
        }
    allocs += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(poses.data());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRoles * kBones * 3);
}
BENCHMARK(BM_Sample3States_Uncompressed);

// --- The players' animation controller ------------------------------------------------------

constexpr int kPlayers = 100;
constexpr int kSwitchFrames = 30;  // one switch a second at 30 frames a second

// No part descriptions: the roles are skeletons with clips.
class NoParts : public RoleModelConfig {
 public:
  void LoadModelTab(const std::string&, int32_t count, ModelTabCallback cb) override { cb(nullptr, count); }
  std::shared_ptr<ModelObjectTab> GetModelTab(const std::string&) override { return nullptr; }
};

// The three clips of each role on the 60-bone skeleton.
const char* kPlayerClips[3] = {"normalstand", "normalrun", "attack"};

struct PlayerWorld {
  engine::Engine engine;
  rolebench::Assets assets;
  NoParts parts;
  std::vector<RoleObject*> roles;
  std::vector<AnimationController*> controllers;
  std::vector<AnimationEx*> rolePlayers;
  std::vector<AnimationEx*> bare;  // the baseline: players on the same skeletons and clips
  long frame = 0;

  static engine::GameObject* Skeleton(const char* name) {
    engine::GameObject* root = engine::GameObject::Create(name);
    std::vector<Transform*> list;
    for (int b = 0; b < kBones; ++b) {
      engine::GameObject* go = engine::GameObject::Create("b" + std::to_string(b));
      go->transform()->SetParent(b == 0 ? root->transform() : list[static_cast<std::size_t>((b - 1) / 2)], false);
      list.push_back(go->transform());
    }
    return root;
  }

  PlayerWorld() {
    RolesPorts::SetRoleRes(&assets);
    RoleModelConfig::Install(&parts);
    assets.byPath["bone.prefab"] = Skeleton("bone");
    for (const char* name : kPlayerClips) {
      AnimationClipEx* clip = AnimationClipEx::Create(MakeClip(), name);
      clip->InitDataAll();
      assets.byPath[std::string(name) + ".clip"] = clip;
    }
    auto table = NewConfigInstance<AnimationStateConfig>();
    table->LoadConfig(
        "ID\tAnimType\tAnimBody\tAnimUp\tSpeedTypeBody\tSpeedTypeUp\tWrapModeBody\tWrapMode\tAnimLayer\tMove\t"
        "StopMove\tAnim\tUpdateEnd\r\n"
        "1\t1\tnormalstand\t\t1\t\t2\t\t\t2\t\t3\t\r\n"
        "2\t1\tnormalrun\t\t4\t\t2\t\t\t\t1\t3\t\r\n"
        "3\t2\tnormalstand\tanim\t1\t2\t2\t3\t3\t2\t1\t3\t1\r\n");
    auto description = std::make_shared<BaseObjectTab>();
    description->ReadText("player\tbone.prefab\tb0\tnormalstand|normalrun|attack\t"
                          "normalstand.clip|normalrun.clip|attack.clip\t\tb1");
    for (int i = 0; i < kPlayers; ++i) {
      auto* ro = engine::GameObject::Create("player")->AddComponent<RoleObject>();
      ro->InitShowPlayer();  // shown and in the screen, with the players' controller
      ro->IsShowModel = false;
      ro->RoleSpeed = 6;
      ro->LoadSurface(description);
      ro->BaseObject::Update();
      roles.push_back(ro);
      controllers.push_back(dynamic_cast<AnimationController*>(ro->AnimationController.get()));
      rolePlayers.push_back(ro->AnimationPlayer());

      auto* player = Skeleton("bare")->AddComponent<AnimationEx>();
      for (const char* name : kPlayerClips) player->AddClip(static_cast<AnimationClipEx*>(assets.byPath[std::string(name) + ".clip"]), name);
      Play(*player, "normalstand", 1, engine::WrapMode::Loop, false);
      bare.push_back(player);
    }
  }
  ~PlayerWorld() {
    RolesPorts::SetRoleRes(nullptr);
    RoleModelConfig::Install(nullptr);
  }
  bool Ready() const {
    for (std::size_t i = 0; i < roles.size(); ++i)
      if (roles[i]->IsLoading != BaseObject::LoadingType::Finish || !controllers[i] || !rolePlayers[i]) return false;
    return true;
  }

  // What the model base does for a clip that is not the current one.
  static void Play(AnimationEx& player, const char* name, int32_t layer, engine::WrapMode wrap, bool cross) {
    AnimationStateEx* s = player[name];
    s->time = 0;
    s->speed = 1;
    s->wrapMode = wrap;
    s->layer = layer;
    if (cross) player.CrossFade(name, 0.2f);
    else player.Play(name);
  }

  void Advance() {
    ++frame;
    engine.time.deltaTime = kDt;
    engine.time.time += kDt;
  }
  // Role i switches on its own frame of the second: run, a requested clip, stand.
  int Switch(int i) const { return (frame + i) % kSwitchFrames == 0 ? static_cast<int>((frame + i) / kSwitchFrames % 3) : -1; }

  void ControllerFrame() {
    Advance();
    for (int i = 0; i < kPlayers; ++i) {
      AnimationController* c = controllers[static_cast<std::size_t>(i)];
      switch (Switch(i)) {
        case 0: c->Move(Vector3(0, 0, 1)); break;
        case 1: c->PlayAnim("attack", 1, false, false, false, false, false, true, false); break;
        case 2: c->StopMove(); break;
        default: break;
      }
      c->LateUpdate();
      rolePlayers[static_cast<std::size_t>(i)]->LateUpdate();
    }
  }
  void PlayerFrame() {
    Advance();
    for (int i = 0; i < kPlayers; ++i) {
      AnimationEx& p = *bare[static_cast<std::size_t>(i)];
      switch (Switch(i)) {
        case 0: Play(p, "normalrun", 1, engine::WrapMode::Loop, true); break;
        case 1: Play(p, "attack", 3, engine::WrapMode::Once, true); break;
        case 2: Play(p, "normalstand", 1, engine::WrapMode::Loop, true); break;
        default: break;
      }
      p.LateUpdate();
    }
  }
  uint64_t Refreshes(const std::vector<AnimationEx*>& players) const {
    uint64_t n = 0;
    for (const AnimationEx* p : players) n += p->RefreshCount();
    return n;
  }
};

// Alternating batches of 30 frames (a second) of each form on one world: "ratio" is the
// controller's time over the clip player's alone, with each form's allocations a frame. Gives the
// frames each form ran.
template <class World>
double AlternateControllerAndPlayer(benchmark::State& state, World& w) {
  bench::Clock::duration controller{}, alone{};
  long frames = 0, controllerAllocs = 0, aloneAllocs = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    bench::TimeBatch(controller, kSwitchFrames, [&] { w.ControllerFrame(); return 0; });
    controllerAllocs += bench::AllocationCount() - before;
    before = bench::AllocationCount();
    bench::TimeBatch(alone, kSwitchFrames, [&] { w.PlayerFrame(); return 0; });
    aloneAllocs += bench::AllocationCount() - before;
    frames += kSwitchFrames;
  }
  const double f = static_cast<double>(frames);
  state.counters["ratio"] = bench::Ratio(controller, alone);
  state.counters["allocs_per_frame"] = static_cast<double>(controllerAllocs) / f;
  state.counters["baseline_allocs_per_frame"] = static_cast<double>(aloneAllocs) / f;
  return f;
}

void BM_PlayerAnimation_ControllerAndPlayer_vs_PlayerAlone(benchmark::State& state) {
  PlayerWorld w;
  if (!w.Ready()) return state.SkipWithError("the player roles did not load");
  const uint64_t refreshesBefore[2] = {w.Refreshes(w.rolePlayers), w.Refreshes(w.bare)};
  const double f = AlternateControllerAndPlayer(state, w);
  state.counters["refreshes_per_frame"] = static_cast<double>(w.Refreshes(w.rolePlayers) - refreshesBefore[0]) / f;
  state.counters["baseline_refreshes_per_frame"] = static_cast<double>(w.Refreshes(w.bare) - refreshesBefore[1]) / f;
}
BENCHMARK(BM_PlayerAnimation_ControllerAndPlayer_vs_PlayerAlone)->Unit(benchmark::kMillisecond);

// --- The monsters' animation controller -----------------------------------------------------

constexpr int kMonsters = 500;
// The relax clip comes every 3 s; the 0.5 s checks make that every 3.5 s, 105 frames.
constexpr int kRelaxFrames = 105;
const char* kMonsterClips[2] = {"normalstand", "relax"};

struct MonsterWorld {
  engine::Engine engine;
  rolebench::Assets assets;
  NoParts parts;
  std::vector<RoleObject*> roles;
  std::vector<AnimationControllerMonster*> controllers;
  std::vector<AnimationEx*> rolePlayers;
  std::vector<AnimationEx*> bare;  // the baseline: players on the same skeletons and clips
  long frame = 0;

  MonsterWorld() {
    RolesPorts::SetRoleRes(&assets);
    RoleModelConfig::Install(&parts);
    assets.byPath["bone.prefab"] = PlayerWorld::Skeleton("bone");
    for (const char* name : kMonsterClips) {
      AnimationClipEx* clip = AnimationClipEx::Create(MakeClip(), name);
      clip->InitDataAll();
      assets.byPath[std::string(name) + ".clip"] = clip;
    }
    NewConfigInstance<MonsterAnimationStateConfig>()->LoadConfig("ID\tRelaxAnim\tRelaxLoopTime\r\n1\trelax\t3\r\n");
    auto description = std::make_shared<BaseObjectTab>();
    description->ReadText("monster\tbone.prefab\tb0\tnormalstand|relax\tnormalstand.clip|relax.clip\t\tb1");
    for (int i = 0; i < kMonsters; ++i) {
      auto* ro = engine::GameObject::Create("monster")->AddComponent<RoleObject>();
      ro->InitMonster(nullptr, ConstDefine::NpcType::Npc, 1, 1);
      ro->IsInScreen = ro->ShowRole = true;
      ro->MonsterAnimStateId = 1;
      ro->LoadSurface(description);
      ro->BaseObject::Update();
      roles.push_back(ro);
      controllers.push_back(dynamic_cast<AnimationControllerMonster*>(ro->AnimationController.get()));
      rolePlayers.push_back(ro->AnimationPlayer());

      auto* player = PlayerWorld::Skeleton("bare")->AddComponent<AnimationEx>();
      for (const char* name : kMonsterClips)
        player->AddClip(static_cast<AnimationClipEx*>(assets.byPath[std::string(name) + ".clip"]), name);
      PlayerWorld::Play(*player, "normalstand", 1, engine::WrapMode::Loop, false);
      bare.push_back(player);
    }
  }
  ~MonsterWorld() {
    RolesPorts::SetRoleRes(nullptr);
    RoleModelConfig::Install(nullptr);
  }
  bool Ready() const {
    for (std::size_t i = 0; i < roles.size(); ++i)
      if (roles[i]->IsLoading != BaseObject::LoadingType::Finish || !controllers[i] || !rolePlayers[i]) return false;
    return true;
  }
  void Advance() {
    ++frame;
    engine.time.deltaTime = kDt;
    engine.time.time += kDt;
  }
  void ControllerFrame() {
    Advance();
    for (int i = 0; i < kMonsters; ++i) {
      controllers[static_cast<std::size_t>(i)]->LateUpdate();
      rolePlayers[static_cast<std::size_t>(i)]->LateUpdate();
    }
  }
  void PlayerFrame() {
    Advance();
    const bool relax = frame % kRelaxFrames == 1;
    for (int i = 0; i < kMonsters; ++i) {
      AnimationEx& p = *bare[static_cast<std::size_t>(i)];
      if (relax) PlayerWorld::Play(p, "relax", 2, engine::WrapMode::Once, true);
      p.LateUpdate();
    }
  }
  int64_t Relaxes() const {
    int64_t n = 0;
    for (const AnimationControllerMonster* c : controllers) n += c->RelaxClipsPlayed();
    return n;
  }
};

// As the players' pair, on the monsters' world.
void BM_MonsterAnimation_ControllerAndPlayer_vs_PlayerAlone(benchmark::State& state) {
  MonsterWorld w;
  if (!w.Ready()) return state.SkipWithError("the monsters did not load");
  AlternateControllerAndPlayer(state, w);
  // Each form's clock runs its own frames, so the controller saw half of them.
  state.counters["relax_per_monster"] = static_cast<double>(w.Relaxes()) / kMonsters;
}
BENCHMARK(BM_MonsterAnimation_ControllerAndPlayer_vs_PlayerAlone)->Unit(benchmark::kMillisecond);

// --- The monster table through the scripts --------------------------------------------------

// The scripts keep 200 monster rows by type id and answer "GetMonsterTab" from them.
struct MonsterTableWorld {
  MonsterTableWorld() {
    engine::RegisterModules({&RolesModule()});
    res.texts["ulua/lua/Main.bytes"] = R"(
      local rows = {}
      for id = 1, 200 do
        local t = MonsterTab.New()
        t.TabId = id
        t.Name = 'monster ' .. id
        rows[id] = t
      end
      function GetMonsterTab(id) return rows[id] end
      function Main() end)";
    CorePorts::SetTextSource(&res);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    table = NewConfigInstance<MonsterConfig>();
    for (int32_t id = 1; id <= 200; ++id) map[id] = table->GetTab(id);
  }
  ~MonsterTableWorld() { CorePorts::SetTextSource(nullptr); }
  BenchResources res;
  engine::Engine engine;
  LuaManager* host = nullptr;
  std::shared_ptr<MonsterConfig> table;
  std::map<int32_t, std::shared_ptr<MonsterTab>> map;  // the baseline: the same rows in a C++ map
};

// Alternating batches of 1000 lookups; "ratio" is the scripts' lookup over the map's.
void BM_MonsterTable_GetTabThroughLua_vs_Map(benchmark::State& state) {
  MonsterTableWorld w;
  if (!w.table->GetTab(101)) return state.SkipWithError("the scripts gave no row");
  constexpr int kBatch = 1000;
  bench::Clock::duration lua{}, map{};
  long lookups = 0, luaAllocs = 0, mapAllocs = 0;
  int32_t id = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    bench::TimeBatch(lua, kBatch, [&] { return w.table->GetTab(id++ % 200 + 1).get(); });
    luaAllocs += bench::AllocationCount() - before;
    before = bench::AllocationCount();
    bench::TimeBatch(map, kBatch, [&] {
      auto it = w.map.find(id++ % 200 + 1);
      return it == w.map.end() ? nullptr : std::shared_ptr<MonsterTab>(it->second).get();
    });
    mapAllocs += bench::AllocationCount() - before;
    lookups += kBatch;
  }
  state.counters["ratio"] = bench::Ratio(lua, map);
  state.counters["allocs_per_lookup"] = static_cast<double>(luaAllocs) / static_cast<double>(lookups);
  state.counters["baseline_allocs_per_lookup"] = static_cast<double>(mapAllocs) / static_cast<double>(lookups);
}
BENCHMARK(BM_MonsterTable_GetTabThroughLua_vs_Map);

}  // namespace

BENCHMARK_MAIN();
