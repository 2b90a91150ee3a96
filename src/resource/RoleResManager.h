#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"
#include "resource/ResourceManager.h"
#include "resource/ResourceTypes.h"

namespace engine {
class GameObject;
}

// What a role asks for; it decides which references the scheduler gives back when the role goes.
enum class LoadRequestType : int32_t { Res = 1, NormalAnimAudio = 2, ExAnim = 3, ActionRes = 4 };

// One queued request of a role.
struct LoadRequest {
  std::string Path;
  engine::Variant Obj;  // the caller's context, handed back with the asset
  LoadRequestType Type = LoadRequestType::Res;
  AsyncLoadCallBack callback;
  // The resource manager's cache key of Path and the hash of Path, worked out once when the
  // request is queued.
  std::string key;
  std::size_t pathHash = 0;
  // The path's memory size in the index it was last looked up in (none: not asked yet).
  const void* sizeIndex = nullptr;
  bool hasRow = false;
  float memSize = 0;
};

// A role with a queue, in load order.
struct RoleLoadInfo {
  int32_t RoleId = 0;
  float RoleToMainDistance = 0;  // the sort key, nearest first
  bool RoleIsCountLimit = false;
};

// A loaded clip waiting for its preparation steps.
struct AnimationClipExInitData {
  std::string Path;
  engine::Variant Obj;
  engine::Ref<engine::Object> Clip;
  AsyncLoadCallBack CallBack;
};

// Takes the copy of a queued effect object.
using EffectInitCallBack = engine::Delegate<void(engine::GameObject*)>;

// An effect object waiting to be copied.
struct EffectInitData {
  engine::Ref<engine::GameObject> Effect;
  EffectInitCallBack CallBack;
};

// Schedules everything the roles load: one queue per role, started nearest first, at most two
// roles a tick, within the player-count and memory budgets of count-limited roles; counts the
// roles' references per path and gives a path back to the resource manager only once nobody has
// held it for the platform's cache time. Prepares loaded clips a little per frame, copies queued
// effect objects one per frame, and drops everything at a map change.
class RoleResManager : public engine::Behaviour {
  MM_OBJECT(RoleResManager, engine::Behaviour)

 public:
  static inline engine::PerEngine<engine::Ref<RoleResManager>> Instance;
  // Scheduling ticks are this far apart in game time.
  static constexpr double kTickSeconds = 0.2;
  // Roles started in one tick outside a scene change.
  static constexpr int kRolesPerTick = 2;
  // Clip preparation steps per frame, and while a cutscene preloads.
  static constexpr int kClipStepsPerFrame = 100;
  static constexpr int kClipStepsCutScene = 100000;

  // When a path became free, and which of its entries in the expiry order is the live one.
  struct FreeSince {
    double time = 0;
    uint64_t seq = 0;
  };

  ResourceKeyMap<int32_t> ResCount;
  ResourceKeyMap<int32_t> LoadingResCount;
  ResourceKeyMap<FreeSince> DeleteRes;
  std::unordered_map<int32_t, std::vector<LoadRequest>> roleRequstList;
  std::vector<RoleLoadInfo> roleIdList;
  std::unordered_set<int32_t> roleCount;
  std::unordered_set<int32_t> loadingRoleCount;
  ResourceKeyMap<float> curResMem;
  float curMem = 0;
  std::list<AnimationClipExInitData> AnimationClipExList;
  std::list<EffectInitData> EffectInitList;
  int32_t LeveleId = 0;
  double lastUpdateTime = 0;
  bool isLoadSortDirty = false;
  // Kept here for the role objects; the scheduler does not use it.
  int32_t ModelEffectCount = 0;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Adds the scheduler to `go` unless it has one already.
  static RoleResManager* AddTo(engine::GameObject& go);

  void LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes, bool ismain,
                   float distance, bool action, LoadRequestType type, engine::Variant obj, AsyncLoadCallBack callback);
  void ReleaseRes(const std::string& path) { ReleaseRes(path, 1); }
  void ReleaseRes(const std::string& path, int32_t count);
  void LoadRoleFinish(int32_t id, bool IsCountLimitResObj);
  void DestroyRole(int32_t id, bool force);
  void SetRoleLoadSortDistance(int32_t id, float dis);
  void AddEffectInitRequest(engine::GameObject* go, EffectInitCallBack callback);
  void ChangeScene();
  float GetDeleteResourceTime() const;
  void SortLoadList();
  void CheckDeleteRequest();

  // Roles admitted or loaded, which the player count limits.
  std::size_t CountedRoles() const { return roleCount.size() + loadingRoleCount.size(); }
  // What the scheduler did so far, for the run summary.
  struct Stats {
    static constexpr std::size_t kKeptTicks = 16;
    int64_t loadsStarted = 0;    // loads begun on behalf of roles
    int64_t rolesStarted = 0;    // queued roles whose loads were begun
    int64_t pathsTakenBack = 0;  // free paths asked for again before their release
    // Roles started by each tick that started any, the first kKeptTicks of them.
    std::vector<int32_t> startsPerTick;
  };
  const Stats& stats() const { return stats_; }

 private:
  // A path freed at `time`, in the order paths became free.
  struct FreeEntry {
    std::string path;
    double time;
    uint64_t seq;
  };
  // A request answered in this tick: its counts are settled before any callback runs.
  struct Answered {
    LoadRequest request;
    engine::Object* asset;
  };

  void Tick();
  void DropRolesWithoutQueue();
  void ServeFromCache(int32_t playerCount);
  void LaunchQueuedRoles(int32_t playerCount);
  // Admits a count-limited role unless the player count is reached; true when it may load.
  bool Admit(int32_t id, int32_t playerCount);
  // The memory its queued paths would add, recorded when it fits; false when it does not.
  bool ReserveMemory(std::vector<LoadRequest>& queue);

  void CountReference(const std::string& path);
  void StartLoad(LoadRequest request, LoadModelType model, bool mainplayer);
  void OnLoaded(int32_t level, const std::string& path, bool mainplayer, engine::Variant obj,
                const AsyncLoadCallBack& callback, engine::Object* asset);
  // The end of one load: the loading count drops, the release check runs, the callback is called.
  void Finish(const std::string& path, const engine::Variant& obj, const AsyncLoadCallBack& callback,
              engine::Object* asset);
  void SettleLoading(const std::string& path);
  void CheckRelease(const std::string& path);
  void MarkFree(const std::string& path);
  void PrepareClips();
  void CopyOneEffect();

  std::deque<FreeEntry> freeOrder_;
  uint64_t freeSeq_ = 0;
  Stats stats_;
  // Scratch of one tick, kept so that a tick allocates nothing of its own.
  std::vector<Answered> answered_;
  struct Counted {
    std::size_t hash;
    std::string_view path;
    float size;
  };
  std::vector<Counted> counted_;
};
