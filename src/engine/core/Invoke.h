#pragma once

#include <string_view>

#include "engine/core/Variant.h"

namespace engine {

class Object;

// Calls the registered method `method` of an object by name: without arguments, or with `arg`
// when allowOneArg and a one-parameter overload accepts it. Exceptions are reported, not thrown.
// Returns whether the object's class has such a method.
bool InvokeByName(Object& target, std::string_view method, const Variant& arg = {}, bool allowOneArg = false);

}  // namespace engine
