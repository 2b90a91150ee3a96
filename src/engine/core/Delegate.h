/*
 * Pairs a callable with an identity: calls go through fn_, while equality looks at kind_ and at
 * the id, member bytes or script function recorded when the delegate was made. Event keeps its
 * handlers in a shared list that is not modified once published; adding or removing builds a new
 * list and swaps the pointer. Script delegates turn their arguments into Variants and bring the
 * first result back through FromVariant.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Variant.h"

namespace engine {

namespace detail {
uint64_t NextLambdaId();

// Picks the conversion from the target type at compile time. Variant and bool are tested early,
// since bool would also pass the integral test. An object of another class comes back as null from
// the dynamic_cast.
template <class R>
R FromVariant(const Variant& v) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<D, Variant>) return v;
  else if constexpr (std::is_same_v<D, bool>) return v.ToBool();
  else if constexpr (std::is_enum_v<D>) return static_cast<D>(v.ToInt64());
  else if constexpr (std::is_integral_v<D>) return static_cast<D>(v.ToInt64());
  else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(v.ToDouble());
  else if constexpr (std::is_same_v<D, std::string>) return v.ToString();
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
    return dynamic_cast<D>(v.ToObject());
  else {
    // When the Variant yields no D, the caller gets a default value, not an error.
    if (const D* p = v.As<D>()) return *p;
    return D{};
  }
}
}  // namespace detail

template <class Sig>
class Delegate;

// A callable with equality, so that lists can remove what they added: a bound member is equal to
// the same member of the same object, a script function to the same function and self table, and
// a lambda only to itself (and its copies).
template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F f) : fn_(std::move(f)), kind_(Kind::Lambda), id_(detail::NextLambdaId()) {}

  // The method pointer is kept as raw bytes because member pointers of different classes share no
  // type to compare. Unused bytes stay zero, so comparing the whole array works.
  template <class T>
  static Delegate Member(T* obj, R (T::*method)(A...)) {
    Delegate d;
    d.kind_ = Kind::Member;
    d.objPtr_ = obj;
    static_assert(sizeof(method) <= sizeof(d.memberBytes_));
    std::memcpy(d.memberBytes_.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<Object, T>) {
      // An engine object is looked up through its Ref at each call; once that gives null, the call
      // does nothing and returns R{}.
      Ref<T> ref(obj);
      d.fn_ = [ref, method](A... args) -> R {
        if (T* o = ref.get()) return (o->*method)(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
      };
    } else {
      // Other objects are held by plain pointer and must outlive the delegate.
      d.fn_ = [obj, method](A... args) -> R { return (obj->*method)(std::forward<A>(args)...); };
    }
    return d;
  }

  // A null function gives an empty delegate, which Event's += ignores.
  static Delegate Script(std::shared_ptr<IScriptFunction> fn) {
    Delegate d;
    if (!fn) return d;
    d.kind_ = Kind::Script;
    d.script_ = fn;
    d.fn_ = [fn](A... args) -> R {
      std::array<Variant, sizeof...(A)> vs{Variant(args)...};
      auto results = fn->Call(std::span<const Variant>(vs.data(), vs.size()));
      if constexpr (!std::is_void_v<R>) {
        return results.empty() ? detail::FromVariant<R>(Variant()) : detail::FromVariant<R>(results[0]);
      }
    };
    return d;
  }

  R operator()(A... args) const {
    // Calling an empty delegate is allowed and yields R{}.
    if (!fn_) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return fn_(std::forward<A>(args)...);
  }
  explicit operator bool() const { return kind_ != Kind::Empty; }
  const std::shared_ptr<IScriptFunction>& script() const { return script_; }

  bool operator==(const Delegate& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
      case Kind::Empty: return true;
      // Copies share the id, but two delegates built from the same lambda get different ones, so
      // removal needs the delegate that was added or a copy of it.
      case Kind::Lambda: return id_ == o.id_;
      case Kind::Member: return objPtr_ == o.objPtr_ && memberBytes_ == o.memberBytes_;
      case Kind::Script: return script_->Equals(*o.script_);
    }
    return false;
  }

 private:
  enum class Kind : uint8_t { Empty, Lambda, Member, Script };
  std::function<R(A...)> fn_;
  Kind kind_ = Kind::Empty;
  uint64_t id_ = 0;
  const void* objPtr_ = nullptr;
  std::array<unsigned char, 16> memberBytes_{};
  std::shared_ptr<IScriptFunction> script_;
};

// A multicast list of delegates: += appends, -= removes the last equal one; an invocation runs
// the list as it was when the invocation began.
template <class... A>
class Event {
 public:
  using Handler = Delegate<void(A...)>;

  // A handler added during an invocation first runs in the next one. Duplicates are kept and run
  // once per entry.
  Event& operator+=(Handler h) {
    if (!h) return *this;
    auto next = std::make_shared<std::vector<Handler>>(list_ ? *list_ : std::vector<Handler>{});
    next->push_back(std::move(h));
    list_ = std::move(next);
    return *this;
  }
  Event& operator-=(const Handler& h) {
    if (!list_) return *this;
    // Searching from the back turns [a, b, a] minus a into [a, b].
    for (std::size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i] == h) {
        auto next = std::make_shared<std::vector<Handler>>(*list_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        list_ = next->empty() ? nullptr : std::move(next);
        break;
      }
    }
    return *this;
  }
  void Invoke(A... args) const {
    // Holding the list keeps its handlers alive if one of them clears the event; a handler removed
    // meanwhile still runs this time.
    auto snapshot = list_;
    if (!snapshot) return;
    // Arguments are not forwarded: a move into the first handler would leave emptied values for
    // the next.
    for (const Handler& h : *snapshot) h(args...);
  }
  void operator()(A... args) const { Invoke(args...); }
  // As Invoke, but a handler that throws does not stop the others: `report` gets its message
  // and the next handler runs.
  template <class Report>
  void InvokeGuarded(Report&& report, A... args) const {
    auto snapshot = list_;
    if (!snapshot) return;
    for (const Handler& h : *snapshot) {
      try {
        h(args...);
      } catch (const std::exception& e) {
        // An exception thrown by `report` itself leaves the loop, and the remaining handlers do
        // not run.
        report(std::string_view(e.what()));
      } catch (...) {
        report(std::string_view("unknown exception"));
      }
    }
  }
  void Clear() { list_.reset(); }
  std::size_t Count() const { return list_ ? list_->size() : 0; }
  bool Contains(const Handler& h) const {
    if (!list_) return false;
    for (const Handler& x : *list_)
      if (x == h) return true;
    return false;
  }

 private:
  std::shared_ptr<const std::vector<Handler>> list_;
};

}  // namespace engine
