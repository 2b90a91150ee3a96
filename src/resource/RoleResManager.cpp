/*
 * Schedules role resource loads nearest role first, under a cap on count-limited roles and a
 * memory budget, and gives paths back a while after their last release. A request is counted by
 * path, then loads at once or waits in its role's queue. A periodic tick answers queued requests
 * from the cache and starts others through ResourceManager, whose results return through OnLoaded.
 * Callbacks may re-enter the manager or change the scene, so counts are settled and queues taken
 * out before they run, and LeveleId is compared afterwards.
 */
#include "resource/RoleResManager.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceGuard.h"
#include "resource/ResourceModule.h"
#include "resource/ResourcePath.h"
#include "resource/ResourcePorts.h"

namespace {

// Frame times add up with rounding: a tick 0.2 s after the last one, or a path free for exactly
// the cache time, must not depend on the last bit of the sum.
constexpr double kTimeSlack = 1e-6;

double Now() { return engine::Time::timeAsDouble(); }

// A failing callback is reported with the path it was for; the caller goes on.
void CallBack(const AsyncLoadCallBack& callback, const engine::Variant& obj, engine::Object* asset,
              const std::string& path) {
  if (!callback) return;
  resource_detail::Guarded("RoleResManager: the load callback of " + path, [&] { callback(obj, asset); });
}

// Stops at zero: a negative loading count would count as a load under way in CheckRelease and keep
// the path from being freed.
void CountDown(ResourceKeyMap<int32_t>& counts, const std::string& path) {
  if (auto it = counts.find(path); it != counts.end() && it->second > 0) --it->second;
}

}  // namespace

void RoleResManager::Awake() { Instance = this; }

// Awake lets the newest manager take over Instance, so an older one destroyed later must not clear
// it.
void RoleResManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

RoleResManager* RoleResManager::AddTo(engine::GameObject& go) {
  if (RoleResManager* existing = go.GetComponent<RoleResManager>()) return existing;
  return go.AddComponent<RoleResManager>();
}

// ---- requests and releases ----

void RoleResManager::LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes,
                                 bool ismain, float distance, bool action, LoadRequestType type, engine::Variant obj,
                                 AsyncLoadCallBack callback) {
  // An empty path is answered with a null asset before anything is counted, so there is nothing to
  // release for it.
  if (path.empty()) {
    CallBack(callback, obj, nullptr, path);
    return;
  }
  // Counted before the load starts, because without a resource manager StartLoad finishes within
  // the call and settles this very count.
  CountReference(path);
  // The cache key and the path hash are worked out once here, since a waiting request is looked at
  // again on each tick.
  LoadRequest request{path, std::move(obj), type, std::move(callback), ResourceManager::CacheKey(path),
                      std::hash<std::string_view>{}(path)};
  // An immediate request passes by the queue, and with it the player cap and the memory budget.
  if (isLoadNow) {
    StartLoad(std::move(request), action ? LoadModelType::Other : LoadModelType::RoleForce, ismain);
    return;
  }
  auto [queue, created] = roleRequstList.try_emplace(id);
  if (created) {
    // An entry left by a queue that went in this tick serves the new queue; the request that
    // makes the queue fixes the role's distance and count-limit flag.
    auto entry = std::find_if(roleIdList.begin(), roleIdList.end(), [id](const RoleLoadInfo& r) { return r.RoleId == id; });
    if (entry != roleIdList.end()) *entry = {id, distance, isCountLimitRes};
    else roleIdList.push_back({id, distance, isCountLimitRes});
    isLoadSortDirty = true;
  }
  queue->second.push_back(std::move(request));
}

// Two counts go up together: ResCount for the holder, until ReleaseRes, and LoadingResCount for
// the unanswered request, until SettleLoading. A path can be freed once both are back at zero.
void RoleResManager::CountReference(const std::string& path) {
  if (DeleteRes.erase(path) > 0) ++stats_.pathsTakenBack;  // a pending release is cancelled
  ++ResCount[path];
  ++LoadingResCount[path];
}

