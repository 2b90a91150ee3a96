/*
 * Picks the first instance overload that runs without arguments and the first that takes one, then
 * tries the latter before the former when a non-nil argument may be passed.
 */
#include "engine/core/Invoke.h"

#include <exception>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/core/VariantArgs.h"

namespace engine {

bool InvokeByName(Object& target, std::string_view method, const Variant& arg, bool allowOneArg) {
  const auto* overloads = target.GetClassInfo().FindMethods(method);
  if (!overloads) return false;
  const MethodInfo* zero = nullptr;
  const MethodInfo* one = nullptr;
  for (const MethodInfo& m : *overloads) {
    if (m.isStatic) continue;
    if (m.requiredArgs == 0 && !zero) zero = &m;
    // A method with one optional parameter fills both slots.
    if (m.params.size() >= 1 && m.requiredArgs <= 1 && !one) one = &m;
  }
  VariantResultWriter discard;
  try {
    if (allowOneArg && one && !arg.IsNil()) {
      Variant args[1] = {arg};
      VariantArgReader reader(args);
      try {
        one->call(&target, reader, discard);
        return true;
      } catch (const ReflectError&) {
        // An argument the overload rejects falls back to the call without arguments.
        if (!zero) throw;
      }
    }
    if (!zero) return false;
    VariantArgReader none({});
    zero->call(&target, none, discard);
  } catch (const std::exception& e) {
    LogMessage(LogType::Exception, e.what(), "");
  }
  // A logged exception still counts as a method found.
  return true;
}

}  // namespace engine
