#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Delegate.h"

namespace toolkit {

// The toolkit's list of callbacks (native or script delegates). Handlers may add or remove
// handlers while the list runs: a run goes over the list as it was when it began.
class UICallbackList {
 public:
  using Callback = engine::Delegate<void()>;

  void Add(Callback cb) { event_ += std::move(cb); }
  void Remove(const Callback& cb) { event_ -= cb; }
  // Replaces the list with one callback (none for an empty one).
  void Set(Callback cb) {
    event_.Clear();
    event_ += std::move(cb);
  }
  void Clear() { event_.Clear(); }
  void Execute() const { event_.Invoke(); }
  bool IsValid() const { return event_.Count() > 0; }
  std::size_t Count() const { return event_.Count(); }
  bool Contains(const Callback& cb) const { return event_.Contains(cb); }

 private:
  engine::Event<> event_;
};

}  // namespace toolkit