// Gives back `count` holds. With 2 held, releasing 1 leaves 1 and the path stays; releasing 3
// gives -1, which is reported and set to 0, and the path can then go free.
void RoleResManager::ReleaseRes(const std::string& path, int32_t count) {
  if (path.empty() || count == 0) return;
  const bool wasFree = DeleteRes.erase(path) > 0;
  auto held = ResCount.find(path);
  if (held == ResCount.end()) {
    if (!wasFree && !LoadingResCount.contains(path)) {
      // Nothing of this path is counted here: there is nothing to give back.
      LogManager::LogWarning("RoleResManager: " + path + " released more often than it was requested");
      return;
    }
    // A release of a path that is already free goes on from a zero entry: it drops below zero, is
    // reported, and CheckRelease marks the path free again with a new time, so its cache time
    // starts over.
    held = ResCount.emplace(path, 0).first;
  }
  held->second -= count;
  if (held->second < 0) {
    LogManager::LogWarning("RoleResManager: " + path + " released more often than it was requested");
    held->second = 0;
  }
  CheckRelease(path);
}

// Moves a path from counted to free. A path released while its load is still under way stays
// counted here; SettleLoading calls this again when the request is answered. Erasing the ResCount
// entry keeps a path from being both held and free.
void RoleResManager::CheckRelease(const std::string& path) {
  auto loading = LoadingResCount.find(path);
  if (loading != LoadingResCount.end() && loading->second != 0) return;
  auto held = ResCount.find(path);
  if (held == ResCount.end() || held->second != 0) return;
  ResCount.erase(held);
  if (loading != LoadingResCount.end()) LoadingResCount.erase(loading);
  MarkFree(path);
}

// DeleteRes holds the live state and freeOrder_ the time order; the sequence number ties them
// together. A path freed as 1, requested again and freed as 2 has two entries in freeOrder_, but
// DeleteRes carries 2, so entry 1 is skipped when it expires.
void RoleResManager::MarkFree(const std::string& path) {
  const double now = Now();
  DeleteRes[path] = {now, ++freeSeq_};
  freeOrder_.push_back({path, now, freeSeq_});
}

// Called once for each answered or dropped request. The holder's count is left alone, so a loaded
// path stays until it is released.
void RoleResManager::SettleLoading(const std::string& path) {
  CountDown(LoadingResCount, path);
  CheckRelease(path);
}

// ---- loads ----

void RoleResManager::StartLoad(LoadRequest request, LoadModelType model, bool mainplayer) {
  ++stats_.loadsStarted;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("RoleResManager: no resource manager to load " + request.Path);
    // Answered like a failed load, so the loading count does not stay up and the requester hears
    // of it.
    Finish(request.Path, request.Obj, request.callback, nullptr);
    return;
  }
  const LoadCachType cache =
      resource_path::IsTemplatePath(request.Path) ? LoadCachType::AssetBundle : LoadCachType::Obj;
  // The load may outlast this manager, so the callback goes through a reference it checks first.
  // The level is captured now, to be compared when the asset arrives.
  AsyncLoadCallBack done([self = engine::Ref<RoleResManager>(this), level = LeveleId, path = request.Path, mainplayer,
                          callback = std::move(request.callback)](engine::Variant obj, engine::Object* asset) {
    if (RoleResManager* m = self.get()) m->OnLoaded(level, path, mainplayer, std::move(obj), callback, asset);
  });
  rm->Load(request.Path, cache, model, false, mainplayer, std::move(request.Obj), std::move(done));
}

// A load from an earlier level ends without settling or calling back: ChangeScene has cleared its
// counts, and counting down here could take away a request the new scene made for the same path.
void RoleResManager::OnLoaded(int32_t level, const std::string& path, bool mainplayer, engine::Variant obj,
                              const AsyncLoadCallBack& callback, engine::Object* asset) {
  // A scene change came between: the load belongs to a map that is gone.
  if (level != LeveleId) return;
  IClipPreparation& clips = ResourcePorts::ClipPreparation();
  if (asset && clips.NeedsPreparation(asset)) {
    // The main player's clip is prepared in one go and answered now. Other clips wait in
    // AnimationClipExList and keep their loading count until PrepareClips finishes them.
    if (!mainplayer) {
      AnimationClipExList.push_back({path, std::move(obj), asset, callback});
      return;
    }
    clips.PrepareAll(asset);
  }
  Finish(path, obj, callback, asset);
}

void RoleResManager::Finish(const std::string& path, const engine::Variant& obj, const AsyncLoadCallBack& callback,
                            engine::Object* asset) {
  // Settled before the callback, so a callback that releases the path at once finds no load
  // pending and can free it.
  SettleLoading(path);
  CallBack(callback, obj, asset, path);
}

