#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class GameObject;
}

// One pooled label: free while `visableTime` is 0 or less (and hidden), waiting while
// `delayShowTime` is left (hidden), shown while `visableTime` is left.
struct UIDamageLabel {
  engine::Ref<engine::GameObject> obj;
  float visableTime = 0;
  float delayShowTime = 0;
};

// The run's counts of the labels handed out, by pool.
struct UIDamageLabelStats {
  int64_t single = 0, doubled = 0, exp = 0;
  static UIDamageLabelStats& Current();
};

// Three pools of floating labels the scripts fill in themselves: single and double damage numbers
// and experience numbers. Each pool is made once from a cached template and hands its labels out
// again once their visible time is over; with every label in use the first is taken over. The
// manager owns the labels' objects.
class UIDamageLabelMgr {
  MM_SHARED(UIDamageLabelMgr)

 public:
  using LabelList = std::optional<std::vector<UIDamageLabel>>;

  static inline engine::PerEngine<std::shared_ptr<UIDamageLabelMgr>> InstanceSlot;
  // The shared manager, made on first use.
  static std::shared_ptr<UIDamageLabelMgr> Instance();

  LabelList mSingleDamageLabelList;
  LabelList mDoubleDamageLabelList;
  LabelList mExpLabelList;

  // Each builds its pool once from the template in the resource cache: `num` hidden copies under
  // `parent`, kept across scene loads. Nothing when `num` < 1 or the pool exists; a template that
  // is not cached is reported and makes no pool.
  void CreateSingleLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num);
  void CreateDoubleLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num);
  void CreateExpLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num);

  // A label's object, shown at once for a delay of 0 or less, else after the delay; null when
  // the pool is empty or was never made.
  engine::GameObject* GetFreeSingleLabel(float delayTime, float visableTime);
  engine::GameObject* GetFreeDoubleLabel(float delayTime, float visableTime);
  engine::GameObject* GetFreeExpLabel(float visableTime);

  // The countdowns of one frame.
  void OnUpdate();
  // Destroys every label (at the end of the frame) and drops the pools, so they can be made again.
  void Clear();

 private:
  static void Create(LabelList& list, engine::GameObject* parent, const std::string& sourcePath, int32_t num);
  static engine::GameObject* GetFree(LabelList& list, float delayTime, float visableTime);
};

void ReflectUIDamageLabelMgr();
