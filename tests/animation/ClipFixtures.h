#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "animation/AnimationClipEx.h"
#include "animation/CompressedClipAsset.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

namespace animtest {

// A curve that holds `v` at every time: one key whose codes are 0 in a box starting at v.
inline PositionCurve ConstPosition(engine::Vector3 v) {
  PositionCurve c;
  c.FrameIndex = {0};
  c.Value = {0, 0, 0};
  c.MinValue = v;
  return c;
}

// x moves linearly from 0 at frame 0 to `xEnd` at the last frame (y and z stay 0).
inline PositionCurve RampX(int frameCount, float xEnd) {
  PositionCurve c;
  c.FrameIndex = {0, static_cast<uint16_t>(frameCount - 1)};
  c.Value = {0, 0, 0, 65535, 0, 0};
  c.MinMaxRange = {xEnd * 65536.0f / 65535.0f, 1, 1};
  return c;
}

// Every named bone holds position `pos`; flagged for blending unless `crossFade` is false.
inline CompressedClipAsset PoseClip(const std::vector<std::string>& bones, engine::Vector3 pos,
                                    bool crossFade = true, int frameCount = 31, float length = 1) {
  CompressedClipAsset c;
  c.BoneNames = bones;
  c.FrameCount = frameCount;
  c.Length = length;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    c.PositionCurves.push_back(ConstPosition(pos));
    c.PositionBoneIndex.push_back(static_cast<int16_t>(i));
    c.RotationBoneIndex.push_back(-1);
    c.ScaleBoneIndex.push_back(-1);
    c.IsCrossFade.push_back(crossFade);
  }
  return c;
}

// A clip asset from fields, with its tables built.
inline AnimationClipEx* Ready(CompressedClipAsset data, std::string name = "clip") {
  AnimationClipEx* clip = AnimationClipEx::Create(std::move(data), std::move(name));
  clip->InitDataAll();
  return clip;
}

// role -> hips -> spine -> chest -> (neck -> head, arm); hips -> leg
struct Skeleton {
  engine::GameObject* root = nullptr;
  engine::Transform* Bone(const std::string& name) const {
    std::vector<engine::Transform*> stack{root->transform()};
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (t->name() == name) return t;
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
    return nullptr;
  }
};

inline Skeleton MakeSkeleton() {
  Skeleton s;
  s.root = engine::GameObject::Create("role");
  auto add = [](const char* name, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    return go->transform();
  };
  engine::Transform* hips = add("hips", s.root->transform());
  engine::Transform* spine = add("spine", hips);
  engine::Transform* chest = add("chest", spine);
  engine::Transform* neck = add("neck", chest);
  add("head", neck);
  add("arm", chest);
  add("leg", hips);
  return s;
}

inline const std::vector<std::string>& BodyBones() {
  static const std::vector<std::string> bones{"hips", "spine", "chest", "neck", "head", "arm", "leg"};
  return bones;
}

}  // namespace animtest
