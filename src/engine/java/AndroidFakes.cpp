/*
 * Fills a JavaEnvironment with C++ handlers for the Java classes the client calls. The fixed
 * handlers check their arguments, then answer with profile text, with state captured in the
 * lambda, or with a void value. Profile text is looked up when the call comes in, so a later
 * SetAnswer shows in the next call; the total memory default is worked out once, at registration.
 * Profile keys without a fixed handler get a generic one, which is why they are registered last.
 */
#include "engine/java/AndroidFakes.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaEnvironment.h"

namespace engine {

namespace {

using T = JavaType;

std::string Key(const char* cls, const char* member) { return std::string(cls) + "." + member; }

// Call Expect first, since the index is not checked here. A Java null passes Expect as a String
// but holds no std::string, so it reads as empty text; the static gives that case a reference that
// outlives the call.
const std::string& StringArg(const JavaCall& call, std::size_t i) {
  static const std::string kEmpty;
  const auto* s = std::get_if<std::string>(&call.args[i].v);
  return s ? *s : kEmpty;
}

// An answer of the profile, read by the caller as the type it asks for.
JavaHandler AnswerWith(std::string key, std::string fallback, std::initializer_list<JavaType> args) {
  // Copied into a vector because the handler outlives the initializer list, whose array is gone
  // once the registering statement ends.
  std::vector<JavaType> kinds(args);
  return [key = std::move(key), fallback = std::move(fallback), kinds](const JavaCall& call) -> JavaValue {
    call.Expect(kinds);
    return JavaValue(call.env.AnswerOr(key, fallback));
  };
}

JavaHandler Void(std::initializer_list<JavaType> args) {
  std::vector<JavaType> kinds(args);
  return [kinds](const JavaCall& call) -> JavaValue {
    call.Expect(kinds);
    return {};
  };
}

// What the app's class keeps between calls.
struct AppState {
  // Nothing takes a name out again, so a grant holds even if the profile's answer later turns to
  // "false".
  std::set<std::string> granted;
  std::optional<float> brightness;  // set by changeScreenBrightness; else the system's
};

// The profile's answer and the default are both text, so both take the same conversion to float.
float SystemBrightness(const JavaEnvironment& env) {
  return java_detail::AsFloat(JavaValue(env.AnswerOr(Key(android::kAppClass, "getScreenBrightness"), "255")),
                              Key(android::kAppClass, "getScreenBrightness"));
}

void RegisterAppClass(JavaEnvironment& env) {
  using namespace android;
  // Shared by pointer because Dispatch runs a copy of the handler: state held by value would be
  // changed in that copy and lost. The handlers that capture it keep it alive.
  auto state = std::make_shared<AppState>();
  const int memoryMb = Engine::Require().profile.systemMemorySize;
  // Widened to long long before the multiplication so that a large size can't overflow int. 4096
  // MB gives "4194304".
  env.RegisterStatic(kAppClass, "getTotalRAM",
                     AnswerWith(Key(kAppClass, "getTotalRAM"), std::to_string(static_cast<long long>(memoryMb) * 1024), {}));
  env.RegisterStatic(kAppClass, "requestPermission", [state](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object, T::String});
    const std::string key = Key(kAppClass, "requestPermission");
    bool granted = java_detail::AsBool(JavaValue(call.env.AnswerOr(key, "true")), key);
    if (granted) state->granted.insert(StringArg(call, 1));
    return granted;
  });
  env.RegisterStatic(kAppClass, "hasPermission", [state](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object, T::String});
    // An earlier grant wins over the profile's answer, which is read just for names not yet
    // granted.
    if (state->granted.count(StringArg(call, 1))) return true;
    const std::string key = Key(kAppClass, "hasPermission");
    return java_detail::AsBool(JavaValue(call.env.AnswerOr(key, "false")), key);
  });
  env.RegisterStatic(kAppClass, "doImage2Album", [](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object, T::String, T::String});
    std::error_code ec;
    // The error_code overload reports trouble by returning false instead of throwing, so a missing
    // path and a directory both end in the Java exception below.
    if (!std::filesystem::is_regular_file(StringArg(call, 1), ec))
      throw JavaException("java.io.FileNotFoundException: " + StringArg(call, 1));
    return {};
  });
  env.RegisterStatic(kAppClass, "getScreenBrightness", [state](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object});
    return state->brightness ? *state->brightness : SystemBrightness(call.env);
  });
  env.RegisterStatic(kAppClass, "changeScreenBrightness", [state](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object, T::Float});
    float v = std::get<float>(call.args[1].v);
    // -1 has an exact float value, so comparing with == is reliable. Clearing the override makes
    // getScreenBrightness read the profile again.
    if (v == -1) state->brightness.reset();
    else state->brightness = v;
    return {};
  });
  env.RegisterStatic(kAppClass, "InitMurmex", Void({T::Object}));
}

