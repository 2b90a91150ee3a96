/*
 * Converts a JSON value to the variant a reflected field takes and hands it to the field's setter.
 * SetTemplateField looks the field up, and JsonToVariant chooses by the kind of the field's type,
 * calling itself for array elements. Failures come back as false with a message and are logged in
 * SetTemplateField, which adds the source and field name; the setter is then not called.
 */
#include "engine/assets/TemplateValues.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/VariantArgs.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// `out` needs room for maxCount floats. When fewer are given, the rest keep what the caller put
// there, which Color uses for its alpha.
bool Numbers(const Json& v, std::size_t minCount, std::size_t maxCount, float* out) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// The buffer holds six floats for the longest case, Bounds. A false return sets no message; the
// caller's general "expected ..., got ..." text covers it.
bool ValueOf(const Json& v, VariantKind k, Variant& out) {
  float f[6] = {0, 0, 0, 0, 0, 0};
  switch (k) {
    case VariantKind::Vector2:
      if (!Numbers(v, 2, 2, f)) return false;
      out = Vector2(f[0], f[1]);
      return true;
    case VariantKind::Vector3:
      if (!Numbers(v, 3, 3, f)) return false;
      out = Vector3(f[0], f[1], f[2]);
      return true;
    case VariantKind::Vector4:
      if (!Numbers(v, 4, 4, f)) return false;
      out = Vector4(f[0], f[1], f[2], f[3]);
      return true;
    case VariantKind::Quaternion:
      // The count decides the meaning: four numbers are quaternion parts, taken without
      // normalizing, and three are angles.
      if (Numbers(v, 4, 4, f)) {
        out = Quaternion(f[0], f[1], f[2], f[3]);
        return true;
      }
      if (!Numbers(v, 3, 3, f)) return false;  // Euler angles
      out = Quaternion::Euler(f[0], f[1], f[2]);
      return true;
    case VariantKind::Color:
      // Alpha is opaque unless given: [1, 0, 0] becomes (1, 0, 0, 1).
      f[3] = 1;
      if (!Numbers(v, 3, 4, f)) return false;
      out = Color(f[0], f[1], f[2], f[3]);
      return true;
    case VariantKind::Rect:
      if (!Numbers(v, 4, 4, f)) return false;
      out = Rect(f[0], f[1], f[2], f[3]);
      return true;
    case VariantKind::Bounds:
      if (!Numbers(v, 6, 6, f)) return false;  // centre, then size
      out = Bounds(Vector3(f[0], f[1], f[2]), Vector3(f[3], f[4], f[5]));
      return true;
    default:
      return false;
  }
}

// The first key present decides, in the order "asset", "ref", "obj". A missing asset is only a
// warning and yields null with success, while an id or path that finds nothing is an error.
bool ReferenceOf(const Json& v, const TemplateRefs& refs, Object*& out, std::string& error) {
  out = nullptr;
  if (auto a = v.find("asset"); a != v.end()) {
    if (!a->is_string() || !refs.asset) return (error = "bad asset reference", false);
    out = refs.asset(a->get_ref<const std::string&>());
    if (!out) LogWarning("Template: the asset '" + a->get<std::string>() + "' is missing");
    return true;
  }
  if (auto r = v.find("ref"); r != v.end()) {
    if (!r->is_number_integer() || !refs.ref) return (error = "bad component reference", false);
    out = refs.ref(r->get<int64_t>());
    if (!out) return (error = "no component with id " + r->dump(), false);
    return true;
  }
  if (auto o = v.find("obj"); o != v.end()) {
    if (!o->is_string() || !refs.obj) return (error = "bad object reference", false);
    out = refs.obj(o->get_ref<const std::string&>());
    if (!out) return (error = "no object at '" + o->get<std::string>() + "'", false);
    return true;
  }
  error = "an object value needs \"asset\", \"ref\" or \"obj\"";
  return false;
}

// A reference to an object where a component is wanted gives that object's component of the
// class; a component where an object is wanted gives its object.
Object* Adapt(Object* o, const ClassInfo* cls) {
  // Without a wanted class every object fits.
  if (!o || !cls) return o;
  if (o->GetClassInfo().IsA(*cls)) return o;
  if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent(*cls);
  if (auto* c = dynamic_cast<Component*>(o)) {
    GameObject* go = c->gameObject();
    if (go && go->GetClassInfo().IsA(*cls)) return go;
    // Reaches a sibling: a reference to one component can fill a field that wants another
    // component of the same object.
    return go ? go->GetComponent(*cls) : nullptr;
  }
  return nullptr;
}

}  // namespace

