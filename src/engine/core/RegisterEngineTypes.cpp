#include "engine/core/RegisterEngineTypes.h"

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/core/DateTimeType.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// A touch handed to scripts as an object of its own.
struct TouchRecord : Touch {
  static ClassInfo& StaticClass() {
    static ClassInfo& c = Registry::Get().Declare("Touch", nullptr, ClassKind::Shared);
    return c;
  }
  explicit TouchRecord(const Touch& t) : Touch(t) {}
};

struct Facade {};  // the static-only classes have no instances

std::vector<Component*> ComponentsOf(const GameObject& g, const ClassInfo* cls, bool inChildren, bool includeInactive) {
  std::vector<Component*> out;
  if (!cls) return out;
  if (!inChildren) {
    for (Component* c : g.components())
      if (!c->destroyMarked() && c->GetClassInfo().IsA(*cls)) out.push_back(c);
    return out;
  }
  for (Component* c : g.GetComponentsInChildren<Component>(includeInactive))
    if (c->GetClassInfo().IsA(*cls)) out.push_back(c);
  return out;
}

void RegisterObjects() {
  Reflect<Object>()
      .Prop("name", &Object::name, &Object::set_name)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Static("Destroy", [](Ref<Object> obj, float delay) { Object::Destroy(obj.get(), delay); }, {Variant(0.0f)})
      .Static("DestroyImmediate", [](Ref<Object> obj) { Object::DestroyImmediate(obj.get()); })
      .Static("DontDestroyOnLoad", [](Ref<Object> obj) { Object::DontDestroyOnLoad(obj.get()); });

  Reflect<GameObject>()
      .Static("New", [](std::string name) { return GameObject::Create(std::move(name)); }, {Variant("New Game Object")})
      .Static("Find", [](std::string_view path) { return GameObject::Find(path); })
      .Static("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
      .Prop("tag", &GameObject::tag, &GameObject::set_tag)
      .Prop("layer", &GameObject::layer, &GameObject::set_layer)
      .Prop("activeSelf", &GameObject::activeSelf)
      .Prop("activeInHierarchy", &GameObject::activeInHierarchy)
      .Prop("transform", &GameObject::transform)
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method("AddComponent", [](GameObject& g, const ClassInfo* cls) -> Component* {
        if (!cls) throw ReflectError("AddComponent needs a class");
        return g.AddComponent(*cls);
      })
      .Method("GetComponent", [](GameObject& g, const ClassInfo* cls) -> Component* {
        return cls ? g.GetComponent(*cls) : nullptr;
      })
      .Method("GetComponents", [](GameObject& g, const ClassInfo* cls) { return ComponentsOf(g, cls, false, false); })
      .Method("GetComponentInChildren", [](GameObject& g, const ClassInfo* cls, bool includeInactive) -> Component* {
        return cls ? g.GetComponentInChildren(*cls, includeInactive) : nullptr;
      }, {Variant(false)})
      .Method("GetComponentsInChildren", [](GameObject& g, const ClassInfo* cls, bool includeInactive) {
        return ComponentsOf(g, cls, true, includeInactive);
      }, {Variant(false)})
      .Method("SendMessage", [](GameObject& g, std::string_view method, Variant arg, bool requireReceiver) {
        g.SendMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)})
      .Method("BroadcastMessage", [](GameObject& g, std::string_view method, Variant arg, bool requireReceiver) {
        g.BroadcastMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)});

  Reflect<Component>()
      .Prop("gameObject", &Component::gameObject)
      .Prop("transform", &Component::transform)
      .Prop("tag", &Component::tag)
      .Method("CompareTag", &Component::CompareTag)
      .Method("GetComponent", [](Component& c, const ClassInfo* cls) -> Component* {
        return cls && c.gameObject() ? c.gameObject()->GetComponent(*cls) : nullptr;
      })
      .Method("GetComponentInChildren", [](Component& c, const ClassInfo* cls, bool includeInactive) -> Component* {
        return cls && c.gameObject() ? c.gameObject()->GetComponentInChildren(*cls, includeInactive) : nullptr;
      }, {Variant(false)})
      .Method("SendMessage", [](Component& c, std::string_view method, Variant arg, bool requireReceiver) {
        c.SendMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)});

  Reflect<Behaviour>()
      .Prop("enabled", &Behaviour::enabled, &Behaviour::set_enabled)
      .Prop("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
      .Method("Invoke", [](Behaviour& b, std::string_view method, float delay) { b.Invoke(method, delay); })
      .Method("InvokeRepeating", [](Behaviour& b, std::string_view method, float delay, float rate) {
        b.InvokeRepeating(method, delay, rate);
      })
      .Method("CancelInvoke", [](Behaviour& b) { b.CancelInvoke(); })
      .Method("CancelInvoke", [](Behaviour& b, std::string_view method) { b.CancelInvoke(method); })
      .Method("IsInvoking", [](Behaviour& b, std::string_view method) { return b.IsInvoking(method); })
      .Method("StopAllCoroutines", &Behaviour::StopAllCoroutines);
}

void RegisterTransform() {
  using S = Transform::Space;
  Reflect<Transform>()
      .Prop("position", &Transform::position, &Transform::set_position)
      .Prop("localPosition", &Transform::localPosition, &Transform::set_localPosition)
      .Prop("rotation", &Transform::rotation, &Transform::set_rotation)
      .Prop("localRotation", &Transform::localRotation, &Transform::set_localRotation)
      .Prop("eulerAngles", &Transform::eulerAngles, &Transform::set_eulerAngles)
      .Prop("localEulerAngles", &Transform::localEulerAngles, &Transform::set_localEulerAngles)
      .Prop("localScale", &Transform::localScale, &Transform::set_localScale)
      .Prop("lossyScale", &Transform::lossyScale)
      .Prop("forward", &Transform::forward, &Transform::set_forward)
      .Prop("right", &Transform::right, &Transform::set_right)
      .Prop("up", &Transform::up, &Transform::set_up)
      .Prop("parent", &Transform::parent, &Transform::set_parent)
      .Prop("root", &Transform::root)
      .Prop("childCount", &Transform::childCount)
      .Method("SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); }, {Variant(true)})
      .Method("GetChild", [](Transform& t, int i) -> Transform* {
        if (i < 0 || i >= t.childCount()) throw ReflectError("child index " + std::to_string(i) + " is out of range");
        return t.GetChild(i);
      })
      .Method("Find", [](Transform& t, std::string_view path) { return t.Find(path); })
      .Method("IsChildOf", [](Transform& t, Transform* other) { return t.IsChildOf(other); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("InverseTransformVector", &Transform::InverseTransformVector)
      .Method("LookAt", [](Transform& t, Vector3 target, Vector3 up) { t.LookAt(target, up); }, {Variant(Vector3(0, 1, 0))})
      .Method("LookAt", [](Transform& t, Transform* target, Vector3 up) {
        if (target) t.LookAt(*target, up);
      }, {Variant(Vector3(0, 1, 0))})
      // (axis, angle) first: with two arguments a number is an angle more often than a space.
      .Method("Rotate", [](Transform& t, Vector3 axis, float angle, S space) { t.Rotate(axis, angle, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("Rotate", [](Transform& t, Vector3 eulers, S space) { t.Rotate(eulers, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("Translate", [](Transform& t, Vector3 v, S space) { t.Translate(v, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("RotateAround", &Transform::RotateAround);
  ReflectEnum<S>("Space", {{"World", S::World}, {"Self", S::Self}});
}

void RegisterFacades() {
  Reflect<Facade>(DeclareStaticClass("Time"))
      .StaticProp("time", &Time::time)
      .StaticProp("deltaTime", &Time::deltaTime)
      .StaticProp("unscaledTime", &Time::unscaledTime)
      .StaticProp("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProp("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProp("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
      .StaticProp("frameCount", &Time::frameCount)
      .StaticProp("timeScale", &Time::timeScale, &Time::set_timeScale)
      .StaticProp("fixedDeltaTime", &Time::fixedDeltaTime, &Time::set_fixedDeltaTime)
      .StaticProp("fixedTime", &Time::fixedTime)
      .StaticProp("maximumDeltaTime", &Time::maximumDeltaTime, &Time::set_maximumDeltaTime)
      .StaticProp("smoothDeltaTime", &Time::smoothDeltaTime);

  Reflect<Facade>(DeclareStaticClass("Screen"))
      .StaticProp("width", &Screen::width)
      .StaticProp("height", &Screen::height)
      .StaticProp("dpi", &Screen::dpi)
      .StaticProp("orientation", &Screen::orientation, &Screen::set_orientation)
      .StaticProp("autorotateToPortrait", &Screen::autorotateToPortrait, &Screen::set_autorotateToPortrait)
      .StaticProp("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown,
                  &Screen::set_autorotateToPortraitUpsideDown)
      .StaticProp("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft, &Screen::set_autorotateToLandscapeLeft)
      .StaticProp("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight,
                  &Screen::set_autorotateToLandscapeRight)
      .StaticProp("sleepTimeout", &Screen::sleepTimeout, &Screen::set_sleepTimeout)
      .StaticProp("safeArea", &Screen::safeArea)
      .StaticProp("NeverSleep", [] { return Screen::NeverSleep; })
      .StaticProp("SystemSetting", [] { return Screen::SystemSetting; })
      .Static("SetResolution", &Screen::SetResolution);

  Reflect<Facade>(DeclareStaticClass("Application"))
      .StaticProp("platform", &Application::platform)
      .StaticProp("isEditor", &Application::isEditor)
      .StaticProp("isMobilePlatform", &Application::isMobilePlatform)
      .StaticProp("isPlaying", &Application::isPlaying)
      .StaticProp("version", &Application::version)
      .StaticProp("persistentDataPath", &Application::persistentDataPath)
      .StaticProp("streamingAssetsPath", &Application::streamingAssetsPath)
      .StaticProp("temporaryCachePath", &Application::temporaryCachePath)
      .StaticProp("dataPath", &Application::dataPath)
      .StaticProp("internetReachability", &Application::internetReachability)
      .StaticProp("systemLanguage", &Application::systemLanguage)
      .StaticProp("targetFrameRate", &Application::targetFrameRate, &Application::set_targetFrameRate)
      .StaticProp("runInBackground", &Application::runInBackground, &Application::set_runInBackground)
      .Static("Quit", &Application::Quit)
      .Static("OpenURL", [](std::string url) { Application::OpenURL(url); });

  Reflect<Facade>(DeclareStaticClass("Prefs"))
      .Static("GetString", &Prefs::GetString, {Variant("")})
      .Static("SetString", &Prefs::SetString)
      .Static("GetInt", &Prefs::GetInt, {Variant(0)})
      .Static("SetInt", &Prefs::SetInt)
      .Static("GetFloat", &Prefs::GetFloat, {Variant(0.0f)})
      .Static("SetFloat", &Prefs::SetFloat)
      .Static("HasKey", &Prefs::HasKey)
      .Static("DeleteKey", &Prefs::DeleteKey)
      .Static("DeleteAll", &Prefs::DeleteAll)
      .Static("Save", &Prefs::Save);

  Reflect<TouchRecord>()
      .Prop("fingerId", [](TouchRecord& t) { return t.fingerId; })
      .Prop("position", [](TouchRecord& t) { return t.position; })
      .Prop("deltaPosition", [](TouchRecord& t) { return t.deltaPosition; })
      .Prop("deltaTime", [](TouchRecord& t) { return t.deltaTime; })
      .Prop("tapCount", [](TouchRecord& t) { return t.tapCount; })
      .Prop("phase", [](TouchRecord& t) { return t.phase; });

  Reflect<Facade>(DeclareStaticClass("Input"))
      .StaticProp("touchCount", &Input::touchCount)
      .StaticProp("multiTouchEnabled", &Input::multiTouchEnabled, &Input::set_multiTouchEnabled)
      .StaticProp("mousePosition", &Input::mousePosition)
      .StaticProp("mouseScrollDelta", &Input::mouseScrollDelta)
      .StaticProp("anyKey", &Input::anyKey)
      .StaticProp("anyKeyDown", &Input::anyKeyDown)
      .StaticProp("inputString", &Input::inputString)
      .Static("GetTouch", [](int i) {
        if (i < 0 || i >= Input::touchCount()) throw ReflectError("touch index " + std::to_string(i) + " is out of range");
        return std::make_shared<TouchRecord>(Input::GetTouch(i));
      })
      .Static("GetMouseButton", &Input::GetMouseButton)
      .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .Static("GetAxis", &Input::GetAxis)
      .Static("GetKey", &Input::GetKey)
      .Static("GetKeyDown", &Input::GetKeyDown)
      .Static("GetKeyUp", &Input::GetKeyUp);

  Reflect<Facade>(DeclareStaticClass("Debug"))
      .Static("Log", [](Variant message) { Debug::Log(message.ToString()); })
      .Static("LogWarning", [](Variant message) { Debug::LogWarning(message.ToString()); })
      .Static("LogError", [](Variant message) { Debug::LogError(message.ToString()); });
}

void RegisterEnums() {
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
  using TP = TouchPhase;
  ReflectEnum<TP>("TouchPhase", {{"Began", TP::Began}, {"Moved", TP::Moved}, {"Stationary", TP::Stationary},
                                 {"Ended", TP::Ended}, {"Canceled", TP::Canceled}});
  using RP = RuntimePlatform;
  ReflectEnum<RP>("RuntimePlatform", {{"OSXEditor", RP::OSXEditor}, {"WindowsPlayer", RP::WindowsPlayer},
                                      {"WindowsEditor", RP::WindowsEditor}, {"IPhonePlayer", RP::IPhonePlayer},
                                      {"Android", RP::Android}, {"LinuxPlayer", RP::LinuxPlayer}});
  using SO = ScreenOrientation;
  ReflectEnum<SO>("ScreenOrientation", {{"Portrait", SO::Portrait}, {"PortraitUpsideDown", SO::PortraitUpsideDown},
                                        {"LandscapeLeft", SO::LandscapeLeft}, {"LandscapeRight", SO::LandscapeRight},
                                        {"AutoRotation", SO::AutoRotation}});
  using NR = NetworkReachability;
  ReflectEnum<NR>("NetworkReachability", {{"NotReachable", NR::NotReachable},
                                          {"ReachableViaCarrierDataNetwork", NR::ReachableViaCarrierDataNetwork},
                                          {"ReachableViaLocalAreaNetwork", NR::ReachableViaLocalAreaNetwork}});
  ReflectEnum<LogType>("LogType", {{"Error", LogType::Error}, {"Assert", LogType::Assert}, {"Warning", LogType::Warning},
                                   {"Log", LogType::Log}, {"Exception", LogType::Exception}});
}

}  // namespace

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjects();
  RegisterTransform();
  RegisterFacades();
  RegisterEnums();
  RegisterDateTimeType();
}

const Module& EngineCoreModule() {
  static const Module m{"engine.core", {}, &RegisterEngineTypes};
  return m;
}

}  // namespace engine