// ---- roles ----

void RoleResManager::LoadRoleFinish(int32_t id, bool IsCountLimitResObj) {
  // Moves the role from loading to loaded. It goes on taking a place under the player cap until
  // DestroyRole or ChangeScene.
  if (!IsCountLimitResObj) return;
  roleCount.insert(id);
  loadingRoleCount.erase(id);
}

void RoleResManager::DestroyRole(int32_t id, bool force) {
  // Roles that are not count-limited keep their queue: it is still served.
  if (force) return;
  if (auto it = roleRequstList.find(id); it != roleRequstList.end()) {
    // Taken out of the map before settling. The role's entry in roleIdList stays behind until
    // DropRolesWithoutQueue removes it.
    std::vector<LoadRequest> queue = std::move(it->second);
    roleRequstList.erase(it);
    for (const LoadRequest& r : queue) {
      // The role objects give back their model and action paths themselves.
      if (r.Type == LoadRequestType::NormalAnimAudio || r.Type == LoadRequestType::ExAnim) {
        // For these types the hold is given back here as well. A path held by this request alone
        // goes from 1 to 0, and settling it below then frees it.
        auto held = ResCount.find(r.Path);
        if (held != ResCount.end() && held->second > 0) --held->second;
      }
      SettleLoading(r.Path);
    }
  }
  roleCount.erase(id);
  loadingRoleCount.erase(id);
}

void RoleResManager::SetRoleLoadSortDistance(int32_t id, float dis) {
  auto entry = std::find_if(roleIdList.begin(), roleIdList.end(), [id](const RoleLoadInfo& r) { return r.RoleId == id; });
  if (entry == roleIdList.end()) return;
  // A count-limited role sorts as if twice as far away: at distance 10 it counts as 20 and comes
  // after an unlimited role at 15.
  entry->RoleToMainDistance = entry->RoleIsCountLimit ? 2 * dis : dis;
  isLoadSortDirty = true;
}

void RoleResManager::AddEffectInitRequest(engine::GameObject* go, EffectInitCallBack callback) {
  if (!go || !callback) return;
  EffectInitList.push_back({go, std::move(callback)});
}

void RoleResManager::ChangeScene() {
  if (ResourceManager* rm = ResourceManager::Instance.get()) {
    // One release per path, whatever its count: the counts are this manager's own, and
    // CheckDeleteRequest likewise gives an expired path back once.
    for (const auto& [path, count] : ResCount) rm->ReleaseRes(path);
    for (const auto& [path, since] : DeleteRes)
      if (!ResCount.contains(path)) rm->ReleaseRes(path);
  }
  ResCount.clear();
  DeleteRes.clear();
  freeOrder_.clear();
  LoadingResCount.clear();
  // Requests still queued are dropped without a callback, as are the waiting clips and effects
  // below.
  roleRequstList.clear();
  roleIdList.clear();
  roleCount.clear();
  loadingRoleCount.clear();
  AnimationClipExList.clear();
  EffectInitList.clear();
  curResMem.clear();
  curMem = 0;
  // Marks loads still under way as belonging to the old level, and tells the loops of a running
  // tick to stop.
  ++LeveleId;
}

// Read anew at each check, so a changed setting also applies to paths that are already waiting.
float RoleResManager::GetDeleteResourceTime() const {
  return ResourcePorts::RoleSettings().GetCurPlatformSetting().ResourceCacheTime;
}

// ---- the per-frame step ----

void RoleResManager::Update() {
  // Clips and effects advance each frame; queues and releases wait for the tick interval.
  resource_detail::Guarded("RoleResManager.Update", [&] {
    PrepareClips();
    CopyOneEffect();
    if (Now() - lastUpdateTime + kTimeSlack >= kTickSeconds) Tick();
  });
}

