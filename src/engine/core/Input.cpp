#include "engine/core/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {
InputState& S() { return Engine::Require().input(); }
}  // namespace

int Input::touchCount() { return S().touchCount(); }
Touch Input::GetTouch(int index) { return S().GetTouch(index); }
std::span<const Touch> Input::touches() { return S().touches(); }
bool Input::multiTouchEnabled() { return S().multiTouchEnabled; }
void Input::set_multiTouchEnabled(bool v) { S().multiTouchEnabled = v; }
Vector3 Input::mousePosition() { return S().mousePosition(); }
bool Input::GetMouseButton(int b) { return S().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return S().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return S().GetMouseButtonUp(b); }
Vector2 Input::mouseScrollDelta() { return S().mouseScrollDelta(); }
float Input::GetAxis(std::string_view axis) { return S().GetAxis(axis); }
bool Input::GetKey(KeyCode k) { return S().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return S().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return S().GetKeyUp(k); }
bool Input::anyKey() { return S().anyKey(); }
bool Input::anyKeyDown() { return S().anyKeyDown(); }
std::string Input::inputString() { return S().inputString(); }

}  // namespace engine
