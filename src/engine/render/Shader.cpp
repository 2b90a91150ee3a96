/*
 * Looks shaders up by name, stores global shader properties and hands out property ids. Shaders
 * join the running engine's ShaderList when constructed and leave it when destroyed; Find walks
 * that list before turning to the built-in shaders held by RenderState. Global values also live in
 * RenderState, in one table per type, while property ids sit in a static table shared by the whole
 * process.
 */
#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace engine {

// The result points into properties_, so it must not be kept across a SetDescription call, which
// replaces that vector. With duplicate names the first one wins.
const ShaderProperty* Shader::FindProperty(std::string_view property) const {
  for (const ShaderProperty& p : properties_)
    if (p.name == property) return &p;
  return nullptr;
}

void Shader::SetDescription(int renderQueue, int passCount, std::vector<ShaderProperty> properties) {
  renderQueue_ = renderQueue;
  passCount_ = passCount;
  properties_ = std::move(properties);
}

Shader::Shader(std::string name) : Object(std::move(name)) { ShaderList::Join(this); }

Shader::~Shader() {
  if (list_) list_->Remove(this);
}

ShaderList* ShaderList::Find() {
  Engine* e = Engine::Current();
  return e ? e->services.Find<ShaderList>() : nullptr;
}

void ShaderList::Join(Shader* s) {
  Engine* e = Engine::Current();
  if (!e) return;
  ShaderList& list = e->services.Get<ShaderList>();
  s->list_ = &list;
  s->listIndex_ = static_cast<int32_t>(list.shaders_.size());
  list.shaders_.push_back(s);
}

void ShaderList::Remove(Shader* s) {
  const auto i = static_cast<std::size_t>(s->listIndex_);
  if (s->listIndex_ < 0 || i >= shaders_.size() || shaders_[i] != s) return;
  shaders_[i] = shaders_.back();
  shaders_[i]->listIndex_ = static_cast<int32_t>(i);
  shaders_.pop_back();
  // Cleared after the move above, because removing the last shader makes it rewrite its own index
  // first.
  s->list_ = nullptr;
  s->listIndex_ = -1;
}

Shader* Shader::Find(std::string_view name) {
  Engine::Require();
  Shader* best = nullptr;
  if (const ShaderList* list = ShaderList::Find())
    for (Shader* s : list->shaders()) {
      // Built-ins are skipped here and looked up only after the loop, so a loaded shader of the
      // same name takes precedence. Shaders marked for destruction are still listed and must not
      // be returned.
      if (s->builtin_ || s->destroyMarked() || s->name() != name) continue;
      // Removals reorder the list, so position says nothing about age. The lowest instance id
      // decides: of two matches with ids 12 and 40, 12 wins wherever they stand.
      if (!best || s->GetInstanceID() < best->GetInstanceID()) best = s;
    }
  if (best) return best;
  return RenderState::Get().BuiltinShader(name);
}

// Goes straight to the built-in, so a loaded shader with the same name cannot take its place as it
// would in Find.
Shader* Shader::ErrorShader() { return RenderState::Get().BuiltinShader(kErrorShaderName); }

// Each type has its own table, so one name can hold a float and a vector at once. Integers share
// the float table through SetGlobalInt.
void Shader::SetGlobalFloat(const std::string& property, float value) { RenderState::Get().globalFloats[property] = value; }
void Shader::SetGlobalVector(const std::string& property, const Vector4& value) {
  RenderState::Get().globalVectors[property] = value;
}
void Shader::SetGlobalColor(const std::string& property, const Color& value) {
  RenderState::Get().globalColors[property] = value;
}
void Shader::SetGlobalMatrix(const std::string& property, const Matrix4x4& value) {
  RenderState::Get().globalMatrices[property] = value;
}
void Shader::SetGlobalTexture(const std::string& property, Texture* value) {
  RenderState::Get().globalTextures[property] = value;
}

// The getters use find rather than operator[], so asking for an unset name does not add it. Unset
// names read as zero, a null texture or, for matrices, identity.
float Shader::GetGlobalFloat(const std::string& property) {
  auto& m = RenderState::Get().globalFloats;
  auto it = m.find(property);
  return it == m.end() ? 0.0f : it->second;
}
Vector4 Shader::GetGlobalVector(const std::string& property) {
  auto& m = RenderState::Get().globalVectors;
  auto it = m.find(property);
  return it == m.end() ? Vector4(0, 0, 0, 0) : it->second;
}
Color Shader::GetGlobalColor(const std::string& property) {
  auto& m = RenderState::Get().globalColors;
  auto it = m.find(property);
  return it == m.end() ? Color(0, 0, 0, 0) : it->second;
}
Matrix4x4 Shader::GetGlobalMatrix(const std::string& property) {
  auto& m = RenderState::Get().globalMatrices;
  auto it = m.find(property);
  return it == m.end() ? Matrix4x4::identity() : it->second;
}
Texture* Shader::GetGlobalTexture(const std::string& property) {
  auto& m = RenderState::Get().globalTextures;
  auto it = m.find(property);
  return it == m.end() ? nullptr : it->second.get();
}

// Only counts the request; no shader is touched here.
void Shader::WarmupAllShaders() { ++RenderState::Get().warmupAllCount; }

int Shader::PropertyToID(std::string_view property) {
  static std::mutex mutex;
  static std::unordered_map<std::string, int> ids;
  std::lock_guard lock(mutex);
  // The size is read before insertion, so ids start at 1: the first name gets 1, the next 2, and
  // asking for the first again returns 1. Entries are never removed, which keeps ids stable and
  // unique.
  auto [it, added] = ids.try_emplace(std::string(property), static_cast<int>(ids.size()) + 1);
  (void)added;
  return it->second;
}

void ReflectShader() {
  Reflect<Shader>()
      .Prop("renderQueue", &Shader::renderQueue)
      .Prop("passCount", &Shader::passCount)
      .Prop("isSupported", &Shader::isSupported)
      .Field("maximumLOD", &Shader::maximumLOD)
      .Method("IsErrorShader", &Shader::IsErrorShader)
      .Static("Find", &Shader::Find)
      .Static("SetGlobalFloat", &Shader::SetGlobalFloat)
      .Static("SetGlobalInt", &Shader::SetGlobalInt)
      .Static("SetGlobalVector", &Shader::SetGlobalVector)
      .Static("SetGlobalColor", &Shader::SetGlobalColor)
      .Static("SetGlobalTexture", &Shader::SetGlobalTexture)
      .Static("GetGlobalFloat", &Shader::GetGlobalFloat)
      .Static("GetGlobalVector", &Shader::GetGlobalVector)
      .Static("GetGlobalColor", &Shader::GetGlobalColor)
      .Static("GetGlobalTexture", &Shader::GetGlobalTexture)
      .Static("WarmupAllShaders", &Shader::WarmupAllShaders)
      .Static("PropertyToID", [](const std::string& n) { return Shader::PropertyToID(n); });
}

}  // namespace engine
