/*
 * Declares a material as a shader reference plus sparse maps of overrides, where a missing key
 * means the value was not set here. The named shortcuts and the by-name accessors share those
 * maps, so they always agree. Values are stored under any name, whether or not the shader declares
 * it.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

class Shader;
class Texture;

// One texture slot. Its parts are set separately, so an entry can hold a scale or offset with no
// texture.
struct MaterialTexture {
  Ref<Texture> texture;
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};
};

// Shader plus property values, as data.
class Material : public Object {
  MM_OBJECT(Material, Object)
 public:
  // A null shader gives the error shader.
  explicit Material(Shader* shader);
  // A copy of another material's shader, queue, properties and keywords.
  explicit Material(const Material* source);

  Shader* shader() const;
  void set_shader(Shader* s);
  // -1 means the shader's queue.
  int renderQueue() const;
  void set_renderQueue(int q) { renderQueue_ = q; }
  // Returns the stored number, -1 included, where renderQueue() would return the shader's queue.
  int rawRenderQueue() const { return renderQueue_; }

  // These shortcuts work on the "_MainTex" entry, so a by-name call with that name reads and
  // writes the same data.
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void set_mainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void set_mainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
  // Falls back like any other colour read, so without a stored value it gives the shader's
  // "_Color" default.
  Color color() const { return GetColor("_Color"); }
  void set_color(const Color& c) { SetColor("_Color", c); }

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  // Integers share the float map, so SetInt and SetFloat on one name replace each other. Beyond
  // 16777216 a float cannot hold every integer: 16777217 reads back as 16777216.
  void SetInt(const std::string& name, int v) { floats_[name] = static_cast<float>(v); }
  void SetVector(const std::string& name, const Vector4& v) { vectors_[name] = v; }
  void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
  void SetMatrix(const std::string& name, const Matrix4x4& m) { matrices_[name] = m; }
  void SetTexture(const std::string& name, Texture* t);
  // Creates the entry if needed, so the scale may be set before the texture.
  void SetTextureScale(const std::string& name, Vector2 s) { textures_[name].scale = s; }
  void SetTextureOffset(const std::string& name, Vector2 o) { textures_[name].offset = o; }
  // Unset properties give the shader's default, then zero.
  float GetFloat(const std::string& name) const;
  // The cast cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  Vector4 GetVector(const std::string& name) const;
  Color GetColor(const std::string& name) const;
  Matrix4x4 GetMatrix(const std::string& name) const;
  Texture* GetTexture(const std::string& name) const;
  Vector2 GetTextureScale(const std::string& name) const;
  Vector2 GetTextureOffset(const std::string& name) const;
  // Declared by the shader, or set on this material.
  bool HasProperty(const std::string& name) const;

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  // Returns a reference to the live list; copy it to keep the keywords as they are before further
  // changes.
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }
  void set_shaderKeywords(std::vector<std::string> keywords);

  void CopyPropertiesFromMaterial(const Material* other);
  // Recorded: the pass last asked for and how many calls were made.
  bool SetPass(int pass);
  int lastPass() const { return lastPass_; }
  int setPassCount() const { return setPassCount_; }

  // These expose only what was set on this material; shader defaults do not appear in them.
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, Vector4>& vectors() const { return vectors_; }
  const std::map<std::string, MaterialTexture>& textures() const { return textures_; }

 private:
  void CopyFrom(const Material& other);

  Ref<Shader> shader_;
  // A negative value means the shader decides.
  int renderQueue_ = -1;
  std::map<std::string, float> floats_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Matrix4x4> matrices_;
  std::map<std::string, MaterialTexture> textures_;
  std::vector<std::string> keywords_;
  // Holds the pass as asked for, valid or not; -1 until the first SetPass.
  int lastPass_ = -1;
  int setPassCount_ = 0;
};

}  // namespace engine
