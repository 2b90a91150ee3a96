/*
 * Converts C++ values to and from the arguments and results of reflected calls. The compiler picks
 * a specialisation by type: Desc() describes the type, Read() takes argument i from an ArgReader
 * or throws ReflectError, and Write() hands a result to a ResultWriter. Lists and maps first offer
 * the reader or writer a direct route, entry by entry, and fall back to a Variant when it
 * declines. Containers use the specialisation of their element type, so nested types need no code
 * of their own. Argument indexes count from 0, while the error texts count from 1.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/VariantArgs.h"
#include "engine/sys/DateTime.h"

namespace engine {

// How a C++ type crosses a reflected call: its description, how it is read from arguments and
// how it is written as a result. Specialised below for every supported kind.
template <class T, class = void>
struct ArgTraits;

// The type to hold a converted argument in: a const std::string& parameter needs a real
// std::string to refer to during the call.
template <class T>
using ArgStorage = std::remove_cvref_t<T>;

namespace detail {
template <class T, class = void>
struct HasStaticClass : std::false_type {};
// Chosen only when T::StaticClass() compiles; for other types the substitution fails quietly and
// the false case above stands.
template <class T>
struct HasStaticClass<T, std::void_t<decltype(T::StaticClass())>> : std::true_type {};

// Fills in just the kind and the name. Callers add what their kind needs, such as cls, element or
// valueKind, and the other fields keep their defaults.
template <class T>
TypeDesc Desc(TypeDesc::Kind k, const char* name) {
  TypeDesc d;
  d.kind = k;
  d.name = name;
  return d;
}

// Returns p adjusted to the base class `to`, or null if p is null, `to` isn't among the bases, or
// a class on the way has no toBase. The step-by-step conversion matters because a base part may
// lie at a different address from the whole object.
void* UpcastShared(void* p, const ClassInfo* from, const ClassInfo* to);

// Integers that cross as plain numbers both ways (64-bit ones keep their own kind).
template <class T>
constexpr bool kPlainInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4;

// A map that iterates in plain string order.
template <class M, class = void>
struct KeyOrdered : std::false_type {};
// A map without key_compare, such as std::unordered_map, or one with its own comparator falls to
// the false case, and its entries are sorted before they are written.
template <class M>
struct KeyOrdered<M, std::void_t<typename M::key_compare>>
    : std::bool_constant<std::is_same_v<typename M::key_compare, std::less<std::string>> ||
                         std::is_same_v<typename M::key_compare, std::less<>>> {};
}  // namespace detail

// Converts a variant through the same rules as a reflected argument.
template <class T>
T FromVariantArg(const Variant& v) {
  // The variant is viewed as a list of one argument, so the ordinary Read applies with index 0.
  VariantArgReader r(std::span<const Variant>(&v, 1));
  return ArgTraits<T>::Read(r, 0);
}
template <class T>
Variant ToVariantResult(const T& value) {
  VariantResultWriter w;
  ArgTraits<T>::Write(w, value);
  // A Write that produced nothing gives a default Variant, so reading results[0] never runs past
  // the end.
  return w.results.empty() ? Variant() : w.results[0];
}

template <>
struct ArgTraits<bool> {
  static TypeDesc Desc() { return detail::Desc<bool>(TypeDesc::Kind::Bool, "bool"); }
  static bool Read(ArgReader& r, int i) { return r.ReadBool(i); }
  static void Write(ResultWriter& w, bool v) { w.WriteBool(v); }
};

template <class T>
struct ArgTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static TypeDesc Desc() { return detail::Desc<T>(TypeDesc::Kind::Integer, "integer"); }
  static T Read(ArgReader& r, int i) {
    // An int64_t can't hold the upper half of the unsigned 64-bit range, so uint64_t has a read of
    // its own.
    if constexpr (std::is_same_v<T, uint64_t>) {
      return r.ReadUInt64(i);
    } else {
      int64_t v = r.ReadInteger(i);
      // For int8_t, 127 passes while 128 and -129 throw, so a value is never silently wrapped. The
      // INT64_MAX test guards the upper bound: for an unsigned 64-bit type, casting its maximum to
      // int64_t would give a negative limit and reject every valid number.
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (std::numeric_limits<T>::max() <= INT64_MAX && v > static_cast<int64_t>(std::numeric_limits<T>::max())))
        throw ReflectError("argument " + std::to_string(i + 1) + ": number out of range");
      return static_cast<T>(v);
    }
  }
  static void Write(ResultWriter& w, T v) {
    // 64-bit values keep their kind so that script sides can keep them exact.
    if constexpr (sizeof(T) == 8 && std::is_unsigned_v<T>) w.WriteVariant(Variant(static_cast<uint64_t>(v)));
    else if constexpr (sizeof(T) == 8 && std::is_signed_v<T>) w.WriteVariant(Variant(static_cast<int64_t>(v)));
    else w.WriteInteger(static_cast<int64_t>(v));
  }
};

template <class T>
struct ArgTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static TypeDesc Desc() {
    auto d = detail::Desc<T>(TypeDesc::Kind::Number, "number");
    // float and double share the Number kind, so this flag is what tells them apart.
    d.isFloat = std::is_same_v<T, float>;
    return d;
  }
  static T Read(ArgReader& r, int i) { return static_cast<T>(r.ReadNumber(i)); }
  static void Write(ResultWriter& w, T v) { w.WriteNumber(static_cast<double>(v)); }
};

template <class T>
struct ArgTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static TypeDesc Desc() { return detail::Desc<T>(TypeDesc::Kind::Enum, "enum"); }
  // Enums cross by their number and not by their registered names.
  static T Read(ArgReader& r, int i) { return static_cast<T>(r.ReadInteger(i)); }
  static void Write(ResultWriter& w, T v) { w.WriteInteger(static_cast<int64_t>(v)); }
};

template <>
struct ArgTraits<std::string> {
  static TypeDesc Desc() { return detail::Desc<std::string>(TypeDesc::Kind::String, "string"); }
  static std::string Read(ArgReader& r, int i) { return std::string(r.ReadString(i)); }
  static void Write(ResultWriter& w, const std::string& v) { w.WriteString(v); }
};

template <>
struct ArgTraits<std::string_view> {
  static TypeDesc Desc() { return detail::Desc<std::string_view>(TypeDesc::Kind::String, "string"); }
  // No copy is made here, so the view lasts only as long as the text behind the reader; code that
  // keeps the text must take a std::string.
  static std::string_view Read(ArgReader& r, int i) { return r.ReadString(i); }
  static void Write(ResultWriter& w, std::string_view v) { w.WriteString(v); }
};

template <>
struct ArgTraits<const char*> {
  static TypeDesc Desc() { return detail::Desc<const char*>(TypeDesc::Kind::String, "string"); }
  // This type has no Read, so it works for results but not for parameters. Null is turned into nil
  // first, because a string view can't be built from a null pointer.
  static void Write(ResultWriter& w, const char* v) {
    if (v) w.WriteString(v);
    else w.WriteNil();
  }
};

template <>
struct ArgTraits<Variant> {
  static TypeDesc Desc() { return detail::Desc<Variant>(TypeDesc::Kind::Variant, "any"); }
  static Variant Read(ArgReader& r, int i) { return r.ReadVariant(i, Desc()); }
  static void Write(ResultWriter& w, const Variant& v) { w.WriteVariant(v); }
};

template <>
struct ArgTraits<Bytes> {
  static TypeDesc Desc() { return detail::Desc<Bytes>(TypeDesc::Kind::Bytes, "bytes"); }
  static Bytes Read(ArgReader& r, int i) {
    // Bytes arrive as a string with a known length, so zero bytes in the middle are kept.
    std::string_view s = r.ReadString(i);
    return Bytes(s.begin(), s.end());
  }
  static void Write(ResultWriter& w, const Bytes& v) { w.WriteVariant(Variant(v)); }
};

template <class V, VariantKind K>
struct ValueArgTraits {
  // K supplies both the name shown in errors and the valueKind, so V and K have to describe the
  // same type.
  static TypeDesc Desc() {
    auto d = detail::Desc<V>(TypeDesc::Kind::Value, VariantKindName(K));
    d.valueKind = K;
    return d;
  }
  static V Read(ArgReader& r, int i) {
    // Vector3 has direct calls on the reader and writer and skips the Variant; the other value
    // types go through one. A wrong kind in the first argument gives, for Color, "argument 1:
    // expected" and the kind's name.
    if constexpr (std::is_same_v<V, Vector3>) {
      return r.ReadVector3(i);
    } else {
      Variant v = r.ReadVariant(i, Desc());
      if (const V* p = v.As<V>()) return *p;
      throw ReflectError("argument " + std::to_string(i + 1) + ": expected " + VariantKindName(K));
    }
  }
  static void Write(ResultWriter& w, const V& v) {
    if constexpr (std::is_same_v<V, Vector3>) w.WriteVector3(v);
    else w.WriteVariant(Variant(v));
  }
};
// Each line ties a C++ type to its variant kind; a new value type needs one here as well as
// support in Variant.
template <> struct ArgTraits<Vector2> : ValueArgTraits<Vector2, VariantKind::Vector2> {};
template <> struct ArgTraits<Vector3> : ValueArgTraits<Vector3, VariantKind::Vector3> {};
template <> struct ArgTraits<Vector4> : ValueArgTraits<Vector4, VariantKind::Vector4> {};
template <> struct ArgTraits<Quaternion> : ValueArgTraits<Quaternion, VariantKind::Quaternion> {};
template <> struct ArgTraits<Color> : ValueArgTraits<Color, VariantKind::Color> {};
template <> struct ArgTraits<Rect> : ValueArgTraits<Rect, VariantKind::Rect> {};
template <> struct ArgTraits<Bounds> : ValueArgTraits<Bounds, VariantKind::Bounds> {};

// The bound class of dates: scripts get a copy of the value, read its fields, compare two dates
// by value and hand one back.
ClassInfo& DateTimeClass();

template <>
struct ArgTraits<DateTime> {
  static TypeDesc Desc() {
    auto d = detail::Desc<DateTime>(TypeDesc::Kind::Shared, "DateTime");
    d.cls = &DateTimeClass();
    return d;
  }
  static DateTime Read(ArgReader& r, int i) {
    Variant v = r.ReadVariant(i, Desc());
    const auto* so = v.As<SharedObject>();
    // The class must match exactly, with no walk up the bases, because the cast below reads the
    // pointer as a DateTime. Nil is refused too, since a date is returned by value and has no null
    // form.
    if (!so || so->cls != &DateTimeClass() || !so->ptr)
      throw ReflectError("argument " + std::to_string(i + 1) + ": expected DateTime");
    return *static_cast<const DateTime*>(so->ptr.get());
  }
  static void Write(ResultWriter& w, const DateTime& v) {
    // Every result gets a fresh copy, so a script never holds a pointer into engine data.
    w.WriteVariant(Variant(SharedObject{std::make_shared<DateTime>(v), &DateTimeClass()}));
  }
};

// A class token (GetComponent, AddComponent): a script-side token or the class name.
template <>
struct ArgTraits<const ClassInfo*> {
  static TypeDesc Desc() { return detail::Desc<ClassInfo>(TypeDesc::Kind::Class, "Type"); }
  static const ClassInfo* Read(ArgReader& r, int i) { return r.ReadClass(i); }
  static void Write(ResultWriter& w, const ClassInfo* c) {
    // The name goes out because a class name is also accepted when the token is read back.
    if (c) w.WriteString(c->name());
    else w.WriteNil();
  }
};

// Engine objects by pointer: nil is null, a destroyed object is an error.
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static TypeDesc Desc() {
    auto d = detail::Desc<T>(TypeDesc::Kind::Object, "object");
    // const is stripped so that const T* and T* describe the same class.
    d.cls = &std::remove_const_t<T>::StaticClass();
    return d;
  }
  static T* Read(ArgReader& r, int i) {
    // static_cast checks nothing, so it relies on ReadObject having tested the object against the
    // class passed in.
    return static_cast<T*>(r.ReadObject(i, std::remove_const_t<T>::StaticClass(), false));
  }
  static void Write(ResultWriter& w, T* v) { w.WriteObject(const_cast<std::remove_const_t<T>*>(v)); }
};

template <class T>
struct ArgTraits<Ref<T>> {
  static TypeDesc Desc() { return ArgTraits<T*>::Desc(); }
  static Ref<T> Read(ArgReader& r, int i) {
    // Differs from the raw pointer read in the last argument, which is true here and false there.
    return Ref<T>(static_cast<T*>(r.ReadObject(i, T::StaticClass(), true)));
  }
  static void Write(ResultWriter& w, const Ref<T>& v) { w.WriteObject(v.get()); }
};

// Shared objects: ownership is shared with the caller.
template <class T>
struct ArgTraits<std::shared_ptr<T>, std::enable_if_t<detail::HasStaticClass<T>::value>> {
  static TypeDesc Desc() {
    auto d = detail::Desc<T>(TypeDesc::Kind::Shared, "object");
    d.cls = &T::StaticClass();
    return d;
  }
  static std::shared_ptr<T> Read(ArgReader& r, int i) {
    if (r.IsNil(i)) return nullptr;
    Variant v = r.ReadVariant(i, Desc());
    const auto* so = v.As<SharedObject>();
    // A shared object may be of a class derived from T, so its pointer is converted along the base
    // chain. A value of another kind, an empty pointer or an unrelated class leaves p null and
    // throws below.
    void* p = so ? detail::UpcastShared(so->ptr.get(), so->cls, &T::StaticClass()) : nullptr;
    if (!p) throw ReflectError("argument " + std::to_string(i + 1) + ": expected " + T::StaticClass().name());
    // This constructor shares ownership with so->ptr but points at the T part, so the whole object
    // lives as long as the result does.
    return std::shared_ptr<T>(so->ptr, static_cast<T*>(p));
  }
  static void Write(ResultWriter& w, const std::shared_ptr<T>& v) {
    if (!v) return w.WriteNil();
    // Shares ownership with v and drops const, which the untyped holder can't express. The class
    // recorded is T, not the object's derived class, so when read back it can be taken as T or one
    // of T's bases.
    w.WriteVariant(Variant(SharedObject{std::shared_ptr<void>(v, const_cast<std::remove_const_t<T>*>(v.get())),
                                        &T::StaticClass()}));
  }
};

template <>
struct ArgTraits<std::shared_ptr<IScriptTable>> {
  static TypeDesc Desc() { return detail::Desc<IScriptTable>(TypeDesc::Kind::Table, "table"); }
  static std::shared_ptr<IScriptTable> Read(ArgReader& r, int i) {
    Variant v = r.ReadVariant(i, Desc());
    // Nil is a valid argument and becomes a null pointer, so the callee has to check for it;
    // another kind throws.
    if (v.kind() == VariantKind::Nil) return nullptr;
    if (const auto* t = v.As<std::shared_ptr<IScriptTable>>()) return *t;
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected table");
  }
  static void Write(ResultWriter& w, const std::shared_ptr<IScriptTable>& v) { w.WriteVariant(Variant(v)); }
};

template <>
struct ArgTraits<std::shared_ptr<IScriptFunction>> {
  static TypeDesc Desc() { return detail::Desc<IScriptFunction>(TypeDesc::Kind::Function, "function"); }
  static std::shared_ptr<IScriptFunction> Read(ArgReader& r, int i) {
    Variant v = r.ReadVariant(i, Desc());
    // Nil becomes null here as well, which the delegate read below passes on to Delegate::Script.
    if (v.kind() == VariantKind::Nil) return nullptr;
    if (const auto* f = v.As<std::shared_ptr<IScriptFunction>>()) return *f;
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected function");
  }
  static void Write(ResultWriter& w, const std::shared_ptr<IScriptFunction>& v) { w.WriteVariant(Variant(v)); }
};

// Script functions become delegates.
template <class R, class... A>
struct ArgTraits<Delegate<R(A...)>> {
  static TypeDesc Desc() { return ArgTraits<std::shared_ptr<IScriptFunction>>::Desc(); }
  static Delegate<R(A...)> Read(ArgReader& r, int i) {
    return Delegate<R(A...)>::Script(ArgTraits<std::shared_ptr<IScriptFunction>>::Read(r, i));
  }
  static void Write(ResultWriter& w, const Delegate<R(A...)>& d) {
    // Only a delegate that wraps a script function can go back to a script; one without goes out
    // as nil.
    if (d.script()) w.WriteVariant(Variant(d.script()));
    else w.WriteNil();
  }
};

// Lists cross as 1-based arrays.
template <class E>
struct ArgTraits<std::vector<E>, std::enable_if_t<!std::is_same_v<E, uint8_t>>> {
  static TypeDesc Desc() {
    // Static because the description keeps a bare pointer to it; a local would be gone once Desc()
    // returns. A list of lists builds a chain of such descriptions.
    static const TypeDesc element = ArgTraits<E>::Desc();
    auto d = detail::Desc<E>(TypeDesc::Kind::Array, "array");
    d.element = &element;
    return d;
  }
  static std::vector<E> Read(ArgReader& r, int i) {
    std::vector<E> out;
    struct Sink final : EntrySink {
      std::vector<E>& out;
      explicit Sink(std::vector<E>& o) : out(o) {}
      void Reserve(std::size_t n) override { out.reserve(n); }
      void Add(ArgReader& entry) override { out.push_back(ArgTraits<E>::Read(entry, 0)); }
      // Takes a whole block of numbers at once. False means that nothing from the block was kept,
      // so its entries can still come through Add one at a time.
      bool AddNumbers(const double* numbers, std::size_t count) override {
        // bool is left out: std::vector<bool> has no data() to write through. 64-bit integers are
        // left out as well, since a double holds them exactly only up to 2^53.
        if constexpr (std::is_floating_point_v<E> || detail::kPlainInteger<E>) {
          const std::size_t at = out.size();
          out.resize(at + count);
          E* to = out.data() + at;
          for (std::size_t k = 0; k < count; ++k) {
            // For int8_t the open limits are -129 and 128, so 127.9 becomes 127 and 128 is
            // refused. NaN fails both comparisons, and the negated test therefore refuses it too.
            if constexpr (detail::kPlainInteger<E>) {
              // In range, truncated as an integer argument is; anything else goes the checked way.
              if (!(numbers[k] > static_cast<double>(std::numeric_limits<E>::min()) - 1 &&
                    numbers[k] < static_cast<double>(std::numeric_limits<E>::max()) + 1)) {
                // Drops the numbers of this block already converted, which would otherwise appear
                // twice when the entries are added again.
                out.resize(at);
                return false;
              }
            }
            to[k] = static_cast<E>(numbers[k]);
          }
          return true;
        } else {
          return false;
        }
      }
    } sink(out);
    // The fallback below fills the same vector, so a reader must return false only if it has added
    // nothing.
    if (r.ReadList(i, sink)) return out;
    Variant v = r.ReadVariant(i, Desc());
    // Nil reads as an empty list, not as an error.
    if (v.kind() == VariantKind::Nil) return out;
    if (const auto* arr = v.As<std::shared_ptr<VariantArray>>()) {
      out.reserve((*arr)->size());
      for (const Variant& e : **arr) out.push_back(FromVariantArg<E>(e));
      return out;
    }
    if (const auto* t = v.As<std::shared_ptr<IScriptTable>>()) {
      // Takes entries 1 to Length() and ignores other keys: with a length of 3 it reads Get(1),
      // Get(2) and Get(3). An entry the element type can't accept makes the whole read throw.
      int n = (*t)->Length();
      out.reserve(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) out.push_back(FromVariantArg<E>((*t)->Get(k)));
      return out;
    }
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected array");
  }
  static void Write(ResultWriter& w, const std::vector<E>& v) {
    struct Source final : EntrySource {
      const std::vector<E>& v;
      // Shared by WriteNext and NextNumbers, so single entries and blocks can follow one another
      // without a repeat or a gap.
      std::size_t next = 0;
      explicit Source(const std::vector<E>& list) : v(list) {}
      std::size_t Size() const override { return v.size(); }
      void WriteNext(ResultWriter& out) override { ArgTraits<E>::Write(out, v[next++]); }
      // Must agree with the condition in NextNumbers, which does nothing for other element types.
      bool HoldsNumbers() const override { return std::is_floating_point_v<E> || detail::kPlainInteger<E>; }
      void NextNumbers(double* numbers, std::size_t count) override {
        if constexpr (std::is_floating_point_v<E> || detail::kPlainInteger<E>)
          for (std::size_t k = 0; k < count; ++k) numbers[k] = static_cast<double>(v[next++]);
      }
    } source(v);
    // If the writer declines, the array is built from v itself and not from source, so it doesn't
    // matter how far source was read.
    if (w.WriteList(source)) return;
    VariantArray arr;
    arr.reserve(v.size());
    for (const E& e : v) arr.push_back(ToVariantResult<E>(e));
    w.WriteVariant(Variant(std::move(arr)));
  }
};

// String-keyed dictionaries cross as tables keyed by the strings; the caller gets a copy.
template <class M>
struct MapArgTraits {
  using Value = typename M::mapped_type;
  static TypeDesc Desc() {
    // Static for the same reason as in lists: the description points at it.
    static const TypeDesc element = ArgTraits<Value>::Desc();
    auto d = detail::Desc<M>(TypeDesc::Kind::Map, "map");
    d.element = &element;
    return d;
  }
  static M Read(ArgReader& r, int i) {
    M out;
    struct Sink final : KeyedEntrySink {
      M& out;
      int i;
      Sink(M& o, int index) : out(o), i(index) {}
      void Add(std::string_view key, ArgReader& value) override {
        // Adds the map's argument number and the key to an error from the value. A number out of
        // range under 'hp' in the second argument reads "argument 2, entry 'hp': argument 1:
        // number out of range", where the inner 1 comes from reading the value at index 0.
        auto read = [&]() -> Value {
          try {
            return ArgTraits<Value>::Read(value, 0);
          } catch (const ReflectError& e) {
            throw ReflectError("argument " + std::to_string(i + 1) + ", entry '" + std::string(key) + "': " + e.what());
          }
        };
        // The key is copied, as it arrives as a view. If a key comes twice, the later value wins.
        out.insert_or_assign(std::string(key), read());
      }
    } sink(out, i);
    // As with lists, the fallbacks write into the same map: first nil as an empty map, then a
    // variant map, then a script table.
    if (r.ReadMap(i, sink)) return out;
    Variant v = r.ReadVariant(i, Desc());
    if (v.kind() == VariantKind::Nil) return out;
    if (const auto* m = v.As<std::shared_ptr<VariantMap>>()) {
      for (const auto& [key, value] : **m) out.emplace(key, ReadValue(value, i, key));
      return out;
    }
    if (const auto* t = v.As<std::shared_ptr<IScriptTable>>()) {
      for (const std::pair<Variant, Variant>& entry : (*t)->Entries()) {
        const Variant& key = entry.first;
        const Variant& value = entry.second;
        const std::string* name = key.As<std::string>();
        // A table such as {10, 20} has the number keys 1 and 2 and is refused here, not turned
        // into the keys "1" and "2".
        if (!name)
          throw ReflectError("argument " + std::to_string(i + 1) + ": map keys must be strings, got " +
                             VariantKindName(key.kind()) + " key " + key.ToString());
        out.insert_or_assign(*name, ReadValue(value, i, *name));
      }
      return out;
    }
    throw ReflectError("argument " + std::to_string(i + 1) + ": expected map");
  }
  static void Write(ResultWriter& w, const M& v) {
    // In key order, as the variant form has always filled the table: a table's layout, and so
    // the order pairs() walks it in, follows the order of insertion.
    if constexpr (detail::KeyOrdered<M>::value) {
      EntriesOf<typename M::const_iterator> source(v.begin(), v.size());
      if (w.WriteMap(source)) return;
    } else {
      // Sorts pointers, so neither keys nor values are copied; they stay valid because v isn't
      // changed during the write.
      std::vector<const typename M::value_type*> sorted;
      sorted.reserve(v.size());
      for (const auto& entry : v) sorted.push_back(&entry);
      // Plain string comparison, which puts "10" before "9".
      std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      EntriesOf<typename std::vector<const typename M::value_type*>::const_iterator> source(sorted.begin(), sorted.size());
      if (w.WriteMap(source)) return;
    }
    // Reached when the writer takes no map directly; it starts again from v.
    VariantMap map;
    for (const auto& [key, value] : v) map.emplace(key, ToVariantResult<Value>(value));
    w.WriteVariant(Variant(std::move(map)));
  }

 private:
  // Entries from an iterator over (key, value) pairs or over pointers to them.
  template <class It>
  struct EntriesOf final : EntrySource {
    It next;
    std::size_t size;
    EntriesOf(It first, std::size_t n) : next(first), size(n) {}
    std::size_t Size() const override { return size; }
    // One entry makes two writes, the key and then the value, while Size() counts entries: a map
    // of two reports 2 and writes four times.
    void WriteNext(ResultWriter& out) override {
      const auto& entry = Deref(*next++);
      out.WriteString(entry.first);
      ArgTraits<Value>::Write(out, entry.second);
    }
    // Lets one WriteNext serve both iterators: map iterators give pairs and use this overload,
    // while the sorted vector gives pointers, for which the more specialised overload below is
    // picked.
    template <class P>
    static const P& Deref(const P& p) { return p; }
    template <class P>
    static const P& Deref(const P* p) { return *p; }
  };
  // Gives values from the variant and table routes the same error text as the direct route in
  // Sink.
  static Value ReadValue(const Variant& value, int i, const std::string& key) {
    try {
      return FromVariantArg<Value>(value);
    } catch (const ReflectError& e) {
      throw ReflectError("argument " + std::to_string(i + 1) + ", entry '" + key + "': " + e.what());
    }
  }
};
// Only maps keyed by std::string match here and below; the comparator, hash and allocator are
// free, and KeyOrdered then decides whether sorting is needed.
template <class V, class C, class A>
struct ArgTraits<std::map<std::string, V, C, A>> : MapArgTraits<std::map<std::string, V, C, A>> {};
template <class V, class H, class E, class A>
struct ArgTraits<std::unordered_map<std::string, V, H, E, A>> : MapArgTraits<std::unordered_map<std::string, V, H, E, A>> {};

}  // namespace engine
