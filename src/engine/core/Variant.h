#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/core/Script.h"

namespace engine {

class ClassInfo;
class Variant;

using Bytes = std::vector<uint8_t>;
using VariantArray = std::vector<Variant>;
// String-keyed values (a script table of named entries).
using VariantMap = std::map<std::string, Variant, std::less<>>;
// Entries under keys of any kind (a map keyed by ids, say), in the order they were listed.
using VariantPairs = std::vector<std::pair<Variant, Variant>>;

// An object that is not an engine object (table rows, facades): shared ownership plus its class.
struct SharedObject {
  std::shared_ptr<void> ptr;
  const ClassInfo* cls = nullptr;
  bool operator==(const SharedObject& o) const { return ptr == o.ptr; }
};

enum class VariantKind : uint8_t {
  Nil, Bool, Int32, UInt32, Int64, UInt64, Float, Double, String, Bytes,
  Vector2, Vector3, Vector4, Quaternion, Color, Rect, Bounds,
  Object, Shared, Array, Table, Function, Map, Pairs,
};

// The one dynamic value: templates, messages, script calls and reflection all go through it.
class Variant {
 public:
  using Storage = std::variant<std::monostate, bool, int32_t, uint32_t, int64_t, uint64_t, float, double,
                               std::string, Bytes, Vector2, Vector3, Vector4, Quaternion, Color, Rect, Bounds,
                               Ref<Object>, SharedObject, std::shared_ptr<VariantArray>,
                               std::shared_ptr<IScriptTable>, std::shared_ptr<IScriptFunction>, std::shared_ptr<VariantMap>,
                               std::shared_ptr<VariantPairs>>;

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(uint32_t v) : v_(v) {}
  Variant(int64_t v) : v_(v) {}
  Variant(uint64_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(Bytes v) : v_(std::move(v)) {}
  Variant(Vector2 v) : v_(v) {}
  Variant(Vector3 v) : v_(v) {}
  Variant(Vector4 v) : v_(v) {}
  Variant(Quaternion v) : v_(v) {}
  Variant(Color v) : v_(v) {}
  Variant(Rect v) : v_(v) {}
  Variant(Bounds v) : v_(v) {}
  Variant(Object* o);
  template <class T>
  Variant(const Ref<T>& r) : v_(Ref<Object>(r)) {}
  Variant(SharedObject s) : v_(std::move(s)) {}
  Variant(VariantArray a) : v_(std::make_shared<VariantArray>(std::move(a))) {}
  Variant(VariantMap m) : v_(std::make_shared<VariantMap>(std::move(m))) {}
  Variant(VariantPairs p) : v_(std::make_shared<VariantPairs>(std::move(p))) {}
  Variant(std::shared_ptr<IScriptTable> t) : v_(std::move(t)) {}
  Variant(std::shared_ptr<IScriptFunction> f) : v_(std::move(f)) {}

  VariantKind kind() const { return static_cast<VariantKind>(v_.index()); }
  bool IsNil() const;  // nil, or an object that has been destroyed
  bool IsNumber() const { auto k = kind(); return k >= VariantKind::Int32 && k <= VariantKind::Double; }

  template <class T>
  const T* As() const { return std::get_if<T>(&v_); }

  // Lenient conversions used by messages and templates; non-convertible values give the fallback.
  bool ToBool(bool fallback = false) const;
  double ToDouble(double fallback = 0) const;
  int64_t ToInt64(int64_t fallback = 0) const;
  float ToFloat(float fallback = 0) const { return static_cast<float>(ToDouble(fallback)); }
  int32_t ToInt32(int32_t fallback = 0) const { return static_cast<int32_t>(ToInt64(fallback)); }
  std::string ToString() const;  // display text
  Object* ToObject() const;

  const Storage& storage() const { return v_; }
  bool operator==(const Variant& o) const;

 private:
  Storage v_;
};

const char* VariantKindName(VariantKind k);

}  // namespace engine
