#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/Variant.h"

namespace engine {
class GameObject;
class Object;
class Texture2D;
class Transform;
}  // namespace engine
namespace toolkit {
class UISprite;
class UIWidget;
}
class GenericConfig;

// Pending stand-ins of the UI framework: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.


class UiPending {
 public:
};
