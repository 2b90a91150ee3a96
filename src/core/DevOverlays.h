#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class ParticleSystem;
class Scene;
enum class LoadSceneMode;
}  // namespace engine

// Developer overlay: the frame rate, the particle systems of the loaded scene and the
// connection's traffic, drawn in the GUI pass at half the screen width.
class DebugLog : public engine::Behaviour {
  MM_OBJECT(DebugLog, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<DebugLog>> Instance;
  static constexpr float kLineWidth = 200, kLineHeight = 40;

  std::vector<std::string> logs;  // never filled
  float fps = 30;
  int frameCount = 0;
  float updateFpsTime = 0;
  // The particle systems of the scene last loaded; a destroyed one reads as null.
  std::vector<engine::Ref<engine::ParticleSystem>> pslist;
  int psCount = 0;
  int psSendCount = 0;  // the particles of the active ones
  float psTimer = 0;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;
  void LogMem() {}

  // Collects every particle system of the active scene's objects.
  void CollectParticleSystems();

 private:
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  void CountParticles();
};

// Developer overlay: the share of frames faster than 25 and 18 frames a second over 3 s windows.
class FrameLog : public engine::Behaviour {
  MM_OBJECT(FrameLog, engine::Behaviour)
 public:
  static constexpr float kWindow = 3.0f;
  int UpCount25 = 0, UpCount18 = 0, AllCount = 0;
  float startTime = 0;
  float persent25 = 0, persent18 = 0;

  void Update() override;
  void OnGUI() override;
};

// Hides the named scene objects that are active on its first frame; shows them again when it
// goes.
class AwakeHideComponent : public engine::Behaviour {
  MM_OBJECT(AwakeHideComponent, engine::Behaviour)
 public:
  std::vector<std::string> needHideObStr;
  std::vector<engine::Ref<engine::GameObject>> hideObjs;
  void Start() override;
  void OnDestroy() override;
};

// Removes its object on the first frame its predicate holds (at once without one).
class AutoDestroyObject : public engine::Behaviour {
  MM_OBJECT(AutoDestroyObject, engine::Behaviour)
 public:
  std::function<bool(AutoDestroyObject&)> m_match;
  engine::Ref<engine::Object> m_data;
  void Update() override;
};

// The share of a window as the overlays print it: "50", "75", "33.333336".
std::string PercentText(float share);
