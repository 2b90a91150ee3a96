#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {
class Cubemap;
class GameObject;
class Light;
class Object;
class Texture2D;
}  // namespace engine

class AreaMapTab;

// The map dressing by area: once a second the area colour texture is read under the main player
// (else the main camera, else the origin) and, when the area changes, the lighting and fog blend
// over 5 s from the old area's values to the new one's, the sky, light shafts, halo, music and
// objects switch, and the scripts hear "AreaChange"(old id, new id). One per run; the main loop
// steps it. Main thread only.
class AreaMapManager : public std::enable_shared_from_this<AreaMapManager> {
  MM_SHARED(AreaMapManager)

 public:
  static constexpr float mCheckTime = 1;
  static constexpr float mUpdateTotalTime = 5;
  static constexpr float mCheckDistance = 1;
  static constexpr float kFogEndAtLeast = 1.5f;
  static constexpr int kCubeSize = 128;

  // The run's manager, made on first use.
  static std::shared_ptr<AreaMapManager> Instance();

  engine::Ref<engine::Texture2D> pAreaTexture;
  engine::Ref<engine::Cubemap> mCubeMap;
  float mElapsedCheckTime = 0;
  engine::Vector3 mLastPlayerPos;
  std::shared_ptr<AreaMapTab> mCurAreaDataTab;
  std::shared_ptr<AreaMapTab> mLastAreaDataTab;
  float mUpdateTime = 0;
  bool mAreaDataDirty = false;
  int32_t mTerrainWidth = 0;
  int32_t mTerrainHeight = 0;
  std::string mAreaTexturePath;
  std::vector<int32_t> mAreaList;
  engine::Ref<engine::Light> mMainLight;
  engine::Ref<engine::Light> mMonsterLight;
  engine::Ref<engine::Object> mMainLightFlare;
  bool ReCheckArea = false;
  float CameraViewDistance = 1;
  int32_t mCurAreaID = -1;
  bool PlaySceneMusic = false;
  // The colour each recoloured object had before any area changed it, until it is restored.
  std::map<std::string, engine::Color> MaterialChangeOriColor;
  // The colours at the start of the running blend.
  std::map<std::string, engine::Color> MaterialChangeStartColor;
  // Objects made for the areas' `AddObj`, by resource path; null while loading.
  std::map<std::string, engine::Ref<engine::GameObject>> AreaObj;

  // Stores the map's size, area ids and texture path and loads the texture; the latest request
  // wins, an earlier one that arrives late is released.
  void SetSceneArea(int32_t nSceneWidth, int32_t nSceneHeight, const std::vector<int32_t>& vAreaList,
                    const std::string& sAreaMap);
  // The loaded map's lights and its 128 x 128 reflection cube; the current area is forgotten.
  void OnSceneLoaded();
  void Update();
  void SetCameraViewDistance(float f);
  void ForceReCheckArea();
  // The area row at a world position, changing nothing; null without a texture or a row.
  std::shared_ptr<AreaMapTab> GetAreaInfoData(engine::Vector3 vPos) const;

  // The area change with a sampled colour (exposed for the tools and tests).
  void AreaChange(engine::Color color);
  void CheckArea(engine::Vector3 pos);
  // The colour under a world position; false without a texture.
  bool Sample(engine::Vector3 pos, engine::Color& out) const;

  // Counters for the run summary: area changes, music asked for, and the last change (old, new).
  int32_t AreaChanges = 0;
  int32_t MusicStarted = 0;
  std::vector<std::pair<int32_t, int32_t>> ChangeLog;

 private:
  void Blend();
  void ApplyObjects(const AreaMapTab& row, bool leaving);
  void CreateAreaObj(const std::string& path);
  void RemoveAreaObj(const std::string& path);
  uint32_t textureTicket_ = 0;
  // The path of the texture in `pAreaTexture`.
  std::string loadedTexturePath_;
};
