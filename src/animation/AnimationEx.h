#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/AnimationClipEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

// Animates one skeleton on the CPU from compressed clips: named states on layers, cross-fades,
// upper-body mixes at a bone, a shared bone mask, frame skipping and render culling. Late in each
// frame it advances every enabled state and writes the bones each state owns.
class AnimationEx : public engine::Behaviour {
  MM_OBJECT(AnimationEx, engine::Behaviour)
 public:
  // The engine's animation culling values.
  enum class CullingType : int32_t { AlwaysAnimate = 0, BasedOnRenderers = 1 };

  // Unused record kept with the player's interface.
  struct BoneMixData {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float weight = 0;
    BoneMixData(engine::Vector3 p, engine::Quaternion r, float w) : position(p), rotation(r), weight(w) {}
  };

  AnimationEx();

  std::unordered_map<std::string, engine::Ref<engine::Transform>> AllTransDic;
  std::vector<engine::Ref<engine::Transform>> AllTrans;
  std::vector<std::string> AllTransName;
  int32_t InitBoneId = 0;
  std::vector<std::shared_ptr<AnimationStateEx>> AllStates;
  std::unordered_map<std::string, std::shared_ptr<AnimationStateEx>> AllStatesDic;
  int32_t UpdateFrame = 1;
  int32_t CurUpdateFrame = 0;
  bool IsBoneMask = true;
  bool IsBoneMaskActive = false;
  inline static std::unordered_map<std::string, bool> BoneMask;
  CullingType cullingType = CullingType::AlwaysAnimate;
  bool IsRenderUpdate = true;
  // Asked once a frame with BasedOnRenderers: whether any renderer of the skeleton is visible.
  // Empty means visible.
  std::function<bool()> renderersVisible;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Rebuilds the bone map from the object's hierarchy.
  void SaveBoneDic();
  // Sets the shared mask from the bone-mask text: one bone name per line.
  static void InitBoneMask(const std::string& text);

  void AddClip(AnimationClipEx* clip, const std::string& name);
  void RemoveClip(const std::string& name);
  std::shared_ptr<AnimationStateEx> Item(const std::string& name) const;
  AnimationStateEx* operator[](const std::string& name) const { return Item(name).get(); }
  void Play(const std::string& name);
  void CrossFade(const std::string& name, float fadelength);
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  // Decides which enabled state writes which bone.
  void RefreshAllStateEnable();
  // How many times the bones were given out again (`RefreshAllStateEnable`) on this player.
  uint64_t RefreshCount() const { return refreshCount_; }

  // Name of the state that writes the bone; empty for none or an unknown bone.
  const std::string& BoneControllState(const std::string& bone) const;
  // The weight that replaces the writing state's while a mix hands the bone back; false for none.
  bool BoneEndCrossFade(const std::string& bone, float& weight) const;

 private:
  friend class AnimationStateEx;

  void AddBone(engine::Transform* t);
  void EndMixStep(AnimationStateEx& s, float now, float dt);
  void UpdateState(AnimationStateEx& s, float now, float dt, bool writeBones);
  void WriteBones(AnimationStateEx& s, bool masked);
  void MapStateBones(AnimationStateEx& s);
  void RefreshMaskCache();
  static void UpdateBone(engine::Transform& bone, const BoneSample& sample, float weight);

  std::unordered_map<std::string, int32_t> boneIndex_;  // name -> index in AllTrans
  std::vector<std::string> boneOwner_;                  // per bone: the writing state's name
  uint64_t ownerVersion_ = 1;                           // counts changes of boneOwner_
  uint64_t refreshCount_ = 0;
  std::vector<float> boneEndCrossFade_;                 // per bone: hand-back weight, < 0 for none
  std::vector<AnimationStateEx*> tempListState;
  std::vector<int32_t> tempListBone;
  uint32_t PlayId = 0;
  std::vector<uint8_t> boneMasked_;
  uint32_t maskVersion_ = 0;
  int32_t maskBoneId_ = -1;
  inline static uint32_t boneMaskVersion_ = 1;
};