void RoleResManager::PrepareClips() {
  const ResourceManager* rm = ResourceManager::Instance.get();
  // The budget counts steps, not clips: a clip that is ready on its third step uses three, and
  // what is left goes to the next one.
  int steps = rm && rm->CutScenePreLoad ? kClipStepsCutScene : kClipStepsPerFrame;
  IClipPreparation& clips = ResourcePorts::ClipPreparation();
  const int32_t level = LeveleId;
  while (steps-- > 0 && !AnimationClipExList.empty()) {
    engine::Object* clip = AnimationClipExList.front().Clip.get();
    // An unfinished clip stays at the front and gets the next step. A clip destroyed while waiting
    // is finished with a null asset, so its count is still settled.
    if (clip && !clips.PrepareStep(clip)) continue;
    // Moved out of the list first, because the callback may add to the list or clear it.
    AnimationClipExInitData done = std::move(AnimationClipExList.front());
    AnimationClipExList.pop_front();
    Finish(done.Path, done.Obj, done.CallBack, clip);
    if (level != LeveleId) return;  // a callback changed the scene
  }
}

void RoleResManager::CopyOneEffect() {
  if (EffectInitList.empty()) return;
  // One effect leaves the list per call, even when its original is gone by now; that one is
  // dropped without a callback.
  EffectInitData e = std::move(EffectInitList.front());
  EffectInitList.pop_front();
  engine::GameObject* original = e.Effect.get();
  if (!e.CallBack || !original) return;
  engine::GameObject* copy = engine::Instantiate(original);
  resource_detail::Guarded("RoleResManager: the effect callback", [&] { e.CallBack(copy); });
}

void RoleResManager::Tick() {
  // Set before the work, so a tick that fails halfway waits for the next interval instead of
  // running again on the next frame.
  lastUpdateTime = Now();
  SortLoadList();
  DropRolesWithoutQueue();
  const int32_t players = ResourcePorts::RoleSettings().GetCurPlayerCount();
  const int32_t level = LeveleId;
  // The cache goes first, so requests it can answer neither start a load nor enter a role's memory
  // sum.
  ServeFromCache(players);
  if (level != LeveleId) return;
  LaunchQueuedRoles(players);
  if (level != LeveleId) return;
  DropRolesWithoutQueue();
  // Comes last, so a path requested again by a callback in this tick has already left DeleteRes
  // and is kept.
  CheckDeleteRequest();
}

void RoleResManager::SortLoadList() {
  if (!isLoadSortDirty) return;
  isLoadSortDirty = false;
  // Insertion sort: stable, so equal distances keep the order they were queued in; in place;
  // and linear for the nearly sorted order a few changed distances leave.
  for (std::size_t i = 1; i < roleIdList.size(); ++i) {
    const RoleLoadInfo moving = roleIdList[i];
    std::size_t j = i;
    for (; j > 0 && moving.RoleToMainDistance < roleIdList[j - 1].RoleToMainDistance; --j) roleIdList[j] = roleIdList[j - 1];
    roleIdList[j] = moving;
  }
}

// Roles whose queue was served, launched or destroyed are removed here rather than on the spot,
// because the loops over roleIdList go by index. The order of the others is unchanged.
void RoleResManager::DropRolesWithoutQueue() {
  std::erase_if(roleIdList, [this](const RoleLoadInfo& r) { return !roleRequstList.contains(r.RoleId); });
}

// Gives a count-limited role its place under the cap. With a cap of 20 and 20 places taken, a new
// role is refused while one that already has a place passes. A negative cap counts as 0.
bool RoleResManager::Admit(int32_t id, int32_t playerCount) {
  if (roleCount.contains(id) || loadingRoleCount.contains(id)) return true;
  if (CountedRoles() >= static_cast<std::size_t>(std::max(playerCount, 0))) return false;
  loadingRoleCount.insert(id);
  return true;
}

