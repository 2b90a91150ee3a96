/*
 * Carries each use of a Java reference to its environment and turns the answer into the C++ type
 * the caller asked for. A reference is bound or constructed against the running engine's
 * environment and keeps a link to it. Each call is checked against the reference's state before
 * the environment sees it. The result comes back as a JavaValue, which the As functions read
 * strictly, except that text may be parsed into a boolean or a number. Copies share one Reference
 * block, so disposing one is seen by the others.
 */
#include "engine/java/JavaObject.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/java/JavaEnvironment.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"

namespace engine {

namespace {

// className() and instance() return const references, so the null reference needs empty objects
// that outlive the call.
const std::string kNoName;
const std::shared_ptr<JavaInstance> kNoInstance;

[[noreturn]] void Mismatch(const JavaValue& v, std::string_view what, std::string_view type) {
  throw JavaException(std::string(what) + ": the answer " + v.ToText() + " is not " + std::string(type));
}

}  // namespace

bool JavaValue::isNull() const {
  if (std::holds_alternative<std::monostate>(v)) return true;
  // A class reference has no instance yet does not count as null.
  if (const auto* o = std::get_if<JavaObject>(&v)) return o->isNull();
  return false;
}

std::string JavaValue::ToText() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return IntToString(i); }
    std::string operator()(int64_t l) const { return IntToString(l) + "L"; }
    std::string operator()(float f) const { return FormatGeneral(f) + "f"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const JavaObject& o) const {
      // Must come first: a disposed object has lost its instance and would otherwise print as
      // null, a disposed class as a live one.
      if (o.isDisposed()) return "<disposed " + o.className() + ">";
      if (o.isNull()) return "null";
      if (!o.instance()) return "<class " + o.className() + ">";
      return o.className() + "#" + std::to_string(o.instance()->id);
    }
  };
  return std::visit(Visitor{}, v);
}

namespace java_detail {

bool AsBool(const JavaValue& v, std::string_view what) {
  if (const bool* b = std::get_if<bool>(&v.v)) return *b;
  // Only these exact lowercase spellings pass; "True" or "1" throws.
  if (const std::string* s = std::get_if<std::string>(&v.v)) {
    if (*s == "true") return true;
    if (*s == "false") return false;
  }
  Mismatch(v, what, "a boolean");
}

int32_t AsInt(const JavaValue& v, std::string_view what) {
  // A long is refused even when its value would fit, so nothing is narrowed silently.
  if (const int32_t* i = std::get_if<int32_t>(&v.v)) return *i;
  int32_t out = 0;
  if (const std::string* s = std::get_if<std::string>(&v.v); s && TryParseInt32(*s, out)) return out;
  Mismatch(v, what, "an int");
}

int64_t AsLong(const JavaValue& v, std::string_view what) {
  if (const int64_t* l = std::get_if<int64_t>(&v.v)) return *l;
  if (const int32_t* i = std::get_if<int32_t>(&v.v)) return *i;
  int64_t out = 0;
  if (const std::string* s = std::get_if<std::string>(&v.v); s && TryParseInt64(*s, out)) return out;
  Mismatch(v, what, "a long");
}

float AsFloat(const JavaValue& v, std::string_view what) {
  if (const float* f = std::get_if<float>(&v.v)) return *f;
  // Large ints round here: 16777217 becomes 16777216.
  if (const int32_t* i = std::get_if<int32_t>(&v.v)) return static_cast<float>(*i);
  float out = 0;
  // Text that parses to infinity or NaN is refused, while a float value above is returned without
  // this check.
  if (const std::string* s = std::get_if<std::string>(&v.v); s && TryParseFloat(*s, out) && std::isfinite(out))
    return out;
  Mismatch(v, what, "a float");
}

std::string AsString(const JavaValue& v, std::string_view what) {
  if (const std::string* s = std::get_if<std::string>(&v.v)) return *s;
  // The caller cannot tell a null string from an empty one.
  if (std::holds_alternative<std::monostate>(v.v)) return {};  // Java null
  Mismatch(v, what, "a string");
}

JavaObject AsObject(const JavaValue& v, std::string_view what) {
  if (const JavaObject* o = std::get_if<JavaObject>(&v.v)) return *o;
  if (std::holds_alternative<std::monostate>(v.v)) return {};  // Java null
  Mismatch(v, what, "an object");
}

JavaValue Invoke(const JavaObject& target, Access access, std::string_view member, std::vector<JavaValue> args) {
  // Runs first, so null and disposed references have already thrown. After it, a missing instance
  // can only mean a class reference. Static access passes for objects too, since only Call and Get
  // need an instance.
  JavaEnvironment& env = target.Environment(member);
  if ((access == Access::Call || access == Access::Get) && !target.instance())
    throw JavaException(target.className() + "." + std::string(member) + ": " + target.className() +
                        " is a class reference, not an object");
  return env.Invoke(access, target.className(), target.instance(), member, std::move(args));
}

}  // namespace java_detail

