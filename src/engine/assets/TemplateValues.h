#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ClassInfo.h"
#include "engine/files/Json.h"

namespace engine {

class Object;

// How references in template field values are found: {"asset": path}, {"ref": component id},
// {"obj": "child/path"}. An empty function refuses that form.
struct TemplateRefs {
  std::function<Object*(std::string_view)> asset;
  std::function<Object*(int64_t)> ref;
  std::function<Object*(std::string_view)> obj;
};

// Converts a template field value to the variant a field of `type` takes: scalars, value types
// as number arrays, arrays, and references. False with `error` for a value of the wrong shape.
bool JsonToVariant(const Json& value, const TypeDesc& type, const TemplateRefs& refs, Variant& out, std::string& error);

// Sets the Serialized field `name` of `obj` from a template value; logs and skips an unknown
// field or a bad value. `where` names the object in messages.
void SetTemplateField(Object& obj, std::string_view name, const Json& value, const TemplateRefs& refs,
                      std::string_view where);

}  // namespace engine
