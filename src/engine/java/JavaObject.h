#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class JavaEnvironment;
class JavaObject;

// Every failure of the Java bridge: a missing class or member, a Java-side exception, a result of
// another type than asked for, a call on a disposed or null reference, and any call where there
// is no Java side (every platform but Android). Callers catch it.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JavaInstance;
struct JavaValue;

namespace java_detail {
enum class Access { Call, CallStatic, Get, GetStatic, SetStatic };
JavaValue Invoke(const JavaObject& target, Access access, std::string_view member, std::vector<JavaValue> args);
}  // namespace java_detail

// A reference to a Java class (no instance) or object. Copies share the reference: `Dispose` on
// one releases it for all, and every later use throws JavaException.
class JavaObject {
 public:
  JavaObject() = default;  // the null reference
  // Makes a new object of the class with the constructor that takes these arguments.
  template <class... Args>
  explicit JavaObject(std::string_view className, const Args&... args);

  template <class R = void, class... Args>
  R Call(std::string_view method, const Args&... args) const;
  template <class R = void, class... Args>
  R CallStatic(std::string_view method, const Args&... args) const;
  template <class R>
  R Get(std::string_view field) const;
  template <class R>
  R GetStatic(std::string_view field) const;
  template <class T>
  void SetStatic(std::string_view field, const T& value) const;
  // Releases the reference; disposing twice is harmless.
  void Dispose();

  bool isNull() const { return !ref_ || (!ref_->instance && !ref_->isClass); }
  bool isDisposed() const { return ref_ && ref_->disposed; }
  // The class name, or "" for the null reference.
  const std::string& className() const;
  // The object on the Java side; null for a class reference, the null reference or once disposed.
  const std::shared_ptr<JavaInstance>& instance() const;
  // Two references to the same object (or the same class) are equal.
  bool operator==(const JavaObject& o) const;

  // A reference to an existing object, as fakes hand them out.
  static JavaObject Wrap(std::shared_ptr<JavaInstance> instance, Ref<JavaEnvironment> env);

 protected:
  struct Reference {
    Ref<JavaEnvironment> env;
    std::string className;
    std::shared_ptr<JavaInstance> instance;  // null for a class reference
    bool isClass = false;
    bool disposed = false;
  };
  std::shared_ptr<Reference> ref_;

  // Looks the class up in the running engine's environment; throws as the bridge does.
  static std::shared_ptr<Reference> BindClass(std::string_view className);

 private:
  friend class JavaEnvironment;
  friend JavaValue java_detail::Invoke(const JavaObject&, java_detail::Access, std::string_view, std::vector<JavaValue>);
  static std::shared_ptr<Reference> Construct(std::string_view className, std::vector<JavaValue> args);
  JavaEnvironment& Environment(std::string_view member) const;
  std::string Where(std::string_view member) const { return className() + "." + std::string(member); }
};

// A reference to a Java class: its static members. Instance members throw JavaException.
class JavaClass : public JavaObject {
 public:
  explicit JavaClass(std::string_view className);
};

// A value crossing the bridge: nothing (void or Java null), bool, int, long, float, string or object.
struct JavaValue {
  using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, std::string, JavaObject>;
  Storage v;

  JavaValue() = default;
  JavaValue(bool b) : v(b) {}
  JavaValue(int32_t i) : v(i) {}
  JavaValue(int64_t l) : v(l) {}
  JavaValue(float f) : v(f) {}
  JavaValue(std::string s) : v(std::move(s)) {}
  JavaValue(std::string_view s) : v(std::string(s)) {}
  JavaValue(const char* s) : v(std::string(s)) {}
  JavaValue(JavaObject o) : v(std::move(o)) {}

  bool isNull() const;
  // As the call log shows it: strings quoted, objects as "<class>#<id>", "null" for nothing.
  std::string ToText() const;
};

// One Java object on the Java side: its class and its fields. Shared by every reference to it.
struct JavaInstance {
  std::string className;
  int id = 0;  // unique within its environment
  std::map<std::string, JavaValue, std::less<>> fields;
};

namespace java_detail {

// Reads a value as the type a call asks for; a value of another kind, or an answer text that
// does not read as that type, throws JavaException naming `what`.
bool AsBool(const JavaValue& v, std::string_view what);
int32_t AsInt(const JavaValue& v, std::string_view what);
int64_t AsLong(const JavaValue& v, std::string_view what);
float AsFloat(const JavaValue& v, std::string_view what);
std::string AsString(const JavaValue& v, std::string_view what);
JavaObject AsObject(const JavaValue& v, std::string_view what);

template <class R>
R As(const JavaValue& v, std::string_view what) {
  if constexpr (std::is_void_v<R>) return;
  else if constexpr (std::is_same_v<R, bool>) return AsBool(v, what);
  else if constexpr (std::is_same_v<R, int32_t>) return AsInt(v, what);
  else if constexpr (std::is_same_v<R, int64_t>) return AsLong(v, what);
  else if constexpr (std::is_same_v<R, float>) return AsFloat(v, what);
  else if constexpr (std::is_same_v<R, std::string>) return AsString(v, what);
  else if constexpr (std::is_same_v<R, JavaObject>) return AsObject(v, what);
  else static_assert(!sizeof(R), "a Java result is void, bool, int, long, float, std::string or JavaObject");
}

template <class T>
JavaValue Arg(const T& value) {
  using D = std::decay_t<T>;
  static_assert(std::is_same_v<D, bool> || std::is_same_v<D, int32_t> || std::is_same_v<D, int64_t> ||
                    std::is_same_v<D, float> || std::is_same_v<D, std::string> ||
                    std::is_same_v<D, std::string_view> || std::is_same_v<D, const char*> ||
                    std::is_same_v<D, char*> || std::is_base_of_v<JavaObject, D>,
                "a Java argument is bool, int, long, float, a string or a JavaObject");
  if constexpr (std::is_base_of_v<JavaObject, D>) return JavaValue(static_cast<const JavaObject&>(value));
  else return JavaValue(value);
}

}  // namespace java_detail

template <class... Args>
JavaObject::JavaObject(std::string_view className, const Args&... args)
    : ref_(Construct(className, std::vector<JavaValue>{java_detail::Arg(args)...})) {}

template <class R, class... Args>
R JavaObject::Call(std::string_view method, const Args&... args) const {
  JavaValue v = java_detail::Invoke(*this, java_detail::Access::Call, method, {java_detail::Arg(args)...});
  return java_detail::As<R>(v, Where(method));
}

template <class R, class... Args>
R JavaObject::CallStatic(std::string_view method, const Args&... args) const {
  JavaValue v = java_detail::Invoke(*this, java_detail::Access::CallStatic, method, {java_detail::Arg(args)...});
  return java_detail::As<R>(v, Where(method));
}

template <class R>
R JavaObject::Get(std::string_view field) const {
  return java_detail::As<R>(java_detail::Invoke(*this, java_detail::Access::Get, field, {}), Where(field));
}

template <class R>
R JavaObject::GetStatic(std::string_view field) const {
  return java_detail::As<R>(java_detail::Invoke(*this, java_detail::Access::GetStatic, field, {}), Where(field));
}

template <class T>
void JavaObject::SetStatic(std::string_view field, const T& value) const {
  java_detail::Invoke(*this, java_detail::Access::SetStatic, field, {java_detail::Arg(value)});
}

}  // namespace engine