void JavaObject::Dispose() {
  if (!ref_) return;
  // The flag and the emptied pointer sit in the shared block. The class name stays, so later
  // errors can still name it, and the instance lives on while something else holds it.
  ref_->disposed = true;
  ref_->instance.reset();
}

const std::string& JavaObject::className() const { return ref_ ? ref_->className : kNoName; }

const std::shared_ptr<JavaInstance>& JavaObject::instance() const { return ref_ ? ref_->instance : kNoInstance; }

bool JavaObject::operator==(const JavaObject& o) const {
  // Null references are equal whatever class they came from, and a disposed object counts as null.
  if (isNull() || o.isNull()) return isNull() == o.isNull();
  // Objects compare by identity, not by fields. An object never equals a class reference, because
  // one side has no instance.
  if (instance() || o.instance()) return instance() == o.instance();
  return className() == o.className();
}

JavaObject JavaObject::Wrap(std::shared_ptr<JavaInstance> instance, Ref<JavaEnvironment> env) {
  JavaObject o;
  if (!instance) return o;
  o.ref_ = std::make_shared<Reference>();
  o.ref_->env = env;
  // The name is copied before the move below, which leaves `instance` empty.
  o.ref_->className = instance->className;
  o.ref_->instance = std::move(instance);
  return o;
}

std::shared_ptr<JavaObject::Reference> JavaObject::BindClass(std::string_view className) {
  JavaEnvironment* env = Engine::Current() ? &JavaEnvironment::Get() : nullptr;
  if (!env) throw JavaException(std::string(className) + ": no engine runs on this thread");
  env->RequireClass(className);
  auto ref = std::make_shared<Reference>();
  ref->env = env;
  ref->className = std::string(className);
  // Sets a class reference apart from a null one, as neither holds an instance.
  ref->isClass = true;
  return ref;
}

std::shared_ptr<JavaObject::Reference> JavaObject::Construct(std::string_view className, std::vector<JavaValue> args) {
  JavaEnvironment* env = Engine::Current() ? &JavaEnvironment::Get() : nullptr;
  if (!env) throw JavaException(std::string(className) + ": no engine runs on this thread");
  auto ref = std::make_shared<Reference>();
  ref->env = env;
  ref->className = std::string(className);
  // If construction throws, the new block is discarded and no half-made reference escapes. isClass
  // stays false, so the reference reads as null once its instance is gone.
  ref->instance = env->Construct(ref->className, std::move(args));
  return ref;
}

JavaEnvironment& JavaObject::Environment(std::string_view member) const {
  std::string where = className() + "." + std::string(member);
  if (!ref_) throw JavaException(std::string(member) + ": call on a null Java object");
  // Tested before the missing instance, because disposal also clears the instance and the error
  // would then blame a null object.
  if (ref_->disposed) throw JavaException(where + ": the reference was disposed");
  if (!ref_->instance && !ref_->isClass) throw JavaException(where + ": call on a null Java object");
  JavaEnvironment* env = ref_->env.get();
  if (!env) throw JavaException(where + ": the Java side of this reference has gone");
  return *env;
}

JavaClass::JavaClass(std::string_view className) { ref_ = BindClass(className); }

}  // namespace engine