void RegisterNotchAndServices(JavaEnvironment& env) {
  using namespace android;
  env.RegisterStatic(kNotchClass, "isNotchScreen", AnswerWith(Key(kNotchClass, "isNotchScreen"), "false", {T::Object}));
  env.RegisterStatic(kNotchClass, "getStatusBarHeight",
                     AnswerWith(Key(kNotchClass, "getStatusBarHeight"), "0", {T::Object}));

  env.RegisterConstructor(kNotificationServiceClass, Void({}));
  env.RegisterStatic(kNotificationServiceClass, "StartNotificationService", [](const JavaCall& call) -> JavaValue {
    // Both Java overloads share this handler, as the table holds one per name. No arguments pass
    // at once; anything else must be a single int or Expect throws.
    if (!call.Matches({})) call.Expect({T::Int});
    return {};
  });
  env.RegisterStatic(kNotificationServiceClass, "StopNotificationService", Void({}));
  env.RegisterStatic(kNotificationServiceClass, "ClearNotification", Void({}));
  env.RegisterStatic(kNotificationServiceClass, "ShowNotification",
                     Void({T::String, T::String, T::String, T::String, T::Int, T::Int, T::Bool}));

  // Made once, at registration, so getInstance leads to the same object on each call, though
  // through a new reference.
  std::shared_ptr<JavaInstance> manager = env.NewInstance(kChannelSdkManagerClass);
  env.RegisterStatic(kChannelSdkManagerClass, "getInstance", [manager](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return call.env.Wrap(manager);
  });
  env.RegisterMethod(kChannelSdkManagerClass, "onHandlerMessage",
                     AnswerWith(Key(kChannelSdkManagerClass, "onHandlerMessage"), "", {T::String}));
}

// A field that is missing or holds another type reads as 0.
int IntField(const JavaInstance& o, const char* name) {
  auto it = o.fields.find(name);
  const int32_t* v = it == o.fields.end() ? nullptr : std::get_if<int32_t>(&it->second.v);
  return v ? *v : 0;
}

// Links single instances into the chain the client walks: currentActivity, then its player field,
// then getView. getWindow and getDecorView end at the same view object, so both routes reach one
// View.
void RegisterPlayerAndViews(JavaEnvironment& env) {
  using namespace android;
  auto view = env.NewInstance(kViewClass);
  auto window = env.NewInstance(kWindowClass);
  auto player = env.NewInstance(kPlayerClass);
  auto activity = env.NewInstance(kActivityClass);
  activity->fields[kActivityPlayerField] = env.Wrap(player);
  env.RegisterStaticField(kPlayerClass, kCurrentActivityField, env.Wrap(activity));
  env.RegisterMethod(kPlayerClass, "getView", [view](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return call.env.Wrap(view);
  });
  env.RegisterMethod(kActivityClass, "getWindow", [window](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return call.env.Wrap(window);
  });
  env.RegisterMethod(kWindowClass, "getDecorView", [view](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return call.env.Wrap(view);
  });
  env.RegisterMethod(kViewClass, "setSystemUiVisibility", Void({T::Int}));
  env.RegisterMethod(kViewClass, "getWindowVisibleDisplayFrame", [](const JavaCall& call) -> JavaValue {
    call.Expect({T::Object});
    const JavaObject& rect = std::get<JavaObject>(call.args[0].v);
    if (!rect.instance() || rect.className() != kRectClass)
      throw JavaException("java.lang.NullPointerException: the frame must be an " + std::string(kRectClass));
    const std::string key = Key(kViewClass, "getWindowVisibleDisplayFrame");
    // Without an answer the whole height is visible. With a 1080 pixel screen and the answer
    // "600", bottom becomes 600, height() gives 600, and the keyboard covers the other 480.
    int visible = java_detail::AsInt(JavaValue(call.env.AnswerOr(key, std::to_string(Screen::height()))), key);
    // The caller's reference shares this instance, so the caller sees the new fields once the call
    // returns.
    auto& f = rect.instance()->fields;
    f["left"] = 0;
    f["top"] = 0;
    f["right"] = Screen::width();
    f["bottom"] = visible;
    return {};
  });
  env.RegisterConstructor(kRectClass, [](const JavaCall& call) -> JavaValue {
    int32_t l = 0, t = 0, r = 0, b = 0;
    // Rect() leaves the four edges at 0; any other call must pass exactly four ints.
    if (!call.Matches({})) {
      call.Expect({T::Int, T::Int, T::Int, T::Int});
      l = std::get<int32_t>(call.args[0].v);
      t = std::get<int32_t>(call.args[1].v);
      r = std::get<int32_t>(call.args[2].v);
      b = std::get<int32_t>(call.args[3].v);
    }
    auto& f = call.self->fields;
    f["left"] = l;
    f["top"] = t;
    f["right"] = r;
    f["bottom"] = b;
    return {};
  });
  env.RegisterMethod(kRectClass, "height", [](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return IntField(*call.self, "bottom") - IntField(*call.self, "top");
  });
  env.RegisterMethod(kRectClass, "width", [](const JavaCall& call) -> JavaValue {
    call.Expect({});
    return IntField(*call.self, "right") - IntField(*call.self, "left");
  });
}

// Every other answer of the profile makes a method of its own that answers its text.
void RegisterProfileAnswers(JavaEnvironment& env) {
  const auto& answers = Engine::Require().profile.javaAnswers;
  for (const auto& [key, text] : answers) {
    // Package names contain dots, so the last one parts class from method:
    // "android.view.View.getTag" gives "android.view.View" and "getTag". Keys with no dot, or with
    // an empty class or method, are skipped.
    std::size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) continue;
    std::string cls = key.substr(0, dot), method = key.substr(dot + 1);
    // Registering would replace the handler already there, along with its argument checks and
    // state.
    if (env.HasMember(cls, method)) continue;
    JavaHandler answer = [name = key](const JavaCall& call) -> JavaValue {
      return JavaValue(call.env.AnswerOr(name, ""));
    };
    // A key doesn't say whether the method is static, and Dispatch searches a separate table for
    // each kind, so it goes into both.
    env.RegisterStatic(cls, method, answer);
    env.RegisterMethod(cls, method, answer);
  }
}

}  // namespace

void RegisterAndroidFakes(JavaEnvironment& env) {
  RegisterAppClass(env);
  RegisterNotchAndServices(env);
  RegisterPlayerAndViews(env);
  RegisterProfileAnswers(env);
}

}  // namespace engine
