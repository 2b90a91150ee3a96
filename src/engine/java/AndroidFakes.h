#pragma once

namespace engine {

class JavaEnvironment;

// The Java classes of the phone that the client calls, as the Android fakes name them. Answers
// come from the profile's `javaAnswers` under "<class>.<method>"; where a key is missing the
// fake gives the neutral answer noted here.
namespace android {

// The app's own class, all static:
//   getTotalRAM() -> String: total memory in KB as decimal text (default: the profile's
//     systemMemorySize x 1024);
//   requestPermission(activity, String name) -> boolean: whether the user grants it (default
//     "true"); a grant makes hasPermission true for that name;
//   hasPermission(activity, String name) -> boolean (default "false", or granted);
//   doImage2Album(activity, String path, String name): fails when the file does not exist;
//   getScreenBrightness(activity) -> float 0..255 (default "255");
//   changeScreenBrightness(activity, float): -1 gives the brightness back to the system;
//   InitMurmex(activity): the voice SDK's Java start-up.
inline constexpr const char* kAppClass = "com.jx9.SDK";
// The notch-screen helper, static: isNotchScreen(activity) -> boolean (default "false"),
// getStatusBarHeight(activity) -> int pixels (default "0").
inline constexpr const char* kNotchClass = "com.jx9.notch.NotchScreenUtil";
// The notification service: made with no arguments; its methods are static and void:
// StartNotificationService() and (int), StopNotificationService(), ClearNotification(),
// ShowNotification(String, String, String, String, int, int, boolean).
inline constexpr const char* kNotificationServiceClass = "com.vendrake.jx9.NotificationService";
// The channel SDK manager: static getInstance() -> the manager (always the same object);
// its onHandlerMessage(String) -> String (default "").
inline constexpr const char* kChannelSdkManagerClass = "com.vendrakeqo.sdk.SDKManager";
// The engine's player class: static field "currentActivity"; its objects have getView().
inline constexpr const char* kPlayerClass = "com.mmoclient.engine.GamePlayer";
inline constexpr const char* kCurrentActivityField = "currentActivity";
// The activity: field "mGamePlayer" (the player object), getWindow().
inline constexpr const char* kActivityClass = "com.mmoclient.engine.GamePlayerActivity";
inline constexpr const char* kActivityPlayerField = "mGamePlayer";
// Window: getDecorView(). View: setSystemUiVisibility(int flags) (the system-bar flags);
// getWindowVisibleDisplayFrame(Rect) fills the rectangle with the
// part of the screen the soft keyboard leaves visible: (0, 0, screen width, h) where h is the
// answer "android.view.View.getWindowVisibleDisplayFrame" (default: the screen height, no
// keyboard). Rect: constructors () and (int, int, int, int), fields left, top, right, bottom,
// width(), height().
inline constexpr const char* kWindowClass = "android.view.Window";
inline constexpr const char* kViewClass = "android.view.View";
inline constexpr const char* kRectClass = "android.graphics.Rect";

}  // namespace android

// Registers the classes above, and for every other `javaAnswers` key "<class>.<method>" a
// method (static and instance) answering its text.
void RegisterAndroidFakes(JavaEnvironment& env);

}  // namespace engine
