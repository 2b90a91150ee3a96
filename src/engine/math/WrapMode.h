#pragma once

namespace engine {

// How a curve or clip behaves outside its key range; the engine's values.
enum class WrapMode : int {
  Default = 0,
  Once = 1,
  Clamp = 1,
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,
};

}  // namespace engine
