#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Variant.h"

namespace engine {

class ClassInfo;
class Component;
class GameObject;

// A bad argument or an unusable value at a reflected call; the caller reports it.
class ReflectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The type of a parameter, field or result, as the callers (templates, messages, Lua) see it.
struct TypeDesc {
  enum class Kind : uint8_t {
    Void, Bool, Integer, Number, String, Bytes, Value, Object, Shared, Enum,
    Array, Map, Table, Function, Variant, Class,
  };
  Kind kind = Kind::Void;
  VariantKind valueKind = VariantKind::Nil;  // for Value: which value type
  const ClassInfo* cls = nullptr;            // for Object and Shared
  const TypeDesc* element = nullptr;         // for Array and Map values
  bool isOut = false;                        // non-const reference parameter
  bool isFloat = false;                      // Number: float rather than double
  const char* name = "";
};

class ArgReader;
class ResultWriter;

// Takes the entries of a list argument one at a time (ArgReader::ReadList): each is argument 0
// of `entry`.
class EntrySink {
 public:
  virtual void Reserve(std::size_t) {}
  virtual void Add(ArgReader& entry) = 0;
  // A run of plain number entries taken directly, all or none: false leaves them to Add, which
  // also reports bad values.
  virtual bool AddNumbers(const double*, std::size_t) { return false; }

 protected:
  ~EntrySink() = default;
};

// Takes the entries of a string-keyed map argument one at a time (ArgReader::ReadMap): the
// value is argument 0 of `value`.
class KeyedEntrySink {
 public:
  virtual void Add(std::string_view key, ArgReader& value) = 0;

 protected:
  ~KeyedEntrySink() = default;
};

// Hands out the entries of a list or map result one at a time (ResultWriter::WriteList, WriteMap).
class EntrySource {
 public:
  virtual std::size_t Size() const = 0;
  // Writes the next entry: its value (a list), or its key then its value (a map).
  virtual void WriteNext(ResultWriter& out) = 0;
  // A list of plain numbers hands them out directly: true when NextNumbers serves every entry.
  virtual bool HoldsNumbers() const { return false; }
  // The next `count` entries as numbers.
  virtual void NextNumbers(double*, std::size_t) {}

 protected:
  ~EntrySource() = default;
};

// Reads the arguments of one reflected call (Lua stack, variant list, template JSON).
class ArgReader {
 public:
  virtual ~ArgReader() = default;
  virtual int Count() const = 0;
  virtual bool IsNil(int i) const = 0;
  virtual bool ReadBool(int i) = 0;
  virtual double ReadNumber(int i) = 0;
  virtual int64_t ReadInteger(int i) = 0;
  virtual std::string_view ReadString(int i) = 0;
  // The full unsigned range: beyond int64 the value comes as a double or a 64-bit value.
  virtual uint64_t ReadUInt64(int i);
  // A class named by a token of the caller's side, or by its registered name.
  virtual const ClassInfo* ReadClass(int i);
  virtual Vector3 ReadVector3(int i) { return ReadValueAs<Vector3>(i, VariantKind::Vector3); }
  virtual Object* ReadObject(int i, const ClassInfo& cls, bool optional) = 0;
  virtual Variant ReadVariant(int i, const TypeDesc& type) = 0;
  // A list (or string-keyed map) argument read entry by entry, without a variant of the whole.
  // True when read (nil gives no entries); false when this reader has no such form for the
  // value, and the caller reads it with ReadVariant.
  virtual bool ReadList(int, EntrySink&) { return false; }
  virtual bool ReadMap(int, KeyedEntrySink&) { return false; }

 protected:
  template <class T>
  T ReadValueAs(int i, VariantKind k) {
    TypeDesc d;
    d.kind = TypeDesc::Kind::Value;
    d.valueKind = k;
    Variant v = ReadVariant(i, d);
    if (const T* p = v.As<T>()) return *p;
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected " + VariantKindName(k));
  }
};

// Receives the results of one reflected call, in order.
class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  virtual void WriteNil() = 0;
  virtual void WriteBool(bool v) = 0;
  virtual void WriteNumber(double v) = 0;
  virtual void WriteInteger(int64_t v) = 0;
  virtual void WriteString(std::string_view v) = 0;
  virtual void WriteVector3(const Vector3& v) { WriteVariant(Variant(v)); }
  virtual void WriteObject(Object* obj) = 0;
  virtual void WriteVariant(const Variant& v) = 0;
  // A list (or string-keyed map) written entry by entry, as one result. False when this writer
  // has no such form, and the caller writes a variant of the whole.
  virtual bool WriteList(EntrySource&) { return false; }
  virtual bool WriteMap(EntrySource&) { return false; }
};

// self is an Object* for engine-object classes, otherwise a pointer to the declaring class.
using MethodThunk = std::function<void(void* self, ArgReader& args, ResultWriter& results)>;
using GetterThunk = std::function<void(void* self, ResultWriter& out)>;
using SetterThunk = std::function<void(void* self, ArgReader& in, int index)>;
// The direct form of a method on plain numbers (see MethodInfo::callNumbers): one value per
// parameter in, the result (0 for void) out.
using NumberThunk = std::function<double(void* self, const double* args)>;
constexpr int kMaxNumberArgs = 8;

struct MethodInfo {
  std::string name;
  std::vector<TypeDesc> params;
  TypeDesc result;
  int requiredArgs = 0;  // parameters before the first default
  std::vector<Variant> defaults;  // for the trailing optional parameters
  bool isStatic = false;
  MethodThunk call;
  // Set when every parameter is a floating-point value taken by value or const reference, there
  // are at most kMaxNumberArgs of them and the result is void or floating-point. Lets a caller
  // holding exactly params.size() numbers skip the readers and writers; `call` stays the
  // reference behaviour.
  NumberThunk callNumbers;
};

