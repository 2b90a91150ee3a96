#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace engine {

class Variant;

// A function of the script side kept as a handle (implemented by the Lua binding layer).
// Two handles are equal when they name the same function with the same self table.
class IScriptFunction {
 public:
  virtual ~IScriptFunction() = default;
  // Calls the function; throws when the handle's state is gone or the call fails.
  virtual std::vector<Variant> Call(std::span<const Variant> args) = 0;
  virtual bool Equals(const IScriptFunction& other) const = 0;
  virtual std::size_t Hash() const = 0;
};

// A table of the script side kept as a handle.
class IScriptTable {
 public:
  virtual ~IScriptTable() = default;
  virtual int Length() const = 0;
  virtual Variant Get(int index) const = 0;  // 1-based
  virtual Variant GetField(const char* name) const = 0;
  // Every key with its value, in no particular order.
  virtual std::vector<std::pair<Variant, Variant>> Entries() const;
};

}  // namespace engine
