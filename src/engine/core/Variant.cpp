/*
 * Converts, prints and compares values that can hold any of the kinds scripts and engine exchange.
 * Each operation switches on kind() and reads the matching alternative of v_. The numeric
 * conversions do not throw on an unsuitable kind but return the caller's fallback. Object values
 * hold a Ref that can lose its object, so they are checked again at each use. Equality treats
 * numbers as one family and otherwise requires the same kind on both sides.
 */
#include "engine/core/Variant.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Object.h"

namespace engine {

Variant::Variant(Object* o) {
  // A null pointer leaves the value Nil, not an object value holding null.
  if (o) v_ = Ref<Object>(o);
}

bool Variant::IsNil() const {
  if (kind() == VariantKind::Nil) return true;
  // A value whose object is gone counts as nil although its kind() is still Object.
  if (const auto* r = As<Ref<Object>>()) return r->get() == nullptr;
  return false;
}

bool Variant::ToBool(bool fallback) const {
  switch (kind()) {
    case VariantKind::Bool: return std::get<bool>(v_);
    // Nil is false even when the fallback is true; the fallback is for kinds with no truth value,
    // such as strings.
    case VariantKind::Nil: return false;
    default: return IsNumber() ? ToDouble() != 0 : fallback;
  }
}

double Variant::ToDouble(double fallback) const {
  switch (kind()) {
    case VariantKind::Bool: return std::get<bool>(v_) ? 1 : 0;
    case VariantKind::Int32: return std::get<int32_t>(v_);
    case VariantKind::UInt32: return std::get<uint32_t>(v_);
    // A double holds integers exactly up to 2^53; larger ones are rounded.
    case VariantKind::Int64: return static_cast<double>(std::get<int64_t>(v_));
    case VariantKind::UInt64: return static_cast<double>(std::get<uint64_t>(v_));
    case VariantKind::Float: return std::get<float>(v_);
    case VariantKind::Double: return std::get<double>(v_);
    default: return fallback;
  }
}

int64_t Variant::ToInt64(int64_t fallback) const {
  switch (kind()) {
    // Read directly, since a detour through double would turn 9007199254740993 into
    // 9007199254740992.
    case VariantKind::Int64: return std::get<int64_t>(v_);
    case VariantKind::UInt64: return static_cast<int64_t>(std::get<uint64_t>(v_));
    case VariantKind::Float:
    case VariantKind::Double: {
      double d = ToDouble();
      // The limits are -2^63, which fits, and 2^63, which does not, hence `<` on one side and `>=`
      // on the other. Casting a value outside them would be undefined. What passes is cut toward
      // zero: -2.7 gives -2.
      if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return fallback;
      return static_cast<int64_t>(d);
    }
    default: return IsNumber() || kind() == VariantKind::Bool ? static_cast<int64_t>(ToDouble()) : fallback;
  }
}

Object* Variant::ToObject() const {
  if (const auto* r = As<Ref<Object>>()) return r->get();
  return nullptr;
}

std::string Variant::ToString() const {
  char buf[128];
  switch (kind()) {
    case VariantKind::Nil: return "nil";
    case VariantKind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case VariantKind::Int32:
    case VariantKind::Int64: return std::to_string(ToInt64());
    case VariantKind::UInt32: return std::to_string(std::get<uint32_t>(v_));
    case VariantKind::UInt64: return std::to_string(std::get<uint64_t>(v_));
    // Seven digits hide the noise of widening: 0.1f prints as 0.1, not 0.100000001490116.
    case VariantKind::Float: std::snprintf(buf, sizeof buf, "%.7g", ToDouble()); return buf;
    case VariantKind::Double: std::snprintf(buf, sizeof buf, "%.15g", ToDouble()); return buf;
    case VariantKind::String: return std::get<std::string>(v_);
    case VariantKind::Bytes: return std::string(std::get<Bytes>(v_).begin(), std::get<Bytes>(v_).end());
    case VariantKind::Object: {
      Object* o = ToObject();
      // The name is followed by the class in parentheses; an object that is gone prints "null",
      // unlike Nil's "nil".
      return o ? o->name() + " (" + o->GetClassInfo().name() + ")" : "null";
    }
    default: return VariantKindName(kind());
  }
}

bool Variant::operator==(const Variant& o) const {
  // Int32 1 equals Double 1.0, although their kinds differ.
  if (IsNumber() && o.IsNumber()) return ToDouble() == o.ToDouble();
  if (kind() != o.kind()) return false;
  switch (kind()) {
    // Compares the handles, not the tables' contents.
    case VariantKind::Table: return *As<std::shared_ptr<IScriptTable>>() == *o.As<std::shared_ptr<IScriptTable>>();
    case VariantKind::Function: {
      const auto& a = *As<std::shared_ptr<IScriptFunction>>();
      const auto& b = *o.As<std::shared_ptr<IScriptFunction>>();
      // Separate handles on one function are equal through Equals; the first test also covers two
      // null handles.
      return a == b || (a && b && a->Equals(*b));
    }
    // The second star goes through the shared pointer, so contents are compared and the pointer
    // must not be null. Map and Pairs do the same.
    case VariantKind::Array: return **As<std::shared_ptr<VariantArray>>() == **o.As<std::shared_ptr<VariantArray>>();
    case VariantKind::Map: return **As<std::shared_ptr<VariantMap>>() == **o.As<std::shared_ptr<VariantMap>>();
    case VariantKind::Pairs: return **As<std::shared_ptr<VariantPairs>>() == **o.As<std::shared_ptr<VariantPairs>>();
    // This and the math kinds below compare each component exactly, without tolerance, so a NaN
    // component makes a value unequal to itself.
    case VariantKind::Vector2: {
      auto a = *As<Vector2>(), b = *o.As<Vector2>();
      return a.x == b.x && a.y == b.y;
    }
    case VariantKind::Vector3: {
      auto a = *As<Vector3>(), b = *o.As<Vector3>();
      return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    case VariantKind::Vector4: {
      auto a = *As<Vector4>(), b = *o.As<Vector4>();
      return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    case VariantKind::Quaternion: {
      auto a = *As<Quaternion>(), b = *o.As<Quaternion>();
      return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    case VariantKind::Color: {
      auto a = *As<Color>(), b = *o.As<Color>();
      return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    case VariantKind::Rect: {
      auto a = *As<Rect>(), b = *o.As<Rect>();
      return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    case VariantKind::Bounds: {
      auto a = *As<Bounds>(), b = *o.As<Bounds>();
      return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
             a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
    }
    // The kinds left over, such as strings and bytes, use the stored type's own equality.
    default: return v_ == o.v_;
  }
}

std::vector<std::pair<Variant, Variant>> IScriptTable::Entries() const {
  // Tables that know only their array part list it under its 1-based indices.
  std::vector<std::pair<Variant, Variant>> out;
  int n = Length();
  out.reserve(static_cast<std::size_t>(n));
  // Index 1 is the first element, and a length of 0 gives an empty list.
  for (int k = 1; k <= n; ++k) out.emplace_back(Variant(k), Get(k));
  return out;
}

const char* VariantKindName(VariantKind k) {
  static const char* const kNames[] = {"nil", "bool", "int32", "uint32", "int64", "uint64", "float", "double",
                                       "string", "bytes", "Vector2", "Vector3", "Vector4", "Quaternion", "Color",
                                       "Rect", "Bounds", "object", "shared object", "array", "table", "function", "map",
                                       "pairs"};
  // Indexed by the enum's number, so the names must stay in the order of VariantKind and a new
  // kind needs its name here.
  return kNames[static_cast<int>(k)];
}

}  // namespace engine
