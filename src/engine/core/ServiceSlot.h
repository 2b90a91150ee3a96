#pragma once

#include <type_traits>

namespace engine {

// One replaceable service: the object installed for it, or else a stand-in of its own that
// behaves as if the service did not exist. `S` is the stand-in's class: the interface itself,
// or a class of its own where the interface is abstract or the stand-in answers otherwise.
template <class I, class S = I>
class ServiceSlot {
  static_assert(std::is_base_of_v<I, S>, "the stand-in must implement the service's interface");

 public:
  I& get() { return installed_ ? *installed_ : standIn_; }
  // Not owned: the installer keeps the object alive while it is installed. Null puts the
  // stand-in back.
  void set(I* service) { installed_ = service; }
  // Nothing installed, and a fresh stand-in: one that keeps state starts over.
  void reset() {
    installed_ = nullptr;
    standIn_ = S{};
  }

 private:
  S standIn_{};
  I* installed_ = nullptr;
};

}  // namespace engine
