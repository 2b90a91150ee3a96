#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 2, Cone = 4, Box = 5, Mesh = 6, Circle = 10,
                                     Edge = 12, MeshRenderer = 13, SkinnedMeshRenderer = 14 };

struct ParticleMainModule {
  float duration = 5;
  bool loop = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  float simulationSpeed = 1;
  int maxParticles = 1000;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10;
};

struct ParticleShapeModule {
  bool enabled = true;
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  Ref<Mesh> mesh;
  Ref<MeshRenderer> meshRenderer;
  Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
};

// Particles as counts, not positions. Emission is deterministic: by emitting time t,
// floor(rateOverTime x t) particles have been emitted; each lives startLifetime seconds; at most
// maxParticles are alive (the rest are not emitted). Stepped on game time after LateUpdate.
class ParticleSystem : public Behaviour {
  MM_OBJECT(ParticleSystem, Behaviour)
 public:
  ParticleSystem() = default;

  ParticleMainModule& main() { return main_; }
  ParticleEmissionModule& emission() { return emission_; }
  ParticleShapeModule& shape() { return shape_; }

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Fast-forwards by t seconds (from the start when restart) and leaves the system paused.
  void Simulate(float t, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  int particleCount() const { return static_cast<int>(ages_.size()); }
  // Playback position inside the duration (wraps when looping).
  float time() const { return static_cast<float>(time_); }
  void set_time(float t);

  // One step of dt seconds of system time (before simulationSpeed).
  void Advance(double dt);

  void OnEnable() override;
  void OnDisable() override;

  bool registered = false;  // in the render state's list

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  void Restart();
  void EmitUntil(double emitTime);

  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleShapeModule shape_;
  bool playing_ = false, emitting_ = false, paused_ = false;
  double elapsed_ = 0;      // since Play, including the start delay
  double time_ = 0;         // position inside the duration
  double emitTime_ = 0;     // emitting time so far
  long long emitted_ = 0;   // floor(rate x emitTime_) when the rate was last applied
  double rateBase_ = 0;     // emitTime_ at which the current rate took over
  long long emittedBase_ = 0;
  float lastRate_ = -1;
  std::vector<float> ages_;  // one per live particle
};

// The legacy emitter: only its emit flag and an empty particle list.
class ParticleEmitter : public Component {
  MM_OBJECT(ParticleEmitter, Component)
 public:
  ParticleEmitter() = default;
  bool emit = true;
  bool enabled = true;
  float minEmission = 10, maxEmission = 10, minEnergy = 3, maxEnergy = 3;
  int particleCount() const { return 0; }
  void ClearParticles() {}
};

}  // namespace engine
