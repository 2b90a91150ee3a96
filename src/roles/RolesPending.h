#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Variant.h"
#include "resource/ResourceTypes.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

// Pending stand-ins of the role objects: services of subsystems not built yet. Each names what
// it waits for and goes when that lands, which then installs the real service; until then the
// stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

// Pending role resource scheduler (`RoleResManager`, src/resource): role requests queued by
// distance and counted per path. The stand-in loads every request at once through
// `ResourceManager`, hands a compressed clip over with its tables complete, and counts requests
// and releases per path so a run can check that each path was released as often as requested.
class IRoleResources {
 public:
  enum class LoadRequestType : int32_t { Res = 1, NormalAnimAudio = 2, ExAnim = 3, ActionRes = 4 };

  virtual ~IRoleResources() = default;
  // An empty path is answered at once with no resource and counts nothing.
  virtual void LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes, bool ismain,
                           float distance, bool action, LoadRequestType type, engine::Variant obj,
                           AsyncLoadCallBack callback);
  // Nothing for an empty path or a count of 0.
  virtual void ReleaseRes(const std::string& path, int32_t count);
  virtual void LoadRoleFinish(int32_t id, bool isCountLimitResObj);
  virtual void DestroyRole(int32_t id, bool force);
  virtual void SetRoleLoadSortDistance(int32_t id, float dis);
  // Instances a part's template and hands the instance over (null when none could be made).
  // The stand-in instances at once.
  virtual void AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done);
  // The number of effect parts shown across all roles.
  int32_t ModelEffectCount = 0;

  // Requests minus releases of a path (lower-cased) so far.
  int32_t Outstanding(const std::string& path) const;
  int32_t Requests(const std::string& path) const;
  int32_t Releases(const std::string& path) const;

 private:
  std::unordered_map<std::string, int32_t> requests_;
  std::unordered_map<std::string, int32_t> releases_;
};

// The engine's current effect-part and clip-cache budgets (`PlatformSettingTab`).
struct PlatformSettingTab {
  // Seconds an on-demand clip stays cached after its last use.
  float AnimationCacheTime = 30;
  // The most effect parts shown across all roles.
  int32_t ModelEffectCount = 10;
};

// Pending presentation: `SystemSetting.GetCurPlatformSetting()`, the effect quality, the HDR flag
// of the image effects, the rotation keeper and the sound manager's effects volume and default
// source settings. The stand-in answers the row set on it (tests set it; a run
// reads row 2 of "Config/platformSetting.txt" once when the resource manager has it), volume 1,
// and leaves a source's distance settings as they are.
class IRoleSettings {
 public:
  virtual ~IRoleSettings() = default;
  virtual const PlatformSettingTab& GetCurPlatformSetting();
  virtual float SFXVolume() { return 1; }
  virtual void SetSoundDefaultParam(engine::AudioSource&) {}
  // The effect quality setting (high shows an instance's "h" child, low its "l" child); the
  // stand-in answers high.
  virtual bool EffectQualityHigh() { return true; }
  // Whether the image effects render with HDR; the stand-in answers off.
  virtual bool HdrActive() { return false; }
  // Gives `go` the component that keeps its world rotation as it is now, once per object; the
  // stand-in records the objects.
  virtual void KeepRotation(engine::GameObject& go);
  std::vector<engine::GameObject*> rotationKept;

  PlatformSettingTab setting;

 private:
  bool read_ = false;
};

class RolesPending {
 public:
  static IRoleResources& RoleRes();
  static IRoleSettings& Settings();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetRoleRes(IRoleResources* s);
  static void SetSettings(IRoleSettings* s);
};
