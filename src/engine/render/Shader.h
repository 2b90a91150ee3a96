#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderDraw.h"

namespace engine {

class Texture;
class ShaderList;

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

// One property a shader declares, with its default.
struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  float defaultFloat = 0;
  Vector4 defaultVector{0, 0, 0, 0};  // colours as (r, g, b, a)
};

// A shader as data: its name, queue, passes and declared properties.
class Shader : public Object {
  MM_OBJECT(Shader, Object)
 public:
  // Joins the running engine's ShaderList; the destructor leaves it.
  explicit Shader(std::string name);
  ~Shader() override;

  int renderQueue() const { return renderQueue_; }
  int passCount() const { return passCount_; }
  bool isSupported() const { return true; }
  int maximumLOD = -1;
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(std::string_view property) const;
  bool IsErrorShader() const { return name() == kErrorShaderName; }
  bool isBuiltin() const { return builtin_; }
  // How the painter shows what this shader draws.
  PaintMode paintMode() const { return paintMode_; }
  void set_paintMode(PaintMode m) { paintMode_ = m; }

  void SetDescription(int renderQueue, int passCount, std::vector<ShaderProperty> properties);

  static constexpr const char* kErrorShaderName = "Hidden/ErrorShader";
  // Loaded shaders first (the earliest loaded wins), then the built-in ones; null when unknown.
  static Shader* Find(std::string_view name);
  static Shader* ErrorShader();

  // Global properties, kept for every material to read.
  static void SetGlobalFloat(const std::string& property, float value);
  static void SetGlobalInt(const std::string& property, int value) { SetGlobalFloat(property, static_cast<float>(value)); }
  static void SetGlobalVector(const std::string& property, const Vector4& value);
  static void SetGlobalColor(const std::string& property, const Color& value);
  static void SetGlobalMatrix(const std::string& property, const Matrix4x4& value);
  static void SetGlobalTexture(const std::string& property, Texture* value);
  static float GetGlobalFloat(const std::string& property);
  static int GetGlobalInt(const std::string& property) { return static_cast<int>(GetGlobalFloat(property)); }
  static Vector4 GetGlobalVector(const std::string& property);
  static Color GetGlobalColor(const std::string& property);
  static Matrix4x4 GetGlobalMatrix(const std::string& property);
  static Texture* GetGlobalTexture(const std::string& property);
  static void WarmupAllShaders();
  // Stable process-wide ids for property names.
  static int PropertyToID(std::string_view property);

 private:
  friend class RenderState;
  friend class ShaderList;
  ShaderList* list_ = nullptr;
  int32_t listIndex_ = -1;
  int renderQueue_ = 2000;
  int passCount_ = 1;
  bool builtin_ = false;
  PaintMode paintMode_ = PaintMode::Texture;
  std::vector<ShaderProperty> properties_;
};

// The live shaders of one engine run, kept as shaders are made and deleted, so that a look-up by
// name (a widget's default shader, each frame) walks the shaders rather than the object store.
// Lives in the engine's service table, so it outlasts the shaders it lists; no meaningful order.
class ShaderList {
 public:
  // The running engine's list, or null before its first shader was made.
  static ShaderList* Find();

  const std::vector<Shader*>& shaders() const { return shaders_; }

 private:
  friend class Shader;
  static void Join(Shader* s);
  void Remove(Shader* s);

  std::vector<Shader*> shaders_;
};

}  // namespace engine
