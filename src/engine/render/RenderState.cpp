/*
 * Keeps one shared RenderState object per engine and hands out the assets and services hung on it.
 * Get finds or makes that object, and making it also installs the frame hook that runs
 * StepParticles. Built-in shaders, primitive meshes and the default material are built on first
 * request and then shared, the material resting on the "Standard" shader. Particle systems join
 * through AddParticleSystem and stay listed until a step finds them gone or inactive.
 */
#include "engine/render/RenderState.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

struct BuiltinShaderInfo {
  const char* name;
  int queue;
  // Gives the shader a _MainTex texture property after its _Color.
  bool mainTexture;
};

// The shaders every player build carries.
const BuiltinShaderInfo kBuiltinShaders[] = {
    {Shader::kErrorShaderName, 2000, false},
    {"Standard", 2000, true},
    {"Diffuse", 2000, true},
    {"Legacy Shaders/Diffuse", 2000, true},
    {"Mobile/Diffuse", 2000, true},
    {"Unlit/Texture", 2000, true},
    {"Unlit/Color", 2000, false},
    {"Unlit/Transparent", 3000, true},
    {"Unlit/Transparent Cutout", 2450, true},
    {"Particles/Additive", 3000, true},
    {"Particles/Alpha Blended", 3000, true},
    {"Sprites/Default", 3000, true},
    {"UI/Default", 3000, true},
    {"Skybox/Cubemap", 1000, false},
    {"Hidden/Internal-Colored", 2000, false},
};

}  // namespace

RenderState& RenderState::Get() {
  thread_local Ref<Object> cached;
  // The cache is per thread and may point into an engine that has ended, so a dead or
  // destroy-marked object falls through to a search of the current engine's store.
  if (auto* s = dynamic_cast<RenderState*>(cached.get()); s && !s->destroyMarked()) return *s;
  Engine& e = Engine::Require();
  RenderState* found = nullptr;
  e.store.ForEach([&](Object* o) {
    if (auto* s = dynamic_cast<RenderState*>(o); s && !s->destroyMarked() && !found) found = s;
  });
  // The hook goes in only together with a new object; installing it for a found one would advance
  // the particles twice a frame.
  if (!found) {
    found = Object::New<RenderState>();
    Ref<RenderState> ref(found);
    e.hooks.postLate.push_back([ref] {
      if (RenderState* s = ref.get()) s->StepParticles();
    });
  }
  cached = found;
  return *found;
}

Shader* RenderState::BuiltinShader(std::string_view name) {
  // Shaders already made are searched first, so repeated requests share one object. A name missing
  // from the table as well gives null.
  for (const auto& ref : builtinShaders_)
    if (Shader* s = ref.get(); s && s->name() == name) return s;
  for (const BuiltinShaderInfo& info : kBuiltinShaders) {
    if (name != info.name) continue;
    Shader* s = Object::New<Shader>(info.name);
    std::vector<ShaderProperty> props;
    if (name != Shader::kErrorShaderName) {
      ShaderProperty color{"_Color", ShaderPropertyType::Color, 0, {1, 1, 1, 1}};
      props.push_back(color);
      if (info.mainTexture) props.push_back({"_MainTex", ShaderPropertyType::Texture, 0, {0, 0, 0, 0}});
    }
    s->SetDescription(info.queue, 1, std::move(props));
    s->builtin_ = true;
    builtinShaders_.push_back(s);
    return s;
  }
  return nullptr;
}

Mesh* RenderState::PrimitiveMesh(PrimitiveType type) {
  Ref<Mesh>& slot = primitives_[static_cast<std::size_t>(type)];
  // An empty slot is filled here, also after its mesh was destroyed. The type's number indexes six
  // slots, so it must lie in 0 to 5.
  if (!slot.get()) slot = BuildPrimitiveMesh(type);
  return slot.get();
}

Material* RenderState::DefaultMaterial() {
  if (!defaultMaterial_.get()) {
    Material* m = Object::New<Material>(BuiltinShader("Standard"));
    m->set_name("Default-Material");
    defaultMaterial_ = m;
  }
  return defaultMaterial_.get();
}

void RenderState::AddParticleSystem(ParticleSystem* ps) {
  // The flag keeps a system from being listed twice and so advanced twice per step.
  if (!ps || ps->registered) return;
  ps->registered = true;
  particles_.push_back(ps);
}

void RenderState::StepParticles() {
  Engine& e = Engine::Require();
  // Compact first: gone or inactive systems leave the list and join again on OnEnable.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Ref<ParticleSystem>& r) {
                                    ParticleSystem* ps = r.get();
                                    if (ps && ps->isActiveAndEnabled()) return false;
                                    // Without this reset AddParticleSystem would turn the system
                                    // away when it is enabled again.
                                    if (ps) ps->registered = false;
                                    return true;
                                  }),
                   particles_.end());
  // An index stays usable if the list grows during Advance, where an iterator could be
  // invalidated.
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    ParticleSystem* ps = particles_[i].get();
    if (!ps) continue;
    ps->Advance(ps->main().useUnscaledTime ? e.time.unscaledDeltaTime : e.time.deltaTime);
  }
}

}  // namespace engine
