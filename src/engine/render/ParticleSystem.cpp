/*
 * Runs particle systems as a list of ages plus a count of particles emitted so far; no positions
 * are kept here. Play, Stop, Pause and Simulate set the playing, emitting and paused flags, and
 * Advance does the work of a step: it ages and drops particles, then lets EmitUntil add those due.
 * Births are computed from the emission rate and the emitting time, so one long step gives about
 * the same particles as many short ones. A system ends itself once it no longer emits and its last
 * particle has died.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {
// Bounds the particle list whatever a template asks for.
constexpr int kMaxParticlesLimit = 1000000;

// Limits the value before the cast, since converting a double outside the range of long long is
// undefined. The negated test also catches NaN, which becomes the lower limit.
long long FloorCount(double v) {
  if (!(v > -1e15)) return static_cast<long long>(-1e15);
  if (v > 1e15) return static_cast<long long>(1e15);
  return static_cast<long long>(std::floor(v));
}
}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren || !gameObject()) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

// Rewinds clocks, counters and particles but leaves the playing, emitting and paused flags to the
// caller. The -1 in lastRate_ differs from any usable rate, so the next emitting step sets its
// rate base afresh.
void ParticleSystem::Restart() {
  elapsed_ = time_ = emitTime_ = rateBase_ = 0;
  emitted_ = emittedBase_ = 0;
  lastRate_ = -1;
  ages_.clear();
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    // A paused system just resumes where it was. One that was stopped while particles were still
    // alive emits again without a rewind, keeping those particles.
    if (ps->paused_) {
      ps->paused_ = false;
    } else if (!ps->playing_ || !ps->emitting_) {
      if (!ps->playing_) ps->Restart();
      ps->playing_ = ps->emitting_ = true;
    }
    // An inactive system keeps the flags set here and is registered later by OnEnable.
    if (ps->isActiveAndEnabled()) RenderState::Get().AddParticleSystem(ps);
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    ps->emitting_ = false;
    // Advance skips paused systems, so the pause must end for the remaining particles to age and
    // die.
    ps->paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->ages_.clear();
    // With particles left, playing_ stays true and Advance finishes the stop when the last one
    // dies.
    if (ps->ages_.empty()) {
      ps->playing_ = false;
      ps->Restart();
    }
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren))
    if (ps->playing_) ps->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
  // The emission counters stay, so removed particles are not emitted a second time.
  for (ParticleSystem* ps : Targets(withChildren)) ps->ages_.clear();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    if (restart || !ps->playing_) {
      ps->Restart();
      ps->playing_ = ps->emitting_ = true;
    }
    // Advance returns at once for a paused system, so the pause is lifted for this step and set
    // again afterwards, unless the step ended the system.
    ps->paused_ = false;
    ps->Advance(std::max(0.0f, t));
    ps->paused_ = ps->playing_;
  }
}

// Moves the clock only: ages and emitTime_ stay, so the skipped span emits nothing.
void ParticleSystem::set_time(float t) {
  time_ = std::max(0.0f, t);
  elapsed_ = main_.startDelay + time_;
}

// Adds the particles due by emitTime_. The extra age is the time passed since emission ended
// within this step, and is zero while emission is still running.
void ParticleSystem::EmitUntil(double extraAge) {
  float rate = emission_.rateOverTime;
  if (!(rate > 0) || !std::isfinite(rate)) return;
  double since = emitTime_ - rateBase_;
  // The small addend keeps a product that rounding left just below a whole number from losing a
  // particle.
  long long target = emittedBase_ + FloorCount(rate * since + 1e-9);
  if (target <= emitted_) return;
  float life = main_.startLifetime;
  int cap = std::clamp(main_.maxParticles, 0, kMaxParticlesLimit);
  // Particle k was emitted at emitting time rateBase_ + (k - emittedBase_) / rate; skip the ones already dead.
  double oldestAlive = emitTime_ + extraAge - life;
  // At rate 10, life 2 and emitTime_ 5, with zero bases and no extra age, target is 50 and
  // oldestAlive is 3. Particle 30 has just died, so first is 31 and 20 particles are added instead
  // of 50 being tried.
  long long first = emittedBase_ + FloorCount((oldestAlive - rateBase_) * rate) + 1;
  long long k = std::max(emitted_ + 1, first);
  // Runs from the earliest birth to the latest, which keeps ages_ sorted oldest first, as Advance
  // needs.
  for (; k <= target && static_cast<int>(ages_.size()) < cap; ++k) {
    double born = rateBase_ + static_cast<double>(k - emittedBase_) / rate;
    double age = emitTime_ - born + extraAge;
    if (age < life) ages_.push_back(static_cast<float>(std::max(0.0, age)));
  }
  // Particles that found no room under the cap count as emitted too, so they do not appear later
  // when room is free.
  emitted_ = target;
}

void ParticleSystem::Advance(double dt) {
  if (!playing_ || paused_) return;
  dt *= main_.simulationSpeed;
  if (!(dt > 0) || !std::isfinite(dt)) return;
  float life = main_.startLifetime;
  // Ageing comes before emission because EmitUntil already gives new particles their age at the
  // end of the step.
  for (float& a : ages_) a += static_cast<float>(dt);
  // The oldest are in front, so the dead form one run up to the first living particle.
  auto dead = std::find_if(ages_.begin(), ages_.end(), [life](float a) { return a < life; });
  ages_.erase(ages_.begin(), dead);

  double before = elapsed_;
  elapsed_ += dt;
  double start = main_.startDelay;
  // With delay 1, duration 2 and no loop, a step from 2.5 to 3.5 emits for 2.5 to 3 and passes 0.5
  // as the extra age.
  double end = main_.loop ? elapsed_ : std::min(elapsed_, start + main_.duration);
  double from = std::max(before, start);
  // emitTime_ stands still while emission is off, so turning it on again brings no burst for the
  // gap.
  if (emitting_ && emission_.enabled && end > from) {
    if (emission_.rateOverTime != lastRate_) {
      // A new rate counts from here, so the total never steps back.
      rateBase_ = emitTime_;
      // After 20 particles at rate 10, a change to rate 5 counts on from 20; counted from the
      // start, it would emit nothing for another two seconds.
      emittedBase_ = emitted_;
      lastRate_ = emission_.rateOverTime;
    }
    emitTime_ += end - from;
    EmitUntil(elapsed_ - end);
  }

  double pos = std::max(0.0, elapsed_ - start);
  // A looping system wraps: 12 seconds past the delay with duration 5 reads as 2. A zero duration
  // is kept out because fmod would give NaN.
  if (main_.duration > 0) pos = main_.loop ? std::fmod(pos, static_cast<double>(main_.duration)) : std::min(pos, static_cast<double>(main_.duration));
  time_ = pos;
  // Comes after emission so that the last part of the duration still emits.
  if (!main_.loop && elapsed_ >= start + main_.duration) emitting_ = false;
  if (!emitting_ && ages_.empty()) {
    playing_ = false;
    Restart();
  }
}

void ParticleSystem::OnEnable() {
  RenderState::Get().AddParticleSystem(this);
  // Starts this system alone, not its children.
  if (main_.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // An inactive system is stopped and cleared; it plays again on activation when it plays on awake.
  emitting_ = playing_ = paused_ = false;
  Restart();
}

namespace {

// Flat members under the engine's older names, so templates and scripts reach the modules.
template <class G, class S>
void ModuleProp(Reflect<ParticleSystem>& r, const char* name, G get, S set) {
  r.Prop(name, get, set, Serialized | LuaRead | LuaWrite);
}

}  // namespace

void ReflectParticleSystem() {
  // The setters store values unchecked; limits apply where they are used, as with maxParticles in
  // EmitUntil. A new emissionRate takes effect at the next emitting step, through lastRate_.
  Reflect<ParticleSystem> r;
  ModuleProp(r, "duration", [](ParticleSystem& p) { return p.main().duration; },
             [](ParticleSystem& p, float v) { p.main().duration = v; });
  ModuleProp(r, "loop", [](ParticleSystem& p) { return p.main().loop; }, [](ParticleSystem& p, bool v) { p.main().loop = v; });
  ModuleProp(r, "startDelay", [](ParticleSystem& p) { return p.main().startDelay; },
             [](ParticleSystem& p, float v) { p.main().startDelay = v; });
  ModuleProp(r, "startLifetime", [](ParticleSystem& p) { return p.main().startLifetime; },
             [](ParticleSystem& p, float v) { p.main().startLifetime = v; });
  ModuleProp(r, "startSpeed", [](ParticleSystem& p) { return p.main().startSpeed; },
             [](ParticleSystem& p, float v) { p.main().startSpeed = v; });
  ModuleProp(r, "startSize", [](ParticleSystem& p) { return p.main().startSize; },
             [](ParticleSystem& p, float v) { p.main().startSize = v; });
  ModuleProp(r, "simulationSpeed", [](ParticleSystem& p) { return p.main().simulationSpeed; },
             [](ParticleSystem& p, float v) { p.main().simulationSpeed = v; });
  ModuleProp(r, "maxParticles", [](ParticleSystem& p) { return p.main().maxParticles; },
             [](ParticleSystem& p, int v) { p.main().maxParticles = v; });
  ModuleProp(r, "playOnAwake", [](ParticleSystem& p) { return p.main().playOnAwake; },
             [](ParticleSystem& p, bool v) { p.main().playOnAwake = v; });
  ModuleProp(r, "enableEmission", [](ParticleSystem& p) { return p.emission().enabled; },
             [](ParticleSystem& p, bool v) { p.emission().enabled = v; });
  ModuleProp(r, "emissionRate", [](ParticleSystem& p) { return p.emission().rateOverTime; },
             [](ParticleSystem& p, float v) { p.emission().rateOverTime = v; });
  r.Method("Play", [](ParticleSystem& p, bool children) { p.Play(children); }, {Variant(true)})
      .Method("Stop", [](ParticleSystem& p, bool children, int behavior) {
        // Stop compares only with StopEmittingAndClear, so every other number leaves living
        // particles to age out.
        p.Stop(children, static_cast<ParticleSystemStopBehavior>(behavior));
      }, {Variant(true), Variant(static_cast<int>(ParticleSystemStopBehavior::StopEmitting))})
      .Method("Pause", [](ParticleSystem& p, bool children) { p.Pause(children); }, {Variant(true)})
      .Method("Clear", [](ParticleSystem& p, bool children) { p.Clear(children); }, {Variant(true)})
      .Method("Simulate", &ParticleSystem::Simulate, {Variant(true), Variant(true)})
      .Prop("isPlaying", &ParticleSystem::isPlaying)
      .Prop("isEmitting", &ParticleSystem::isEmitting)
      .Prop("isStopped", &ParticleSystem::isStopped)
      .Prop("isPaused", &ParticleSystem::isPaused)
      .Prop("particleCount", &ParticleSystem::particleCount)
      .Prop("time", &ParticleSystem::time, &ParticleSystem::set_time);

  Reflect<ParticleEmitter>()
      .Field("emit", &ParticleEmitter::emit)
      .Field("enabled", &ParticleEmitter::enabled)
      .Field("minEmission", &ParticleEmitter::minEmission)
      .Field("maxEmission", &ParticleEmitter::maxEmission)
      .Field("minEnergy", &ParticleEmitter::minEnergy)
      .Field("maxEnergy", &ParticleEmitter::maxEnergy)
      .Prop("particleCount", &ParticleEmitter::particleCount)
      .Method("ClearParticles", &ParticleEmitter::ClearParticles);
}

}  // namespace engine