void RoleResManager::ServeFromCache(int32_t playerCount) {
  const ResourceManager* rm = ResourceManager::Instance.get();
  IClipPreparation& clips = ResourcePorts::ClipPreparation();
  const int32_t level = LeveleId;
  // Roles queued by a callback during the tick wait for the next one.
  const std::size_t roles = roleIdList.size();
  for (std::size_t i = 0; i < roles && i < roleIdList.size(); ++i) {
    // A copy, because a callback may queue a new role and make roleIdList reallocate.
    const RoleLoadInfo info = roleIdList[i];
    auto queue = roleRequstList.find(info.RoleId);
    if (queue == roleRequstList.end()) continue;
    if (info.RoleIsCountLimit && !Admit(info.RoleId, playerCount)) continue;

    // Take out what can be answered now: paths that cannot load, and assets held already
    // (a clip that still needs its preparation stays queued).
    std::vector<LoadRequest>& requests = queue->second;
    answered_.clear();
    std::size_t kept = 0;
    for (std::size_t r = 0; r < requests.size(); ++r) {
      engine::Object* asset = nullptr;
      bool answer = !resource_path::IsResourcePath(requests[r].Path);
      if (!answer && rm) {
        asset = rm->CachedObject(requests[r].key);
        answer = asset && !clips.NeedsPreparation(asset);
      }
      // Closes the gaps in place. If B of A, B, C is answered, A stays at 0, C moves from 2 to 1
      // and the resize to 2 cuts off the rest. The last branch avoids moving a request onto
      // itself.
      if (answer) answered_.push_back({std::move(requests[r]), asset});
      else if (kept != r) requests[kept++] = std::move(requests[r]);
      else ++kept;
    }
    if (answered_.empty()) continue;
    requests.resize(kept);
    // Erased before the callbacks, so a request one of them makes for this role starts a new
    // queue.
    if (requests.empty()) roleRequstList.erase(queue);

    // Every count is settled before the first callback runs, so a failing or re-entering
    // callback finds the books straight.
    for (const Answered& a : answered_) SettleLoading(a.request.Path);
    for (const Answered& a : answered_) CallBack(a.request.callback, a.request.Obj, a.asset, a.request.Path);
    answered_.clear();
    if (level != LeveleId) return;
  }
}

// Adds the role's not yet counted paths to curMem, or changes nothing and returns false. With a
// budget of 200 and 150 in use, 50 more still fits and 60 does not; the refused role keeps its
// queue for a later tick.
bool RoleResManager::ReserveMemory(std::vector<LoadRequest>& queue) {
  const ResourceConfig* index = ResourceConfig::Instance.get();
  const ResourceManager* rm = ResourceManager::Instance.get();
  counted_.clear();
  float sum = 0;
  if (index) {
    for (LoadRequest& r : queue) {
      // A waiting role is summed every tick: its rows are looked up once per index.
      if (r.sizeIndex != index) {
        const ResourceTab* row = index->FindTab(r.Path);
        r.sizeIndex = index;
        r.hasRow = row != nullptr;
        r.memSize = row ? row->MemSize : 0;
      }
      // A path the index does not list adds nothing to the sum; the failed lookup is remembered
      // too.
      if (!r.hasRow) continue;
      // Counted once: in this sum, or already for an earlier role.
      if (curResMem.contains(r.Path)) continue;
      auto same = [&r](const Counted& c) { return c.hash == r.pathHash && c.path == r.Path; };
      if (std::any_of(counted_.begin(), counted_.end(), same)) continue;
      // Cached or loading assets need no new memory.
      if (rm && (rm->IsKeyInCache(r.key) || rm->IsKeyLoading(r.key))) continue;
      counted_.push_back({r.pathHash, r.Path, r.memSize});
      sum += r.memSize;
    }
  }
  if (curMem + sum > ResourcePorts::RoleSettings().GetCurPlatformSetting().RoleMemSize) return false;
  curMem += sum;
  for (const Counted& c : counted_) curResMem.emplace(std::string(c.path), c.size);
  return true;
}

void RoleResManager::LaunchQueuedRoles(int32_t playerCount) {
  const ResourceManager* rm = ResourceManager::Instance.get();
  const int32_t level = LeveleId;
  int started = 0;
  bool keptTick = false;
  const std::size_t roles = roleIdList.size();
  for (std::size_t i = 0; i < roles && i < roleIdList.size(); ++i) {
    // During a scene change the limit per tick does not apply.
    if (started >= kRolesPerTick && !(rm && rm->ChangeScene)) break;
    const RoleLoadInfo info = roleIdList[i];
    auto queue = roleRequstList.find(info.RoleId);
    if (queue == roleRequstList.end()) continue;
    if (info.RoleIsCountLimit) {
      const bool admitted = roleCount.contains(info.RoleId) || loadingRoleCount.contains(info.RoleId);
      if (!admitted && CountedRoles() >= static_cast<std::size_t>(std::max(playerCount, 0))) continue;
      // Too much for the memory budget now; a later role that fits may still start.
      if (!ReserveMemory(queue->second)) continue;
      // The place is taken only after the memory is reserved. This matters for a role
      // ServeFromCache has not admitted, such as one a callback queued during this tick.
      if (!roleCount.contains(info.RoleId)) loadingRoleCount.insert(info.RoleId);
    }
    // Taken out before the first load, since a load can be answered within the call and its
    // callback may queue for the same role.
    std::vector<LoadRequest> requests = std::move(queue->second);
    roleRequstList.erase(queue);
    const LoadModelType model = info.RoleIsCountLimit ? LoadModelType::RoleNormal : LoadModelType::RoleForce;
    if (started++ == 0) {
      // One number is kept per tick that starts a role, up to kKeptTicks: ticks starting 2, 0 and
      // 3 roles leave 2 and 3.
      keptTick = stats_.startsPerTick.size() < Stats::kKeptTicks;
      if (keptTick) stats_.startsPerTick.push_back(0);
    }
    if (keptTick) ++stats_.startsPerTick.back();
    ++stats_.rolesStarted;
    for (LoadRequest& r : requests) {
      StartLoad(std::move(r), model, false);
      if (level != LeveleId) return;  // a callback changed the scene
    }
  }
}

