// Skeletal playback cost: 100 roles of 60 bones with 3 states each, sampled from compressed clips
// and blended, against the same keys stored as plain floats with the same lerp and slerp.
// Counters report heap allocations per frame (operator new calls inside the timed loop).
#include <benchmark/benchmark.h>

#include <atomic>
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
#include "engine/math/Mathf.h"
#include "BenchSupport.h"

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

}  // namespace

BENCHMARK_MAIN();
