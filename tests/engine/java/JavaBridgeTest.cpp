/*
 * Calls Java classes through JavaClass and JavaObject against fakes that answer in place of a
 * device, and checks the answers, the call log and the errors. An Engine built from a profile
 * comes first in every test, since its platform and its prepared answers decide what
 * JavaEnvironment::Get() offers. In the other direction, messages queued in that environment reach
 * scene objects when Player::Step runs a frame. The exact call counts rely on a log that holds
 * nothing from an earlier test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/java/AndroidFakes.h"
#include "engine/java/JavaEnvironment.h"

using namespace engine;

namespace {

// Starts from the phone profile and swaps only the platform, so even the Windows case keeps the
// phone's other values. An answer is keyed by class name, a dot and the member, and replaces one
// the profile already has under that key.
EngineConfig Profile(RuntimePlatform platform, std::map<std::string, std::string> answers = {}) {
  EngineConfig cfg;
  cfg.profile = DeviceProfile::Phone();
  cfg.profile.platform = platform;
  for (auto& [k, v] : answers) cfg.profile.javaAnswers[k] = v;
  return cfg;
}

// Gives the recorded calls as readable text in call order, so a whole sequence can be compared at
// once.
std::vector<std::string> CallTexts() {
  std::vector<std::string> out;
  for (const JavaCallRecord& r : JavaEnvironment::Get().calls()) out.push_back(r.ToText());
  return out;
}

TEST(JavaBridgeTest, AndroidProfileAnswersTheAppAndNotchClassesAndLogsEveryCall) {
  Engine engine(Profile(RuntimePlatform::Android, {{"com.jx9.notch.NotchScreenUtil.isNotchScreen", "true"},
                                                    {"com.jx9.notch.NotchScreenUtil.getStatusBarHeight", "96"}}));
  // The RAM answer below follows from this value: 4096 * 1024 = 4194304. A changed phone profile
  // thus fails here first, with a clear cause.
  ASSERT_EQ(engine.profile.systemMemorySize, 4096);
  JavaObject activity = JavaClass(android::kPlayerClass).GetStatic<JavaObject>(android::kCurrentActivityField);
  ASSERT_FALSE(activity.isNull());
  JavaClass app(android::kAppClass);
  // The same answer is read here as text and on the next line as a number; the template argument
  // picks the conversion.
  EXPECT_EQ(app.CallStatic<std::string>("getTotalRAM"), "4194304");
  EXPECT_EQ(app.CallStatic<int>("getTotalRAM"), 4194304) << "answers read as the type asked for";
  JavaClass notch(android::kNotchClass);
  EXPECT_TRUE(notch.CallStatic<bool>("isNotchScreen", activity));
  EXPECT_EQ(notch.CallStatic<int>("getStatusBarHeight", activity), 96);

  // An object argument is logged as its class, a hash sign and the id of the instance. The id is
  // taken from the live object, so the test does not depend on how ids are given out.
  const std::string act = "com.mmoclient.engine.GamePlayerActivity#" + std::to_string(activity.instance()->id);
  // Reading a static field is logged like a call with empty brackets, while naming a class with
  // JavaClass adds no entry.
  EXPECT_EQ(CallTexts(), (std::vector<std::string>{
                             "com.mmoclient.engine.GamePlayer.currentActivity()",
                             "com.jx9.SDK.getTotalRAM()",
                             "com.jx9.SDK.getTotalRAM()",
                             "com.jx9.notch.NotchScreenUtil.isNotchScreen(" + act + ")",
                             "com.jx9.notch.NotchScreenUtil.getStatusBarHeight(" + act + ")",
                         }));
  const JavaCallRecord& last = JavaEnvironment::Get().calls().back();
  EXPECT_EQ(last.className, android::kNotchClass);
  EXPECT_EQ(last.member, "getStatusBarHeight");
  EXPECT_EQ(last.args, std::vector<std::string>{act});
  // One field read and four calls, with the two RAM queries counted apart.
  EXPECT_EQ(JavaEnvironment::Get().callCount(), 5u);
  // The log is grouped by class and member without the arguments, so the two RAM queries share one
  // entry.
  EXPECT_EQ(JavaEnvironment::Get().callsByMember(),
            (std::map<std::string, std::size_t, std::less<>>{{"com.jx9.SDK.getTotalRAM", 2},
                                                             {"com.jx9.notch.NotchScreenUtil.getStatusBarHeight", 1},
                                                             {"com.jx9.notch.NotchScreenUtil.isNotchScreen", 1},
                                                             {"com.mmoclient.engine.GamePlayer.currentActivity", 1}}));
}

TEST(JavaBridgeTest, TheAppClassKeepsPermissionGrantsAndTheBrightness) {
  Engine engine(Profile(RuntimePlatform::Android));
  JavaObject activity = JavaClass(android::kPlayerClass).GetStatic<JavaObject>(android::kCurrentActivityField);
  JavaClass app(android::kAppClass);
  const std::string mic = "android.permission.RECORD_AUDIO";
  // The order matters: asking first shows that nothing is granted at the start, and the request
  // below is what changes the answer.
  EXPECT_FALSE(app.CallStatic<bool>("hasPermission", activity, mic));
  EXPECT_TRUE(app.CallStatic<bool>("requestPermission", activity, mic));
  EXPECT_TRUE(app.CallStatic<bool>("hasPermission", activity, mic));
  // Granting one permission leaves the others as they were.
  EXPECT_FALSE(app.CallStatic<bool>("hasPermission", activity, std::string("android.permission.CAMERA")));

  EXPECT_EQ(app.CallStatic<float>("getScreenBrightness", activity), 204.f);  // the demo phone
  app.CallStatic("changeScreenBrightness", activity, 48.f);
  EXPECT_EQ(app.CallStatic<float>("getScreenBrightness", activity), 48.f);
  app.CallStatic("changeScreenBrightness", activity, -1.f);
  EXPECT_EQ(app.CallStatic<float>("getScreenBrightness", activity), 204.f) << "-1 gives it back to the system";
  // The argument types are part of the lookup, as with a Java signature: -1.f is accepted above,
  // but the int -1 finds no match and is not converted.
  EXPECT_THROW(app.CallStatic("changeScreenBrightness", activity, -1), JavaException) << "an int is another signature";

  // The source file does not exist, and that failure must reach the caller as an exception.
  EXPECT_THROW(app.CallStatic("doImage2Album", activity, std::string("/nowhere/x.png"), std::string("x.png")),
               JavaException);
  auto png = std::filesystem::temp_directory_path() / ("mm_java_album_" + std::to_string(::getpid()) + ".png");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // call. Its content is no real picture; the call is expected to succeed with any existing file.
  std::ofstream(png) << "png";
  EXPECT_NO_THROW(app.CallStatic("doImage2Album", activity, png.string(), std::string("x.png")));
  std::filesystem::remove(png);
  EXPECT_NO_THROW(app.CallStatic("InitMurmex", activity));
}

TEST(JavaBridgeTest, KeyboardHeightChainMeasuresTheVisibleFrame) {
  Engine engine(Profile(RuntimePlatform::Android));
  // The visible frame is derived from the engine's screen size, so this has to be set before the
  // view is measured.
  engine.app.screenHeight = 1080;
  engine.app.screenWidth = 1920;
  // Walks from the activity to its player, the view and a rectangle that Java fills in, then takes
  // the visible height from the screen height. What is missing at the bottom is the keyboard. The
  // references are disposed at the end, so the chain can be run again from scratch.
  auto keyboard = [] {
    JavaClass playerClass(android::kPlayerClass);
    JavaObject activity = playerClass.GetStatic<JavaObject>(android::kCurrentActivityField);
    JavaObject view = activity.Get<JavaObject>(android::kActivityPlayerField).Call<JavaObject>("getView");
    JavaObject rect(android::kRectClass);
    // The method returns nothing; it writes its result into the rectangle passed in, so the height
    // can be read only afterwards.
    view.Call("getWindowVisibleDisplayFrame", rect);
    int height = rect.Call<int>("height");
    rect.Dispose();
    view.Dispose();
    activity.Dispose();
    return 1080 - height;
  };
  EXPECT_EQ(keyboard(), 0) << "no keyboard: the whole screen is visible";
  // For this method the prepared answer is the visible height: 1080 - 700 = 380 pixels of
  // keyboard.
  JavaEnvironment::Get().SetAnswer("android.view.View.getWindowVisibleDisplayFrame", "700");
  EXPECT_EQ(keyboard(), 380);

  // The same view through the activity's window.
  JavaObject activity = JavaClass(android::kPlayerClass).GetStatic<JavaObject>(android::kCurrentActivityField);
  JavaObject view = activity.Call<JavaObject>("getWindow").Call<JavaObject>("getDecorView");
  JavaObject rect(android::kRectClass, 1, 2, 3, 4);
  // The four arguments are left, top, right and bottom, so the width is 3 - 1 = 2.
  EXPECT_EQ(rect.Call<int>("width"), 2);
  view.Call("getWindowVisibleDisplayFrame", rect);
  // The call overwrote the numbers given at construction: the height is the prepared 700 and the
  // right edge is the screen width.
  EXPECT_EQ(rect.Call<int>("height"), 700);
  EXPECT_EQ(rect.Get<int>("right"), 1920);

  // Static fields can be replaced; each reference handed out is a reference of its own.
  JavaClass playerClass(android::kPlayerClass);
  // A null object is a valid value for an object field and reads back as null.
  playerClass.SetStatic(android::kCurrentActivityField, JavaObject());
  EXPECT_TRUE(playerClass.GetStatic<JavaObject>(android::kCurrentActivityField).isNull());
  playerClass.SetStatic(android::kCurrentActivityField, activity);
  // Disposing the local reference must not take the object away from the static field, which holds
  // a reference of its own. If the two were shared, the getWindow call below would throw as
  // disposed.
  activity.Dispose();
  JavaObject again = playerClass.GetStatic<JavaObject>(android::kCurrentActivityField);
  EXPECT_FALSE(again.isNull());
  EXPECT_NO_THROW(again.Call<JavaObject>("getWindow"));
  // Setting a field does not create it: an unknown name throws.
  EXPECT_THROW(playerClass.SetStatic("noSuchField", 1), JavaException);
}

TEST(JavaBridgeTest, NotificationServiceAndChannelManager) {
  Engine engine(Profile(RuntimePlatform::Android));
  JavaObject service(android::kNotificationServiceClass);
  // The method exists with an int and without arguments, and both forms are found. The string
  // further down matches neither and throws.
  service.CallStatic("StartNotificationService", 1);
  service.CallStatic("StartNotificationService");
  service.CallStatic("ShowNotification", std::string("app"), std::string("a"), std::string("b"), std::string("c"),
                     336005, 1800, false);
  service.CallStatic("ClearNotification");
  service.CallStatic("StopNotificationService");
  EXPECT_THROW(service.CallStatic("StartNotificationService", std::string("1")), JavaException);

  JavaClass managerClass(android::kChannelSdkManagerClass);
  JavaObject manager = managerClass.CallStatic<JavaObject>("getInstance");
  // Equality compares the Java object behind the references, so two separate references to the one
  // manager are equal.
  EXPECT_TRUE(manager == managerClass.CallStatic<JavaObject>("getInstance")) << "one manager";
  EXPECT_EQ(manager.Call<std::string>("onHandlerMessage", std::string("")), "");
  EXPECT_EQ(manager.Call<std::string>("onHandlerMessage", std::string("{\"cmd\":1}")), "");
  // Creating an object is logged as a call to <init>, and here it comes before the calls made on
  // it.
  EXPECT_EQ(JavaEnvironment::Get().calls().front().ToText(), "com.vendrake.jx9.NotificationService.<init>()");
}

TEST(JavaBridgeTest, OtherProfileAnswersBecomeMethodsOfTheirOwn) {
  Engine engine(Profile(RuntimePlatform::Android, {{"com.example.Tool.version", "7"}, {"com.example.Tool.name", "x"}}));
  JavaClass tool("com.example.Tool");
  // One prepared text serves several types: "7" converts to int, int64_t and float. The text "x"
  // is no bool, so that conversion throws rather than giving false.
  EXPECT_EQ(tool.CallStatic<int>("version"), 7);
  EXPECT_EQ(tool.CallStatic<int64_t>("version"), 7);
  EXPECT_EQ(tool.CallStatic<float>("version"), 7.f);
  EXPECT_EQ(tool.CallStatic<std::string>("name"), "x");
  EXPECT_THROW(tool.CallStatic<bool>("name"), JavaException);
}

TEST(JavaBridgeTest, EveryCallOnAWindowsProfileThrowsWithAText) {
  Engine engine(Profile(RuntimePlatform::WindowsPlayer));
  // Each entry creates its proxy inside the lambda, because the constructors are what must throw
  // here. Two of them name classes and two create objects; only the object creations are counted
  // in the log below.
  const std::vector<std::function<void()>> uses = {
      [] { JavaClass c(android::kAppClass); },
      [] { JavaClass c(android::kPlayerClass); },
      [] { JavaObject o(android::kNotificationServiceClass); },
      [] { JavaObject o(android::kRectClass, 0, 0, 1, 1); },
  };
  for (const auto& use : uses) {
    try {
      use();
      // Reached only if the use came back without throwing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const JavaException& e) {
      EXPECT_NE(std::string(e.what()).find("no Java side on this platform (WindowsPlayer)"), std::string::npos)
          << e.what();
    }
  }
  // Constructions were attempted, and the log says so.
  ASSERT_EQ(JavaEnvironment::Get().callCount(), 2u);
  EXPECT_NE(JavaEnvironment::Get().calls()[0].error.find("no Java side"), std::string::npos);
}

TEST(JavaBridgeTest, FailuresThrowJavaExceptionNeverUndefinedBehaviour) {
  Engine engine(Profile(RuntimePlatform::Android, {{"com.example.Tool.word", "twelve"}}));
  JavaEnvironment& env = JavaEnvironment::Get();
  // The fake throws an ordinary C++ exception. The bridge has to turn it into a JavaException that
  // names the member and keeps the text, as the "fake that throws" case expects.
  env.RegisterStatic("com.example.Broken", "explode",
                     [](const JavaCall&) -> JavaValue { throw std::runtime_error("boom"); });
  struct Case {
    const char* name;
    std::function<void()> use;
    const char* text;
  };
  // Each text is a fragment searched for in the message, so wording around it may change, but the
  // part that tells one failure from another may not.
  const Case cases[] = {
      {"missing class", [] { JavaClass c("com.example.Missing"); }, "ClassNotFoundException: com.example.Missing"},
      {"missing object class", [] { JavaObject o("com.example.Missing"); }, "ClassNotFoundException"},
      {"missing member", [] { JavaClass(android::kAppClass).CallStatic<int>("nothingHere"); },
       "com.jx9.SDK.nothingHere: no static method"},
      {"missing static field", [] { JavaClass(android::kAppClass).GetStatic<int>("nothingHere"); }, "no static field"},
      {"fake that throws", [] { JavaClass("com.example.Broken").CallStatic("explode"); }, "explode: java.lang.RuntimeException: boom"},
      {"int from a word", [] { JavaClass("com.example.Tool").CallStatic<int>("word"); },
       "com.example.Tool.word: the answer \"twelve\" is not an int"},
      {"wrong arguments", [] { JavaClass(android::kNotchClass).CallStatic<bool>("isNotchScreen"); }, "it takes (Object)"},
      {"call after Dispose",
       [] {
         JavaClass app(android::kAppClass);
         // Copies share one reference, so disposing one disposes the other: the call through the
         // copy must throw although only app was disposed.
         JavaClass copy = app;
         app.Dispose();
         copy.CallStatic<std::string>("getTotalRAM");
       },
       "disposed"},
      {"object after Dispose",
       [] {
         JavaObject rect(android::kRectClass);
         rect.Dispose();
         // Disposing twice is allowed; the exception has to come from the call after it.
         rect.Dispose();
         rect.Call<int>("height");
       },
       "disposed"},
      {"null object", [] { JavaObject().Call<int>("height"); }, "null Java object"},
      {"instance call on a class", [] { JavaClass(android::kRectClass).Call<int>("height"); }, "is a class reference"},
      {"object asked as int",
       [] { JavaClass(android::kPlayerClass).GetStatic<int>(android::kCurrentActivityField); }, "is not an int"},
  };
  for (const Case& c : cases) {
    try {
      c.use();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const JavaException& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // The calls that reached the Java side are logged with their failure.
  bool logged = false;
  // A missing method and a missing field above use the same member name, so the error text is
  // needed to pick out the field read.
  for (const JavaCallRecord& r : env.calls()) logged |= r.member == "nothingHere" && r.error.find("no static field") != std::string::npos;
  EXPECT_TRUE(logged);
}

// A scene object receiving Java messages.
class JavaReceiver : public Behaviour {
  MM_OBJECT(JavaReceiver, Behaviour)
 public:
  // Found by its registered name, not called directly; the text of the message is its only
  // argument.
  void OnJava(std::string text) { trace->push_back("msg " + text); }
  // Sends at most one message: the flag is cleared in the same frame, so the next update does not
  // send again.
  void Update() override {
    trace->push_back("update");
    if (sendFromUpdate) JavaEnvironment::Get().SendObjectMessage("Receiver", "OnJava", "from update");
    sendFromUpdate = false;
  }
  void LateUpdate() override { trace->push_back("late"); }
  // Borrowed from the fixture and must be set before the first frame, since each callback writes
  // through it unchecked.
  std::vector<std::string>* trace = nullptr;
  bool sendFromUpdate = false;
};

class JavaBridgeTestMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Messages name their method by text, so it has to be registered before one can be delivered.
    Reflect<JavaReceiver>().Method("OnJava", &JavaReceiver::OnJava);
    receiver = GameObject::Create("Receiver")->AddComponent<JavaReceiver>();
    receiver->trace = &trace;
  }
  // Declared ahead of the player, which keeps using it: members are built in this order and
  // destroyed in reverse, so the engine is there for the player's whole life.
  Engine engine{Profile(RuntimePlatform::Android)};
  Player player{engine};
  JavaReceiver* receiver = nullptr;
  std::vector<std::string> trace;
};

TEST_F(JavaBridgeTestMessage, MessagesFromAWorkerArriveInStepFiveOfTheNextFrameInOrder) {
  JavaEnvironment& env = JavaEnvironment::Get();
  // A first frame runs and its trace is thrown away, so the comparison below covers exactly one
  // frame.
  player.Step(0.02);
  trace.clear();
  std::thread worker([&env] {
    env.SendObjectMessage("Receiver", "OnJava", "a");
    env.SendObjectMessage("Nowhere", "OnJava", "lost");
    env.SendObjectMessage("Receiver", "NoSuchMethod", "ignored");
    env.SendObjectMessage("Receiver", "OnJava", "b");
  });
  // Joining before the step makes the test repeatable: all four messages are queued when the frame
  // starts.
  worker.join();
  // The count may already hold errors from elsewhere, so only the difference over this frame is
  // checked.
  int errorsBefore = GetLogCounts().errors;
  player.Step(0.02);
  // The messages arrive after Update and before LateUpdate, in the order they were sent, and the
  // two that find no target leave no gap.
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "msg a", "msg b", "late"}));
  EXPECT_EQ(GetLogCounts().errors, errorsBefore) << "no receiver is required and a missing object is silent";

  // Sent during a frame: delivered in the next one, not in the same frame's step 5.
  trace.clear();
  // Update runs before step five of its own frame, so a queue read only at delivery would hand the
  // message over at once. The expected trace shows a whole frame in between.
  receiver->sendFromUpdate = true;
  player.Step(0.02);
  player.Step(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "late", "update", "msg from update", "late"}));
}

TEST_F(JavaBridgeTestMessage, AScheduledMessageArrivesInItsFramesStepFiveAndOnlyFoundObjectsCount) {
  JavaEnvironment& env = JavaEnvironment::Get();
  // Scheduled in the wrong order on purpose: the frame number decides, not the order of the calls.
  env.ScheduleObjectMessage(3, "Receiver", "OnJava", "third");
  env.ScheduleObjectMessage(3, "Nowhere", "OnJava", "lost");
  env.ScheduleObjectMessage(2, "Receiver", "OnJava", "second");
  std::vector<std::pair<int, std::string>> seen;
  for (int i = 0; i < 4; ++i) {
    // Clearing for each frame ties every message seen to the frame count at that moment.
    trace.clear();
    player.Step(0.02);
    for (const std::string& t : trace)
      if (t.rfind("msg ", 0) == 0) seen.emplace_back(Time::frameCount(), t);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{2, "msg second"}, {3, "msg third"}}));
  EXPECT_EQ(env.deliveredMessages(), 2u) << "the message to a missing object is not delivered";

  // A frame already past sends at the next one.
  env.ScheduleObjectMessage(1, "Receiver", "OnJava", "late");
  trace.clear();
  player.Step(0.02);
  // Frame 1 is long over after four steps, so the message comes with the very next frame instead
  // of being lost.
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "msg late", "late"}));
  EXPECT_EQ(env.deliveredMessages(), 3u);
}

TEST_F(JavaBridgeTestMessage, AChattySenderIsCappedAndTheDropLogged) {
  JavaEnvironment& env = JavaEnvironment::Get();
  std::vector<std::string> warnings;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Warning) warnings.push_back(m);
  };
  // Five more than the queue takes. Nothing is stepped in between, so all of them compete for the
  // same room.
  for (int i = 0; i < 1005; ++i) env.SendObjectMessage("Receiver", "OnJava", std::to_string(i));
  EXPECT_EQ(env.pendingMessages(), JavaEnvironment::kMaxPendingMessages);
  trace.clear();
  player.Step(0.02);
  // The thousand kept messages plus one update and one late entry.
  EXPECT_EQ(trace.size(), 1000u + 2u);
  EXPECT_EQ(trace[1], "msg 0");
  // The earliest messages are kept and the surplus is refused: entry 0 is the update, so message n
  // sits at n + 1 and 999 is the last one in.
  EXPECT_EQ(trace[1000], "msg 999");
  // One warning covers the whole drop, so a chatty sender does not flood the log as well.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("5 dropped"), std::string::npos) << warnings[0];
  EXPECT_EQ(env.pendingMessages(), 0u);
}

}  // namespace