enum MemberFlags : uint32_t {
  Serialized = 1u << 0,  // set from templates and copied by cloning
  LuaRead = 1u << 1,
  LuaWrite = 1u << 2,
  Static = 1u << 3,
  IsProperty = 1u << 4,
};

struct FieldInfo {
  std::string name;
  TypeDesc type;
  uint32_t flags = 0;
  GetterThunk get;  // empty: write-only
  SetterThunk set;  // empty: read-only
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
};

enum class ClassKind : uint8_t { EngineObject, Shared, Value, StaticOnly };

// The one declaration of a class's members.
class ClassInfo {
 public:
  ClassInfo(std::string name, const ClassInfo* base, ClassKind kind)
      : name_(std::move(name)), base_(base), kind_(kind) {}

  const std::string& name() const { return name_; }
  const ClassInfo* base() const { return base_; }
  ClassKind kind() const { return kind_; }
  bool IsA(const ClassInfo& other) const;

  int executionOrder = 0;
  // Adds the class as a component (engine-object component classes only).
  std::function<Component*(GameObject&)> addComponent;
  // Converts a pointer to this class into a pointer to its base (shared classes).
  void* (*toBase)(void*) = nullptr;
  // Constructors reached as Class.New(...).
  std::vector<MethodInfo> constructors;
  // Shared classes that stand for plain values (dates): two instances compare by this order
  // (negative, 0, positive) rather than by identity, and show as this text.
  int (*compareValues)(const void* a, const void* b) = nullptr;
  std::string (*valueText)(const void* self) = nullptr;

  // Members declared on this class only.
  const FieldInfo* FindOwnField(std::string_view n) const;
  const std::vector<MethodInfo>* FindOwnMethods(std::string_view n) const;
  // Searches this class, then its bases.
  const FieldInfo* FindField(std::string_view n) const;
  const std::vector<MethodInfo>* FindMethods(std::string_view n, const ClassInfo** declaredOn = nullptr) const;
  const MethodInfo* FindMethod(std::string_view n, int argCount) const;

  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<std::string>& methodNames() const { return methodOrder_; }
  const std::vector<EnumInfo>& enums() const { return enums_; }

  FieldInfo& AddField(FieldInfo f);
  MethodInfo& AddMethod(MethodInfo m);
  EnumInfo& AddEnum(EnumInfo e);

 private:
  std::string name_;
  const ClassInfo* base_;
  ClassKind kind_;
  std::vector<FieldInfo> fields_;
  std::unordered_map<std::string, std::size_t> fieldIndex_;
  std::unordered_map<std::string, std::vector<MethodInfo>> methods_;
  std::vector<std::string> methodOrder_;
  std::vector<EnumInfo> enums_;
};

// Every declared class by name. Classes declare themselves on first use of StaticClass().
class Registry {
 public:
  static Registry& Get();
  ClassInfo& Declare(std::string_view name, const ClassInfo* base, ClassKind kind);
  const ClassInfo* Find(std::string_view name) const;
  // Top-level enums (KeyCode, ...).
  EnumInfo& DeclareEnum(std::string_view name);
  const EnumInfo* FindEnum(std::string_view name) const;
  const std::vector<ClassInfo*>& classes() const { return order_; }
  const std::vector<EnumInfo*>& enumList() const { return enumOrder_; }

 private:
  std::unordered_map<std::string, std::unique_ptr<ClassInfo>> classes_;
  std::vector<ClassInfo*> order_;
  std::unordered_map<std::string, std::unique_ptr<EnumInfo>> enums_;
  std::vector<EnumInfo*> enumOrder_;
};

}  // namespace engine

// Declares the reflected class of an engine object (Object subclasses).
#define MM_OBJECT(Type, BaseType)                                                                   \
 public:                                                                                            \
  using Super = BaseType;                                                                           \
  static ::engine::ClassInfo& StaticClass() {                                                       \
    static ::engine::ClassInfo& c =                                                                 \
        ::engine::Registry::Get().Declare(#Type, &BaseType::StaticClass(), ::engine::ClassKind::EngineObject); \
    return c;                                                                                       \
  }                                                                                                 \
  const ::engine::ClassInfo& GetClassInfo() const override { return StaticClass(); }               \
                                                                                                    \
 private:

// Declares the reflected class of a shared (non engine-object) class. Base may be void.
#define MM_SHARED(Type)                                                                             \
 public:                                                                                            \
  static ::engine::ClassInfo& StaticClass() {                                                       \
    static ::engine::ClassInfo& c =                                                                 \
        ::engine::Registry::Get().Declare(#Type, nullptr, ::engine::ClassKind::Shared);             \
    return c;                                                                                       \
  }                                                                                                 \
                                                                                                    \
 private:

#define MM_SHARED_DERIVED(Type, BaseType)                                                           \
 public:                                                                                            \
  static ::engine::ClassInfo& StaticClass() {                                                       \
    static ::engine::ClassInfo& c = [] () -> ::engine::ClassInfo& {                                 \
      auto& ci = ::engine::Registry::Get().Declare(#Type, &BaseType::StaticClass(),                 \
                                                   ::engine::ClassKind::Shared);                    \
      ci.toBase = [](void* p) -> void* { return static_cast<BaseType*>(static_cast<Type*>(p)); };   \
      return ci;                                                                                    \
    }();                                                                                            \
    return c;                                                                                       \
  }                                                                                                 \
                                                                                                    \
 private:
