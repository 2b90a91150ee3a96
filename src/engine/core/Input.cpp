/*
 * Forwards the static Input calls to the running engine's InputState and publishes them to
 * scripts. S() finds the state anew for each call, so the facade itself holds no data and follows
 * whichever engine is running. ReflectInput registers three things: a script object for a touch,
 * the static Input class, and the names of the touch phases and key codes. Most script members
 * point straight at the C++ functions, while GetTouch has a wrapper of its own that checks the
 * index and returns an object.
 */
#include "engine/core/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {
// The lookup goes through Engine::Require on each call, so an engine has to be running. Keeping
// the reference in a static would tie the facade to one engine.
InputState& S() { return Engine::Require().input(); }
}  // namespace

int Input::touchCount() { return S().touchCount(); }
// The index is passed on as it came; the range check for scripts sits in the GetTouch binding in
// ReflectInput.
Touch Input::GetTouch(int index) { return S().GetTouch(index); }
// The span is a view and owns nothing, so a caller who wants to keep touches must copy them.
std::span<const Touch> Input::touches() { return S().touches(); }
bool Input::multiTouchEnabled() { return S().multiTouchEnabled; }
// The flag is a plain member of the input state, so the getter above sees the new value at once,
// and the setting belongs to that engine's state rather than to this class.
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
// The text is returned as a string of its own, so the caller may keep it.
std::string Input::inputString() { return S().inputString(); }

namespace {

// A touch handed to scripts as an object of its own.
struct TouchRecord : Touch {
  // The static reference makes Declare run once, on the first call; later calls return the same
  // class record. The Shared kind goes with the shared_ptr that the GetTouch binding hands out.
  static ClassInfo& StaticClass() {
    static ClassInfo& c = Registry::Get().Declare("Touch", nullptr, ClassKind::Shared);
    return c;
  }
  // Copies the whole touch, so a script that keeps the object goes on seeing the values of the
  // moment it asked, whatever the input state does afterwards.
  explicit TouchRecord(const Touch& t) : Touch(t) {}
};

}  // namespace

// Registers the types in this order: the touch object, the static class whose GetTouch returns it,
// then the two enums. Names given here as strings are what scripts use, so renaming a C++ function
// leaves scripts working, while changing a string does not.
void ReflectInput() {
  struct Facade {};  // no instances: static members only
  // The fields are inherited from Touch, so a member pointer to one would name Touch as its class;
  // the lambdas take a TouchRecord instead. Each returns the value and no setter is given with it.
  Reflect<TouchRecord>()
      .Prop("fingerId", [](TouchRecord& t) { return t.fingerId; })
      .Prop("position", [](TouchRecord& t) { return t.position; })
      .Prop("deltaPosition", [](TouchRecord& t) { return t.deltaPosition; })
      .Prop("deltaTime", [](TouchRecord& t) { return t.deltaTime; })
      .Prop("tapCount", [](TouchRecord& t) { return t.tapCount; })
      .Prop("phase", [](TouchRecord& t) { return t.phase; });
  // Among these properties only multiTouchEnabled is given a setter. The touches() span is not
  // registered: a script reads touchCount and calls GetTouch for each index.
  Reflect<Facade>(DeclareStaticClass("Input"))
      .StaticProp("touchCount", &Input::touchCount)
      .StaticProp("multiTouchEnabled", &Input::multiTouchEnabled, &Input::set_multiTouchEnabled)
      .StaticProp("mousePosition", &Input::mousePosition)
      .StaticProp("mouseScrollDelta", &Input::mouseScrollDelta)
      .StaticProp("anyKey", &Input::anyKey)
      .StaticProp("anyKeyDown", &Input::anyKeyDown)
      .StaticProp("inputString", &Input::inputString)
      .Static("GetTouch", [](int i) {
        // With two touches, indices 0 and 1 pass, while -1 and 2 throw before the input state is
        // asked. The index is part of the message, so the script's error shows which one was
        // wrong.
        if (i < 0 || i >= Input::touchCount()) throw ReflectError("touch index " + std::to_string(i) + " is out of range");
        // Each call makes a new object: asking twice for index 0 gives two separate copies, not
        // one shared touch.
        return std::make_shared<TouchRecord>(Input::GetTouch(i));
      })
      .Static("GetMouseButton", &Input::GetMouseButton)
      .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .Static("GetAxis", &Input::GetAxis)
      .Static("GetKey", &Input::GetKey)
      .Static("GetKeyDown", &Input::GetKeyDown)
      .Static("GetKeyUp", &Input::GetKeyUp);
  using TP = TouchPhase;
  // The names are paired with the enumerators by hand, so the numeric values may change without
  // touching this list.
  ReflectEnum<TP>("TouchPhase", {{"Began", TP::Began}, {"Moved", TP::Moved}, {"Stationary", TP::Stationary},
                                 {"Ended", TP::Ended}, {"Canceled", TP::Canceled}});
  // The table is written out in full, so a key added to KeyCode has no name here until it gets a
  // row. Each string is spelled like its enumerator, which keeps the digit rows apart: Alpha1 and
  // Keypad1 are different keys. Both the Command and the Apple names are listed for each side, so
  // scripts may use either.
  ReflectEnum<KeyCode>("KeyCode", {
      {"None", KeyCode::None},
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"Clear", KeyCode::Clear},
      {"Return", KeyCode::Return},
      {"Pause", KeyCode::Pause},
      {"Escape", KeyCode::Escape},
      {"Space", KeyCode::Space},
      {"Exclaim", KeyCode::Exclaim},
      {"DoubleQuote", KeyCode::DoubleQuote},
      {"Hash", KeyCode::Hash},
      {"Dollar", KeyCode::Dollar},
      {"Percent", KeyCode::Percent},
      {"Ampersand", KeyCode::Ampersand},
      {"Quote", KeyCode::Quote},
      {"LeftParen", KeyCode::LeftParen},
      {"RightParen", KeyCode::RightParen},
      {"Asterisk", KeyCode::Asterisk},
      {"Plus", KeyCode::Plus},
      {"Comma", KeyCode::Comma},
      {"Minus", KeyCode::Minus},
      {"Period", KeyCode::Period},
      {"Slash", KeyCode::Slash},
      {"Alpha0", KeyCode::Alpha0},
      {"Alpha1", KeyCode::Alpha1},
      {"Alpha2", KeyCode::Alpha2},
      {"Alpha3", KeyCode::Alpha3},
      {"Alpha4", KeyCode::Alpha4},
      {"Alpha5", KeyCode::Alpha5},
      {"Alpha6", KeyCode::Alpha6},
      {"Alpha7", KeyCode::Alpha7},
      {"Alpha8", KeyCode::Alpha8},
      {"Alpha9", KeyCode::Alpha9},
      {"Colon", KeyCode::Colon},
      {"Semicolon", KeyCode::Semicolon},
      {"Less", KeyCode::Less},
      {"Equals", KeyCode::Equals},
      {"Greater", KeyCode::Greater},
      {"Question", KeyCode::Question},
      {"At", KeyCode::At},
      {"LeftBracket", KeyCode::LeftBracket},
      {"Backslash", KeyCode::Backslash},
      {"RightBracket", KeyCode::RightBracket},
      {"Caret", KeyCode::Caret},
      {"Underscore", KeyCode::Underscore},
      {"BackQuote", KeyCode::BackQuote},
      {"A", KeyCode::A},
      {"B", KeyCode::B},
      {"C", KeyCode::C},
      {"D", KeyCode::D},
      {"E", KeyCode::E},
      {"F", KeyCode::F},
      {"G", KeyCode::G},
      {"H", KeyCode::H},
      {"I", KeyCode::I},
      {"J", KeyCode::J},
      {"K", KeyCode::K},
      {"L", KeyCode::L},
      {"M", KeyCode::M},
      {"N", KeyCode::N},
      {"O", KeyCode::O},
      {"P", KeyCode::P},
      {"Q", KeyCode::Q},
      {"R", KeyCode::R},
      {"S", KeyCode::S},
      {"T", KeyCode::T},
      {"U", KeyCode::U},
      {"V", KeyCode::V},
      {"W", KeyCode::W},
      {"X", KeyCode::X},
      {"Y", KeyCode::Y},
      {"Z", KeyCode::Z},
      {"LeftCurlyBracket", KeyCode::LeftCurlyBracket},
      {"Pipe", KeyCode::Pipe},
      {"RightCurlyBracket", KeyCode::RightCurlyBracket},
      {"Tilde", KeyCode::Tilde},
      {"Delete", KeyCode::Delete},
      {"Keypad0", KeyCode::Keypad0},
      {"Keypad1", KeyCode::Keypad1},
      {"Keypad2", KeyCode::Keypad2},
      {"Keypad3", KeyCode::Keypad3},
      {"Keypad4", KeyCode::Keypad4},
      {"Keypad5", KeyCode::Keypad5},
      {"Keypad6", KeyCode::Keypad6},
      {"Keypad7", KeyCode::Keypad7},
      {"Keypad8", KeyCode::Keypad8},
      {"Keypad9", KeyCode::Keypad9},
      {"KeypadPeriod", KeyCode::KeypadPeriod},
      {"KeypadDivide", KeyCode::KeypadDivide},
      {"KeypadMultiply", KeyCode::KeypadMultiply},
      {"KeypadMinus", KeyCode::KeypadMinus},
      {"KeypadPlus", KeyCode::KeypadPlus},
      {"KeypadEnter", KeyCode::KeypadEnter},
      {"KeypadEquals", KeyCode::KeypadEquals},
      {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow},
      {"RightArrow", KeyCode::RightArrow},
      {"LeftArrow", KeyCode::LeftArrow},
      {"Insert", KeyCode::Insert},
      {"Home", KeyCode::Home},
      {"End", KeyCode::End},
      {"PageUp", KeyCode::PageUp},
      {"PageDown", KeyCode::PageDown},
      {"F1", KeyCode::F1},
      {"F2", KeyCode::F2},
      {"F3", KeyCode::F3},
      {"F4", KeyCode::F4},
      {"F5", KeyCode::F5},
      {"F6", KeyCode::F6},
      {"F7", KeyCode::F7},
      {"F8", KeyCode::F8},
      {"F9", KeyCode::F9},
      {"F10", KeyCode::F10},
      {"F11", KeyCode::F11},
      {"F12", KeyCode::F12},
      {"F13", KeyCode::F13},
      {"F14", KeyCode::F14},
      {"F15", KeyCode::F15},
      {"Numlock", KeyCode::Numlock},
      {"CapsLock", KeyCode::CapsLock},
      {"ScrollLock", KeyCode::ScrollLock},
      {"RightShift", KeyCode::RightShift},
      {"LeftShift", KeyCode::LeftShift},
      {"RightControl", KeyCode::RightControl},
      {"LeftControl", KeyCode::LeftControl},
      {"RightAlt", KeyCode::RightAlt},
      {"LeftAlt", KeyCode::LeftAlt},
      {"RightCommand", KeyCode::RightCommand},
      {"RightApple", KeyCode::RightApple},
      {"LeftCommand", KeyCode::LeftCommand},
      {"LeftApple", KeyCode::LeftApple},
      {"LeftWindows", KeyCode::LeftWindows},
      {"RightWindows", KeyCode::RightWindows},
      {"AltGr", KeyCode::AltGr},
      {"Help", KeyCode::Help},
      {"Print", KeyCode::Print},
      {"SysReq", KeyCode::SysReq},
      {"Break", KeyCode::Break},
      {"Menu", KeyCode::Menu},
      {"Mouse0", KeyCode::Mouse0},
      {"Mouse1", KeyCode::Mouse1},
      {"Mouse2", KeyCode::Mouse2},
      {"Mouse3", KeyCode::Mouse3},
      {"Mouse4", KeyCode::Mouse4},
      {"Mouse5", KeyCode::Mouse5},
      {"Mouse6", KeyCode::Mouse6},
  });
}

}  // namespace engine