bool JsonToVariant(const Json& v, const TypeDesc& type, const TemplateRefs& refs, Variant& out, std::string& error) {
  using K = TypeDesc::Kind;
  switch (type.kind) {
    case K::Bool:
      if (v.is_boolean()) return (out = v.get<bool>(), true);
      if (v.is_number()) return (out = v.get<double>() != 0, true);
      break;
    case K::Integer:
    case K::Enum:
      // Values above INT64_MAX stay unsigned, because reading them as int64_t would make them
      // negative.
      if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return (out = v.get<uint64_t>(), true);
      if (v.is_number_integer()) return (out = v.get<int64_t>(), true);
      if (v.is_number_float()) {
        double d = v.get<double>();
        // A float is accepted only if whole: 3.0 gives 3 and 3.5 is refused. The limit lies just
        // below 2^63, about 9.22e18, so the cast cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return (out = static_cast<int64_t>(d), true);
      }
      break;
    case K::Number:
      if (v.is_number()) return (out = v.get<double>(), true);
      break;
    case K::String:
      if (v.is_string()) return (out = v.get<std::string>(), true);
      // Null is allowed for a string and means an empty one.
      if (v.is_null()) return (out = std::string(), true);
      break;
    case K::Bytes:
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // The string's bytes are taken as they are, with no decoding.
        return (out = Bytes(s.begin(), s.end()), true);
      }
      break;
    case K::Value:
      if (ValueOf(v, type.valueKind, out)) return true;
      break;
    case K::Object: {
      if (v.is_null()) return (out = Variant(), true);
      if (!v.is_object()) break;
      Object* o = nullptr;
      if (!ReferenceOf(v, refs, o, error)) return false;
      Object* adapted = Adapt(o, type.cls);
      // A null `o`, from a missing asset, passes and sets null; only a found object that does not
      // fit is an error. type.cls is set here, since Adapt returns the object itself when there is
      // no class.
      if (o && !adapted) return (error = "the reference is not a " + type.cls->name(), false);
      out = Variant(adapted);
      return true;
    }
    case K::Array: {
      if (!v.is_array() || !type.element) break;
      VariantArray arr;
      arr.reserve(v.size());
      for (const Json& e : v) {
        Variant item;
        // One bad element fails the whole array, and `out` is left untouched.
        if (!JsonToVariant(e, *type.element, refs, item, error)) return false;
        arr.push_back(std::move(item));
      }
      out = Variant(std::move(arr));
      return true;
    }
    // The field has no type of its own, so the JSON value picks one. Integers are tested before
    // numbers because is_number is true for them as well, and 3 would otherwise become a double.
    case K::Variant: {
      if (v.is_null()) return (out = Variant(), true);
      if (v.is_boolean()) return (out = v.get<bool>(), true);
      if (v.is_number_integer()) return (out = v.get<int64_t>(), true);
      if (v.is_number()) return (out = v.get<double>(), true);
      if (v.is_string()) return (out = v.get<std::string>(), true);
      if (v.is_object()) {
        Object* o = nullptr;
        // A JSON object can only be a reference here, and with no wanted class the result is not
        // adapted.
        if (!ReferenceOf(v, refs, o, error)) return false;
        return (out = Variant(o), true);
      }
      if (v.is_array()) {
        VariantArray arr;
        for (const Json& e : v) {
          Variant item;
          // Elements are read with the same open type, so an array may mix kinds and nest.
          if (!JsonToVariant(e, type, refs, item, error)) return false;
          arr.push_back(std::move(item));
        }
        out = Variant(std::move(arr));
        return true;
      }
      break;
    }
    default:
      error = std::string("fields of kind '") + type.name + "' cannot be set from a template";
      return false;
  }
  // Reached by the cases that break out: the value had the wrong JSON type, count or range for the
  // field.
  error = "expected " + std::string(type.name) + ", got " + v.type_name();
  return false;
}

void SetTemplateField(Object& obj, std::string_view name, const Json& value, const TemplateRefs& refs,
                      std::string_view where) {
  const FieldInfo* f = obj.GetClassInfo().FindField(name);
  // Static fields and fields without a setter get the same message as unknown names.
  if (!f || !(f->flags & Serialized) || (f->flags & Static) || !f->set) {
    LogWarning(std::string(where) + ": '" + obj.GetClassInfo().name() + "' has no serialized field '" +
               std::string(name) + "'");
    return;
  }
  Variant v;
  std::string error;
  if (!JsonToVariant(value, f->type, refs, v, error)) {
    LogError(std::string(where) + ": field '" + std::string(name) + "' of '" + obj.GetClassInfo().name() +
             "': " + error);
    return;
  }
  // The setter may throw. Catching it here loses one field and lets the caller go on with the
  // others. The reader only views `v`, which has to outlive the call.
  try {
    VariantArgReader reader(std::span<const Variant>(&v, 1));
    f->set(static_cast<void*>(&obj), reader, 0);
  } catch (const std::exception& e) {
    LogError(std::string(where) + ": field '" + std::string(name) + "' of '" + obj.GetClassInfo().name() +
             "': " + e.what());
  }
}

}  // namespace engine
