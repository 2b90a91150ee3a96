/*
 * Turns the variants of a reflected call into the plain types its target takes, position by
 * position. The scalar and string readers go through At, which throws ReflectError for a missing
 * argument, and call Fail for a value of the wrong kind; ReadObject and ReadVariant accept a
 * missing trailing argument instead. Messages count arguments from 1, while the code counts from
 * 0.
 */
#include "engine/core/VariantArgs.h"

#include <cmath>

#include "engine/core/Object.h"

namespace engine {

namespace {
[[noreturn]] void Fail(int i, const char* expected, const Variant& got) {
  throw ReflectError("argument " + std::to_string(i + 1) + ": expected " + expected + ", got " +
                     VariantKindName(got.kind()));
}
}  // namespace

const Variant& VariantArgReader::At(int i) const {
  if (i < 0 || i >= Count()) throw ReflectError("argument " + std::to_string(i + 1) + " is missing");
  return args_[i];
}

bool VariantArgReader::ReadBool(int i) {
  const Variant& v = At(i);
  if (v.kind() == VariantKind::Bool || v.kind() == VariantKind::Nil || v.IsNumber()) return v.ToBool();
  Fail(i, "bool", v);
}

double VariantArgReader::ReadNumber(int i) {
  const Variant& v = At(i);
  if (v.IsNumber()) return v.ToDouble();
  Fail(i, "number", v);
}

int64_t VariantArgReader::ReadInteger(int i) {
  const Variant& v = At(i);
  if (!v.IsNumber()) Fail(i, "integer", v);
  if (v.kind() == VariantKind::Float || v.kind() == VariantKind::Double) {
    double d = v.ToDouble();
    // The upper bound is 2^63, one past the largest int64_t, hence >= there; casting a double
    // outside the range would be undefined. Fractions in range are cut toward zero, so 2.9 gives
    // 2.
    if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
      throw ReflectError("argument " + std::to_string(i + 1) + ": number out of integer range");
    return static_cast<int64_t>(d);
  }
  return v.ToInt64();
}

std::string_view VariantArgReader::ReadString(int i) {
  const Variant& v = At(i);
  if (const auto* s = v.As<std::string>()) return *s;
  if (v.kind() == VariantKind::Nil) return {};
  if (const auto* b = v.As<Bytes>()) return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
  if (v.IsNumber()) {
    // The returned view points into scratch_, so it holds until the next number is read as a
    // string.
    scratch_ = v.ToString();
    return scratch_;
  }
  Fail(i, "string", v);
}

Object* VariantArgReader::ReadObject(int i, const ClassInfo& cls, bool optional) {
  if (i >= Count()) return nullptr;
  const Variant& v = args_[i];
  if (v.kind() == VariantKind::Nil) return nullptr;
  const auto* ref = v.As<Ref<Object>>();
  if (!ref) Fail(i, cls.name().c_str(), v);
  Object* obj = ref->get();
  // A destroyed object still has kind Object, so it gets past the Nil test above and is caught
  // here.
  if (!obj) {
    if (optional) return nullptr;
    throw ReflectError("argument " + std::to_string(i + 1) + ": the " + cls.name() + " has been destroyed");
  }
  if (!obj->GetClassInfo().IsA(cls)) Fail(i, cls.name().c_str(), v);
  return obj;
}

Variant VariantArgReader::ReadVariant(int i, const TypeDesc&) {
  if (i >= Count()) return {};
  return args_[i];
}

}  // namespace engine
