/*
 * Keeps property values in one map per type and layers them over a shader. Float, vector and
 * colour reads try the value set here, then the shader's declared default, then zero. Code that
 * needs the shader goes through shader(), which substitutes the error shader for an empty
 * reference, so the lookups do not test for null themselves. SetPass ties a material to drawing by
 * recording it and its pass in the shared RenderState.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

Material::Material(Shader* shader) : Object("New Material") { set_shader(shader); }

// A null source is logged but still leaves a usable material, with the default name, no values and
// the error shader.
Material::Material(const Material* source) : Object("New Material") {
  if (!source) {
    LogError("Material: the source material is null");
    set_shader(nullptr);
    return;
  }
  set_name(source->name());
  CopyFrom(*source);
}

// Both the copy constructor and CopyPropertiesFromMaterial rely on this list, so a new kind of
// property must be added here or copies will lose it. The name and the SetPass record are left
// alone.
void Material::CopyFrom(const Material& other) {
  shader_ = other.shader_;
  renderQueue_ = other.renderQueue_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  colors_ = other.colors_;
  matrices_ = other.matrices_;
  textures_ = other.textures_;
  keywords_ = other.keywords_;
}

// The reference is tested on every call, even though set_shader already replaces null.
Shader* Material::shader() const {
  if (Shader* s = shader_.get()) return s;
  return Shader::ErrorShader();
}

void Material::set_shader(Shader* s) { shader_ = s ? s : Shader::ErrorShader(); }

// Any negative stored value defers to the shader, while 0 is a queue of its own.
int Material::renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader()->renderQueue(); }

// Only the texture changes: an existing entry keeps its scale and offset, and a new one starts at
// (1, 1) and (0, 0). Setting null keeps the entry, so HasProperty still finds the name.
void Material::SetTexture(const std::string& name, Texture* t) { textures_[name].texture = t; }

// A stored 0 counts as set and hides the shader's default.
float Material::GetFloat(const std::string& name) const {
  if (auto it = floats_.find(name); it != floats_.end()) return it->second;
  if (const ShaderProperty* p = shader()->FindProperty(name)) return p->defaultFloat;
  return 0;
}

// Vectors and colours answer for each other, but each getter looks in its own map first. After
// SetColor and then SetVector on one name, GetVector returns the vector and GetColor still returns
// the colour.
Vector4 Material::GetVector(const std::string& name) const {
  if (auto it = vectors_.find(name); it != vectors_.end()) return it->second;
  if (auto it = colors_.find(name); it != colors_.end()) return static_cast<Vector4>(it->second);
  if (const ShaderProperty* p = shader()->FindProperty(name)) return p->defaultVector;
  return {0, 0, 0, 0};
}

Color Material::GetColor(const std::string& name) const {
  if (auto it = colors_.find(name); it != colors_.end()) return it->second;
  if (auto it = vectors_.find(name); it != vectors_.end()) return Color(it->second);
  if (const ShaderProperty* p = shader()->FindProperty(name)) return Color(p->defaultVector);
  return Color(0, 0, 0, 0);
}

// Matrices have no shader default to consult, and the fallback is identity rather than zero.
Matrix4x4 Material::GetMatrix(const std::string& name) const {
  if (auto it = matrices_.find(name); it != matrices_.end()) return it->second;
  return Matrix4x4::identity();
}

// Null means either that the name has no entry or that its entry holds no texture, for example
// when only a scale was set.
Texture* Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.texture.get();
}

Vector2 Material::GetTextureScale(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(1, 1) : it->second.scale;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(0, 0) : it->second.offset;
}

bool Material::HasProperty(const std::string& name) const {
  return shader()->FindProperty(name) || floats_.count(name) || vectors_.count(name) || colors_.count(name) ||
         matrices_.count(name) || textures_.count(name);
}

// The test keeps the list free of duplicates, in the order in which keywords were first enabled.
void Material::EnableKeyword(const std::string& keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) {
  keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Going through EnableKeyword drops repeats, so {A, B, A} becomes {A, B}. The list arrives by
// value, so clearing keywords_ first is harmless even when the caller passes this material's own
// shaderKeywords().
void Material::set_shaderKeywords(std::vector<std::string> keywords) {
  keywords_.clear();
  for (auto& k : keywords) EnableKeyword(k);
}

void Material::CopyPropertiesFromMaterial(const Material* other) {
  if (!other) {
    LogError("Material.CopyPropertiesFromMaterial: the source material is null");
    return;
  }
  if (other == this) return;
  // CopyFrom overwrites the shader and queue as well, so both are saved before it runs. The raw
  // queue is saved, not the resolved one, so a -1 goes on following the shader. Keywords do come
  // over from the other material.
  Ref<Shader> keep = shader_;
  int queue = renderQueue_;
  CopyFrom(*other);
  // Only the property values move; the shader and queue stay.
  shader_ = keep;
  renderQueue_ = queue;
}

bool Material::SetPass(int pass) {
  // The request is recorded before it is checked, so the count and lastPass() include refused
  // passes.
  ++setPassCount_;
  lastPass_ = pass;
  // With two passes, 0 and 1 are valid; SetPass(2) returns false and also clears the pass set by
  // an earlier call.
  const bool valid = pass >= 0 && pass < shader()->passCount();
  // Graphics.DrawMeshNow draws with the last pass set; a pass the shader lacks sets none.
  RenderState& rs = RenderState::Get();
  rs.passMaterial = valid ? this : nullptr;
  rs.pass = valid ? pass : -1;
  return valid;
}

void ReflectMaterial() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  Reflect<Material>()
      .Prop("shader", &Material::shader, &Material::set_shader, kSer)
      .Prop("renderQueue", &Material::renderQueue, &Material::set_renderQueue, kSer)
      .Prop("mainTexture", &Material::mainTexture, &Material::set_mainTexture)
      .Prop("mainTextureScale", &Material::mainTextureScale, &Material::set_mainTextureScale)
      .Prop("mainTextureOffset", &Material::mainTextureOffset, &Material::set_mainTextureOffset)
      .Prop("color", &Material::color, &Material::set_color)
      .Prop("shaderKeywords", &Material::shaderKeywords, &Material::set_shaderKeywords)
      .Method("SetFloat", &Material::SetFloat)
      .Method("SetInt", &Material::SetInt)
      .Method("SetVector", &Material::SetVector)
      .Method("SetColor", &Material::SetColor)
      .Method("SetTexture", &Material::SetTexture)
      .Method("SetTextureScale", &Material::SetTextureScale)
      .Method("SetTextureOffset", &Material::SetTextureOffset)
      .Method("GetFloat", &Material::GetFloat)
      .Method("GetInt", &Material::GetInt)
      .Method("GetVector", &Material::GetVector)
      .Method("GetColor", &Material::GetColor)
      .Method("GetTexture", &Material::GetTexture)
      .Method("GetTextureScale", &Material::GetTextureScale)
      .Method("GetTextureOffset", &Material::GetTextureOffset)
      .Method("HasProperty", &Material::HasProperty)
      .Method("EnableKeyword", &Material::EnableKeyword)
      .Method("DisableKeyword", &Material::DisableKeyword)
      .Method("IsKeywordEnabled", &Material::IsKeywordEnabled)
      .Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial)
      .Method("SetPass", &Material::SetPass);
}

}  // namespace engine
