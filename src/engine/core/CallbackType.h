#pragma once

#include "engine/core/Reflect.h"

namespace engine {

// Declares a callback type the scripts make from a Lua function (`Class.Name(f)`): the callable
// takes a function (or nil) and hands it back as that callback, so it can be passed wherever one
// is asked for. D is the callback's `Delegate` type.
template <class D, class T>
Reflect<T>& DeclareCallback(Reflect<T>& cls, const char* name) {
  return cls.Static(name, +[](D callback) { return callback; });
}

}  // namespace engine