void RoleResManager::CheckDeleteRequest() {
  const double now = Now();
  const double cacheTime = GetDeleteResourceTime();
  ResourceManager* rm = ResourceManager::Instance.get();
  // Paths become free in time order, so the expired ones are at the front; an entry whose path
  // was asked for again (or freed again later) is no longer the live one and just goes.
  while (!freeOrder_.empty() && now - freeOrder_.front().time > cacheTime + kTimeSlack) {
    FreeEntry entry = std::move(freeOrder_.front());
    freeOrder_.pop_front();
    auto free = DeleteRes.find(entry.path);
    if (free == DeleteRes.end() || free->second.seq != entry.seq) continue;
    DeleteRes.erase(free);
    // A path's share of the budget is held until it is given back here, not just until its last
    // release.
    if (auto mem = curResMem.find(entry.path); mem != curResMem.end()) {
      curMem = std::max(0.0f, curMem - mem->second);
      curResMem.erase(mem);
      // With nothing counted any more, rounding left over from adding and subtracting floats is
      // cleared.
      if (curResMem.empty()) curMem = 0;
    }
    if (rm) rm->ReleaseRes(entry.path);
  }
}

// Declares the scheduler to scripts. LeveleId and curMem are read-only there, since the checks for
// outdated loads and the budget rest on them. ReleaseRes is declared twice because a default
// argument is not part of a function's type.
void ReflectRoleResManager() {
  using engine::Reflect;
  using engine::Variant;
  using L = LoadRequestType;
  using R = RoleResManager;
  engine::ReflectEnum<L>("LoadRequestType", {{"Res", L::Res},
                                             {"NormalAnimAudio", L::NormalAnimAudio},
                                             {"ExAnim", L::ExAnim},
                                             {"ActionRes", L::ActionRes}});
  Reflect<R>()
      .StaticProp("Instance", [] { return R::Instance.get(); })
      .Field("LeveleId", &R::LeveleId, engine::LuaRead)
      .Field("curMem", &R::curMem, engine::LuaRead)
      .Field("ModelEffectCount", &R::ModelEffectCount, engine::LuaRead | engine::LuaWrite)
      .Method("LoadRoleRes", [](R& r, int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes,
                                bool ismain, float distance, bool action, L type, Variant obj, AsyncLoadCallBack cb) {
        r.LoadRoleRes(id, path, isLoadNow, isCountLimitRes, ismain, distance, action, type, std::move(obj), std::move(cb));
      })
      .Method("ReleaseRes", [](R& r, const std::string& path) { r.ReleaseRes(path); })
      .Method("ReleaseRes", [](R& r, const std::string& path, int32_t count) { r.ReleaseRes(path, count); })
      .Method("LoadRoleFinish", &R::LoadRoleFinish)
      .Method("DestroyRole", &R::DestroyRole)
      .Method("SetRoleLoadSortDistance", &R::SetRoleLoadSortDistance)
      .Method("AddEffectInitRequest", [](R& r, engine::GameObject* go, EffectInitCallBack cb) {
        r.AddEffectInitRequest(go, std::move(cb));
      })
      .Method("ChangeScene", &R::ChangeScene)
      .Method("GetDeleteResourceTime", &R::GetDeleteResourceTime)
      .Method("SortLoadList", &R::SortLoadList)
      .Method("CheckDeleteRequest", &R::CheckDeleteRequest);
}
