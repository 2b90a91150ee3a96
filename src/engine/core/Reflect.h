/*
 * Turns typed C++ members into type-erased records that a ClassInfo stores for scripts. A
 * Reflect<T> builder takes a member pointer or lambda, deduces its signature through FnTraits, and
 * stores closures that read from an ArgReader, run the member and write to a ResultWriter. Methods
 * pass through Signature, which fixes types and defaults, and CallWith, which does the read, call
 * and write sequence. Signatures made only of floating-point values also get a NumberThunk that
 * skips reader and writer. The builder holds just a reference, so the ClassInfo must outlive it.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/ClassInfo.h"

namespace engine {

namespace detail {

// Chosen when no specialization below matches, which is the case for closures. It inherits the
// traits of the closure's operator(), so Args includes the lambda's own first parameter, and
// isLambda here hides the inherited false. A generic lambda does not work, because the address of
// a templated operator() cannot be deduced.
template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {
  static constexpr bool isLambda = true;
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Class = C;
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool isMember = true, isLambda = false;
};
// const and noexcept are part of a member function's type, so each combination needs its own
// specialization. Without it the type would fall to the primary template and fail on
// F::operator().
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool isMember = false, isLambda = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

// A void pointer must be cast back to the type it was erased from. For engine objects that is
// Object*, and the second cast then lets the compiler adjust the address if Object is not at the
// start of T. Callers must therefore pass an Object* for such types, and a T* for the others.
template <class T>
T* SelfAs(void* self) {
  if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(static_cast<Object*>(self));
  else return static_cast<T*>(self);
}

// True for float&, false for float, const float& and float&&.
template <class A>
constexpr bool IsOut = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// Reads argument I, or its default, or (for out parameters) a default-constructed value.
template <class A>
ArgStorage<A> ReadOne(ArgReader& r, int i, const std::vector<Variant>& defaults, int required) {
  using S = ArgStorage<A>;
  if (i >= r.Count()) {
    // Defaults belong to the last parameters, so the first default matches index `required`. With
    // three parameters and one default, required is 2, and a missing argument 2 gives d = 0.
    int d = i - required;
    if (d >= 0 && d < static_cast<int>(defaults.size())) return FromVariantArg<S>(defaults[d]);
    // Callers may leave out a trailing out parameter; the function then fills a fresh value.
    if constexpr (IsOut<A>) return S{};
    throw ReflectError("argument " + std::to_string(i + 1) + " is missing");
  }
  // A nil holds the place of an out parameter when later arguments follow it.
  if constexpr (IsOut<A>) {
    if (r.IsNil(i)) return S{};
  }
  return ArgTraits<S>::Read(r, i);
}

template <class... A>
struct Params {
  template <std::size_t... I>
  static std::tuple<ArgStorage<A>...> Read(ArgReader& r, const std::vector<Variant>& defaults, [[maybe_unused]] int required,
                                           std::index_sequence<I...>) {
    // Braces make the reads run left to right, so the first bad argument is the one reported.
    // Parentheses would leave the order unspecified.
    return std::tuple<ArgStorage<A>...>{ReadOne<A>(r, static_cast<int>(I), defaults, required)...};
  }
  // The comma fold visits the parameters in declaration order and skips those that are not out
  // parameters.
  template <std::size_t... I>
  static void WriteOuts(ResultWriter& w, std::tuple<ArgStorage<A>...>& values, std::index_sequence<I...>) {
    (
        [&] {
          if constexpr (IsOut<A>) ArgTraits<ArgStorage<A>>::Write(w, std::get<I>(values));
        }(),
        ...);
  }
  static std::vector<TypeDesc> Descs() {
    std::vector<TypeDesc> out;
    (
        [&] {
          TypeDesc d = ArgTraits<ArgStorage<A>>::Desc();
          // The description comes from the storage type, which is asked without regard to the
          // reference, so the out flag is set from A itself.
          d.isOut = IsOut<A>;
          out.push_back(d);
        }(),
        ...);
    return out;
  }
};

template <class R>
TypeDesc ResultDesc() {
  if constexpr (std::is_void_v<R>) return TypeDesc{};
  else return ArgTraits<ArgStorage<R>>::Desc();
}

// Calls `invoke(values...)` with the read arguments and writes its result and out values.
template <class R, class... A, class Invoke>
void CallWith(ArgReader& r, ResultWriter& w, const std::vector<Variant>& defaults, int required, Invoke&& invoke) {
  // The tuple owns the argument values for the whole call. They are passed on as lvalues, so
  // reference parameters bind to them and the changes are still there for WriteOuts.
  auto values = Params<A...>::Read(r, defaults, required, std::index_sequence_for<A...>{});
  if constexpr (std::is_void_v<R>) {
    std::apply(invoke, values);
  } else {
    ArgTraits<ArgStorage<R>>::Write(w, std::apply(invoke, values));
  }
  // Out values follow the result: bool f(int, float& x) writes the bool first, then x. A void
  // function writes its out values alone.
  Params<A...>::WriteOuts(w, values, std::index_sequence_for<A...>{});
}

// A function without parameters qualifies too when its result fits, since a fold over an empty
// pack with && is true. One int parameter or one float& is enough to rule a signature out.
template <class R, class... A>
constexpr bool NumbersOnly = sizeof...(A) <= kMaxNumberArgs &&
                             (std::is_void_v<R> || std::is_floating_point_v<ArgStorage<R>>) &&
                             ((std::is_floating_point_v<ArgStorage<A>> && !IsOut<A>) && ...);

// The number form of `invoke`: the same conversions the readers and writers make for numbers.
template <class R, class... A, class Invoke>
NumberThunk NumberForm(Invoke invoke) {
  if constexpr (NumbersOnly<R, A...>) {
    // args must hold one value per parameter. Neither the count nor the defaults are looked at
    // here, so a call that relies on defaults has to go through `call`.
    return [invoke](void* self, [[maybe_unused]] const double* args) -> double {
      return [&]<std::size_t... I>(std::index_sequence<I...>) -> double {
        if constexpr (std::is_void_v<R>) {
          invoke(self, static_cast<ArgStorage<A>>(args[I])...);
          // The thunk type has to return a double, so void functions give a filler 0.
          return 0;
        } else {
          return static_cast<double>(invoke(self, static_cast<ArgStorage<A>>(args[I])...));
        }
      }(std::index_sequence_for<A...>{});
    };
  } else {
    // Other signatures get an empty thunk; test callNumbers before using it.
    return {};
  }
}

// The signature part of a method: parameter and result types, defaults.
template <class R, class... A>
MethodInfo Signature(const char* name, std::vector<Variant> defaults) {
  MethodInfo m;
  m.name = name;
  m.params = Params<A...>::Descs();
  m.result = ResultDesc<R>();
  // Three parameters with one default give 2 required arguments. This must be computed before the
  // defaults are moved away on the next line.
  m.requiredArgs = static_cast<int>(m.params.size() - defaults.size());
  m.defaults = std::move(defaults);
  return m;
}

// The tuple pointer is a tag that lets the compiler deduce A...; it is passed as null and never
// read.
template <class T, class F, class R, class... A>
MethodInfo MakeMember(const char* name, F fn, std::tuple<A...>*, std::vector<Variant> defaults) {
  MethodInfo m = Signature<R, A...>(name, std::move(defaults));
  // The closure keeps its own copy of the defaults, taken from m because the parameter has already
  // been moved from. It therefore does not depend on where the MethodInfo ends up.
  m.call = [fn, defaults = m.defaults, required = m.requiredArgs](void* self, ArgReader& r, ResultWriter& w) {
    T* obj = SelfAs<T>(self);
    // decltype(auto) keeps a returned reference a reference, so the result is not copied before it
    // reaches the writer.
    CallWith<R, A...>(r, w, defaults, required, [&](auto&... v) -> decltype(auto) { return (obj->*fn)(v...); });
  };
  m.callNumbers = NumberForm<R, A...>([fn](void* self, auto... v) -> R { return (SelfAs<T>(self)->*fn)(v...); });
  return m;
}

// Self splits the lambda's object parameter from the rest. For a lambda (T& o, float x) the
// signature has one parameter, and x is argument 0.
template <class T, class F, class R, class Self, class... A>
MethodInfo MakeLambdaMember(const char* name, F fn, std::tuple<Self, A...>*, std::vector<Variant> defaults) {
  MethodInfo m = Signature<R, A...>(name, std::move(defaults));
  m.call = [fn, defaults = m.defaults, required = m.requiredArgs](void* self, ArgReader& r, ResultWriter& w) {
    T* obj = SelfAs<T>(self);
    CallWith<R, A...>(r, w, defaults, required, [&](auto&... v) -> decltype(auto) { return fn(*obj, v...); });
  };
  m.callNumbers = NumberForm<R, A...>([fn](void* self, auto... v) -> R { return fn(*SelfAs<T>(self), v...); });
  return m;
}

template <class F, class R, class... A>
MethodInfo MakeStatic(const char* name, F fn, std::tuple<A...>*, std::vector<Variant> defaults) {
  MethodInfo m = Signature<R, A...>(name, std::move(defaults));
  m.isStatic = true;
  // The object pointer is ignored, so callers may pass anything for it.
  m.call = [fn, defaults = m.defaults, required = m.requiredArgs](void*, ArgReader& r, ResultWriter& w) {
    CallWith<R, A...>(r, w, defaults, required, [&](auto&... v) -> decltype(auto) { return fn(v...); });
  };
  m.callNumbers = NumberForm<R, A...>([fn](void*, auto... v) -> R { return fn(v...); });
  return m;
}

}  // namespace detail

// Declares the members of T in its module's registration function:
//   Reflect<UILabel>().Prop("text", &UILabel::text, &UILabel::set_text).Method("Reset", &UILabel::Reset);
template <class T>
class Reflect {
 public:
  Reflect() : cls_(T::StaticClass()) {
    // The conditions keep AddComponent<T> from being instantiated for types that cannot be created
    // without arguments. For those, and for Transform, addComponent is left as it was.
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T> && !std::is_same_v<T, Transform>) {
      cls_.addComponent = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    }
  }
  // Static-only classes (Time, Screen, ...) that have no StaticClass of their own.
  explicit Reflect(ClassInfo& cls) : cls_(cls) {}

  ClassInfo& info() { return cls_; }

  Reflect& ExecutionOrder(int order) {
    cls_.executionOrder = order;
    return *this;
  }

  template <class M>
  Reflect& Field(const char* name, M T::*member, uint32_t flags = Serialized | LuaRead | LuaWrite) {
    FieldInfo f;
    f.name = name;
    f.type = ArgTraits<M>::Desc();
    f.flags = flags;
    f.get = [member](void* self, ResultWriter& w) { ArgTraits<M>::Write(w, detail::SelfAs<T>(self)->*member); };
    // A serialized field gets a setter even without LuaWrite, since loading has to store into it.
    // A non-empty `set` therefore does not mean that scripts may write; check the flags.
    if (flags & LuaWrite || flags & Serialized)
      f.set = [member](void* self, ArgReader& r, int i) {
        detail::SelfAs<T>(self)->*member = ArgTraits<M>::Read(r, i);
      };
    cls_.AddField(std::move(f));
    return *this;
  }

  // A property through a getter and an optional setter (member functions or lambdas on T&).
  template <class G, class S = std::nullptr_t>
  Reflect& Prop(const char* name, G getter, S setter = nullptr, uint32_t flags = LuaRead | LuaWrite) {
    FieldInfo f;
    f.name = name;
    f.flags = flags | IsProperty;
    using GR = ArgStorage<decltype(InvokeGetter(getter, std::declval<T&>()))>;
    // The type comes from what the getter returns, with the setter's parameter type playing no
    // part. The two should agree, or scripts will be told one type and the setter will read
    // another.
    f.type = ArgTraits<GR>::Desc();
    f.get = [getter](void* self, ResultWriter& w) {
      ArgTraits<GR>::Write(w, InvokeGetter(getter, *detail::SelfAs<T>(self)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](void* self, ArgReader& r, int i) {
        T& obj = *detail::SelfAs<T>(self);
        // The value is parameter 0 of a member setter, but parameter 1 of a lambda, whose
        // parameter 0 is the object.
        if constexpr (std::is_member_function_pointer_v<S>) {
          using V = ArgStorage<std::tuple_element_t<0, typename detail::FnTraits<S>::Args>>;
          (obj.*setter)(ArgTraits<V>::Read(r, i));
        } else {
          using V = ArgStorage<std::tuple_element_t<1, typename detail::FnTraits<S>::Args>>;
          setter(obj, ArgTraits<V>::Read(r, i));
        }
      };
    } else {
      // The default flags include LuaWrite, so it is removed when there is no setter to back it.
      f.flags &= ~static_cast<uint32_t>(LuaWrite);
    }
    cls_.AddField(std::move(f));
    return *this;
  }

  // An instance method: a member function pointer, or a lambda taking T& first.
  template <class F>
  Reflect& Method(const char* name, F fn, std::vector<Variant> defaults = {}) {
    using Tr = detail::FnTraits<F>;
    // Both branches pass a null tuple pointer for deduction. A plain function pointer has neither
    // flag set and stops at the assertion in the other branch.
    if constexpr (Tr::isLambda) {
      cls_.AddMethod(detail::MakeLambdaMember<T, F, typename Tr::Ret>(
          name, fn, static_cast<typename Tr::Args*>(nullptr), std::move(defaults)));
    } else {
      static_assert(Tr::isMember, "Method needs a member function or a lambda taking T&");
      cls_.AddMethod(detail::MakeMember<T, F, typename Tr::Ret>(name, fn, static_cast<typename Tr::Args*>(nullptr),
                                                                std::move(defaults)));
    }
    return *this;
  }

  // A static method: a function pointer or a capture-less lambda.
  template <class F>
  Reflect& Static(const char* name, F fn, std::vector<Variant> defaults = {}) {
    using Tr = detail::FnTraits<F>;
    // Nothing is split off here: every parameter of fn, including the first, is visible to
    // scripts.
    cls_.AddMethod(detail::MakeStatic<F, typename Tr::Ret>(name, fn, static_cast<typename Tr::Args*>(nullptr),
                                                           std::move(defaults)));
    return *this;
  }

  // A static field over a variable, read and written in place.
  template <class V>
  Reflect& StaticField(const char* name, V* variable, uint32_t flags = LuaRead | LuaWrite) {
    FieldInfo f;
    f.name = name;
    f.type = ArgTraits<V>::Desc();
    f.flags = flags | MemberFlags::Static;
    // Only the address is kept, so the variable must live as long as the class info.
    f.get = [variable](void*, ResultWriter& w) { ArgTraits<V>::Write(w, *variable); };
    // Here Serialized alone does not create a setter, unlike in Field.
    if (flags & LuaWrite) f.set = [variable](void*, ArgReader& r, int i) { *variable = ArgTraits<V>::Read(r, i); };
    cls_.AddField(std::move(f));
    return *this;
  }

  // A static property through functions.
  template <class G, class S = std::nullptr_t>
  Reflect& StaticProp(const char* name, G getter, S setter = nullptr) {
    FieldInfo f;
    f.name = name;
    using GR = ArgStorage<decltype(getter())>;
    f.type = ArgTraits<GR>::Desc();
    // Starts read-only; LuaWrite is added below when a setter is given.
    f.flags = LuaRead | MemberFlags::Static | IsProperty;
    f.get = [getter](void*, ResultWriter& w) { ArgTraits<GR>::Write(w, getter()); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.flags |= LuaWrite;
      using V = ArgStorage<std::tuple_element_t<0, typename detail::FnTraits<S>::Args>>;
      f.set = [setter](void*, ArgReader& r, int i) { setter(ArgTraits<V>::Read(r, i)); };
    }
    cls_.AddField(std::move(f));
    return *this;
  }

  // Class.New(args...) for shared classes.
  template <class... A>
  Reflect& Constructor(std::vector<Variant> defaults = {}) {
    static_assert(detail::HasStaticClass<T>::value && !std::is_base_of_v<Object, T>,
                  "constructors are for shared classes; engine objects are created by the engine");
    auto make = [](A... args) { return std::make_shared<T>(std::forward<A>(args)...); };
    // A constructor is stored as a static method that returns a shared_ptr, so it shares argument
    // reading and defaults with the others. Each call appends one more, which lets a class have
    // several.
    cls_.constructors.push_back(detail::MakeStatic<decltype(make), std::shared_ptr<T>>(
        "New", make, static_cast<std::tuple<A...>*>(nullptr), std::move(defaults)));
    return *this;
  }

  template <class E>
  Reflect& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo e;
    e.name = name;
    for (const auto& [n, v] : values) e.values.emplace_back(n, static_cast<int64_t>(v));
    cls_.AddEnum(std::move(e));
    return *this;
  }

 private:
  // A getter may be a member function, a data member or a callable taking T&. A data member comes
  // back as a reference, so reading it makes no copy here.
  template <class G>
  static decltype(auto) InvokeGetter(G getter, T& obj) {
    if constexpr (std::is_member_function_pointer_v<G>) return (obj.*getter)();
    else if constexpr (std::is_member_object_pointer_v<G>) return (obj.*getter);
    else return getter(obj);
  }

  ClassInfo& cls_;
};

// A class of static members only (Time, Screen, Input...).
inline ClassInfo& DeclareStaticClass(const char* name) {
  return Registry::Get().Declare(name, nullptr, ClassKind::StaticOnly);
}

// A top-level enum.
template <class E>
void ReflectEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
  EnumInfo& e = Registry::Get().DeclareEnum(name);
  // Cleared first, so that registering the enum again replaces its values instead of doubling
  // them.
  e.values.clear();
  for (const auto& [n, v] : values) e.values.emplace_back(n, static_cast<int64_t>(v));
}

}  // namespace engine
