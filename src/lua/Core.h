#pragma once

#include <lua.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"

namespace engine {
class Behaviour;
}

namespace lua {

class State;
// A chunk's bytes as the host's loader found them. Chunks load as text only; a precompiled chunk
// (which LuaJIT does not verify) loads only where the loader vouches for its folder.
struct Chunk {
  Chunk(std::string text, bool precompiled = false) : bytes(std::move(text)), precompiledAllowed(precompiled) {}
  std::string bytes;
  bool precompiledAllowed = false;
};
using Loader = std::function<std::optional<Chunk>(const std::string& chunkName)>;

namespace detail {

struct Core;

// One reflected member set bound into a state; Lua closures point at it.
struct BoundMethods {
  Core* core;
  const engine::ClassInfo* cls;  // declaring class (for messages and the self check)
  const std::vector<engine::MethodInfo>* overloads;
  std::string name;
  bool isStatic = false;
  bool isConstructor = false;
  const engine::MethodInfo* single = nullptr;  // the one candidate, when there is only one
  const engine::MethodInfo* numbers = nullptr;  // single, when it has a number form
  int numberArgs = 0;                            // its parameter count
  bool numberResult = false;                     // it returns a value
};

struct BoundField {
  Core* core;
  const engine::ClassInfo* cls;
  const engine::FieldInfo* field;
};

struct BoundClass {
  const engine::ClassInfo* info = nullptr;
  int metatableRef = LUA_NOREF;   // instances
  int classTableRef = LUA_NOREF;  // the class table, reached from the globals by its name
  // The instance metatable's member tables: name -> method, getter and setter.
  int methodsRef = LUA_NOREF, gettersRef = LUA_NOREF, settersRef = LUA_NOREF;
  std::string name;
};

// Userdata payloads; the magic tells our boxes from other userdata.
constexpr uint32_t kObjectMagic = 0x4f424a31;  // engine object by weak reference
constexpr uint32_t kSharedMagic = 0x53485231;  // shared object, owns a reference

struct ObjectBox {
  uint32_t magic;
  const engine::ClassInfo* cls;
  engine::Ref<engine::Object> ref;
};

struct SharedBox {
  uint32_t magic;
  const engine::ClassInfo* cls;
  std::shared_ptr<void> ptr;
};

// Value-type metatables from the support chunk, by variant kind.
constexpr int kValueKinds = 24;

// Everything one state keeps on the native side. Handles share it, so that they can tell the
// state was disposed (L is null then).
struct Core : std::enable_shared_from_this<Core> {
  lua_State* L = nullptr;
  uint64_t generation = 0;
  State* owner = nullptr;
  std::thread::id thread;

  int tracebackRef = LUA_NOREF;
  int objectCacheRef = LUA_NOREF;   // lightuserdata -> box userdata, weak values
  int internRef = LUA_NOREF;        // function / self table -> id, weak keys
  int tokensRef = LUA_NOREF;        // class token -> class table, class table -> token
  int resolverRef = LUA_NOREF;      // dotted-name lookup
  int box64Ref = LUA_NOREF;         // pointer -> boxed int64 / uint64
  int kind64Ref = LUA_NOREF;        // value -> 0 none, 1 int64, 2 uint64
  int newVector3Ref = LUA_NOREF;    // (x, y, z) -> {x = x, y = y, z = z}
  int axisKeyRef[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};  // the keys "x", "y" and "z"
  int indexFactoryRef = LUA_NOREF, newIndexFactoryRef = LUA_NOREF;
  int numberFormRef = LUA_NOREF;    // wrappers of methods with a number form
  int eqRef = LUA_NOREF, tostringRef = LUA_NOREF, gcRef = LUA_NOREF;
  int valueMeta[kValueKinds];
  double nextInternId = 1;

  std::string lastTraceback;
  Loader loader;
  engine::Ref<engine::Behaviour> routineHost;

  std::unordered_map<const engine::ClassInfo*, BoundClass> classes;
  // Full names bound as a class or an enum; any other table on a dotted way is a namespace.
  std::unordered_set<std::string> boundNames;
  std::deque<BoundMethods> methods;
  std::deque<BoundField> fields;

  Core() {
    for (int& r : valueMeta) r = LUA_NOREF;
  }
  const BoundClass* ClassFor(const engine::ClassInfo* cls) const {
    for (const engine::ClassInfo* c = cls; c; c = c->base()) {
      auto it = classes.find(c);
      if (it != classes.end()) return &it->second;
    }
    return nullptr;
  }
  void CheckThread() const {
#ifndef NDEBUG
    if (std::this_thread::get_id() != thread) std::terminate();  // main thread only
#endif
  }
};

// The core of a running state, stored in its registry.
Core* CoreOf(lua_State* L);

}  // namespace detail
}  // namespace lua
