#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace engine {

// A script's handle on one event list of an engine object (an `Event<A...>` member): scripts add
// and remove functions, plain or with a self table as delegates are, and count them. The handle
// holds its object weakly: once the object is gone, adding and removing do nothing and the count
// is 0. A function added twice is called twice; removing takes the last equal one away.
class ScriptEventList {
  MM_SHARED(ScriptEventList)
 public:
  using Change = std::function<void(const std::shared_ptr<IScriptFunction>&, bool add)>;
  using Counter = std::function<int32_t()>;
  ScriptEventList(Change change, Counter count) : change_(std::move(change)), count_(std::move(count)) {}

  void Add(const std::shared_ptr<IScriptFunction>& fn) {
    if (fn) change_(fn, true);
  }
  void Remove(const std::shared_ptr<IScriptFunction>& fn) {
    if (fn) change_(fn, false);
  }
  int32_t Count() const { return count_(); }

  // The handle on `owner.*list`, for a getter of the owner's reflected class.
  template <class T, class... A>
  static std::shared_ptr<ScriptEventList> Of(T& owner, Event<A...> T::*list) {
    Ref<T> ref(&owner);
    return std::make_shared<ScriptEventList>(
        [ref, list](const std::shared_ptr<IScriptFunction>& fn, bool add) {
          T* o = ref.get();
          if (!o) return;
          auto handler = Event<A...>::Handler::Script(fn);
          if (add) o->*list += std::move(handler);
          else o->*list -= handler;
        },
        [ref, list]() -> int32_t {
          T* o = ref.get();
          return o ? static_cast<int32_t>((o->*list).Count()) : 0;
        });
  }

 private:
  Change change_;
  Counter count_;
};

// A read-only property getter giving scripts the handle on an event list member:
// `Reflect<T>().Prop("OnStep", EventListGetter(&T::OnStep))`.
template <class T, class... A>
auto EventListGetter(Event<A...> T::*list) {
  return [list](T& owner) { return ScriptEventList::Of(owner, list); };
}

// Declares the handle's members to the reflection registry. Idempotent.
void RegisterScriptEventList();

}  // namespace engine
