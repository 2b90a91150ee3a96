#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "resource/ResourceTypes.h"

namespace engine {
class GameObject;
}

// The pool of effect instances. Callers ask for an instance of an effect template by resource
// path with `LoadEffect` and hand it back with `DeleteEffect`; nobody destroys a pooled instance
// itself. An idle instance is re-armed and lent again, a busy path is cloned from a live instance,
// and a path nobody asks for is released (instances destroyed, resource released) on the 1 s tick
// some 10 to 12 s after its last use. Beside the pool it keeps the four live-effect counters that
// the skills, the effect bloom and the screen distortion share. The scene manager adds it to its
// own object.
class EffectManager : public engine::Behaviour {
  MM_OBJECT(EffectManager, engine::Behaviour)
 public:
  // Seconds an instance given back waits before its use is counted off, and a path with no users
  // waits before it is released.
  static constexpr float kCloseDelay = 5;
  static constexpr float kReleaseDelay = 5;
  static constexpr float kTickInterval = 1;

  struct EffectReleaseData {
    engine::Ref<engine::GameObject> go;
    float time = 0;    // game time at which the use is counted off
    std::string path;  // as the caller gave it
    std::string key;   // lower-cased, counted off without building it again
  };

  static inline engine::PerEngine<engine::Ref<EffectManager>> Instance;

  // What the pool did in this engine, for the run summary: instances made (loads and clones),
  // lent again from the pool, and destroyed when their path was released; the highest
  // `effectCount` seen.
  struct Activity {
    int32_t lent = 0;
    int32_t reused = 0;
    int32_t released = 0;
    int32_t peakEffectCount = 0;
  };
  static inline engine::PerEngine<Activity> Record;

  float lastUpdateTime = 0;
  int32_t effectCount = 0;
  int32_t grabEffectCount = 0;
  int32_t effectBloomCount = 0;
  int32_t roleEffectCount = 0;
  // Keys are lower-cased paths.
  std::unordered_map<std::string, int32_t> EffectCountDic;
  std::unordered_map<std::string, std::vector<engine::Ref<engine::GameObject>>> EffectPool;
  // By the instance's id, in id order.
  std::map<int32_t, EffectReleaseData> EffectCloseList;
  std::unordered_map<std::string, float> EffectReleaseTime;
  // Loads in flight for all paths together.
  int32_t LoadingCount = 0;

  // Lends an instance of the template at `path` to `callback(obj, instance)`: at once for a
  // pooled path, else when the resource manager delivers (null when nothing usable came).
  void LoadEffect(const std::string& path, engine::Variant obj, AsyncLoadCallBack callback);
  // Gives back an instance lent for `path`, or with null a use whose instance never arrived.
  void DeleteEffect(const std::string& path, engine::GameObject* go);
  // Counts one user of the path off and runs the release check.
  void ReleaseEffect(const std::string& path);
  // Re-arms the timed parts of an instance: part movers, delayed shows, timed switches.
  static void ReActiveEffect(engine::GameObject* go);
  // Switches particle emission, legacy emitters and the objects of mesh renderers under `go`.
  static void SetEffectActive(engine::GameObject* go, bool active);

  int32_t GetEffectCount() const { return effectCount; }
  void AddEffect();
  void RemoveEffect() { --effectCount; }
  int32_t GetBloomEffectCount() const { return effectBloomCount; }
  void AddBloomEffect() { ++effectBloomCount; }
  void RemoveBloomEffect() { --effectBloomCount; }
  int32_t GetGrabEffectCount() const { return grabEffectCount; }
  void AddGrabEffect() { ++grabEffectCount; }
  void RemoveGrabEffect() { --grabEffectCount; }
  int32_t GetRoleEffectCount() const { return roleEffectCount; }
  void AddRoleEffect() { ++roleEffectCount; }
  void RemoveRoleEffect() { --roleEffectCount; }

  // Scene-change clean-up: every clear, and on leaving the scene.
  void ClearEffect();
  void ReleaseAllEffect();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The release tick itself (run by Update once a second).
  void ReleaseTick(float now);

 private:
  engine::GameObject* GetFirstEffect(const std::string& key) const;
  engine::GameObject* GetFirstFreeEffect(const std::string& key) const;
  void AddEffectCount(const std::string& key);
  bool CheckReleaseEffect(const std::string& key);
  void CountOff(const std::string& key);
  void OnLoaded(const std::string& key, engine::Variant obj, const AsyncLoadCallBack& callback, engine::Object* asset);

  // Scratch of the tick, kept between ticks.
  std::vector<std::unordered_map<std::string, float>::node_type> tempList;
  std::vector<int32_t> tempList1;
};
