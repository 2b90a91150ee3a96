/*
 * Starts and stops the Java notification service and offers test buttons for it. The engine's
 * pause callbacks and the button clicks end in methods of one shape: log a line, have Service()
 * supply the shared Java object, make one static call, and turn a Java exception into a console
 * line. Nothing is thrown on to the engine by a failing call, and no result is returned to the
 * caller. The Java object is made on first need and then reused by all of them.
 */
#include "platform/Notification.h"

#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/java/AndroidFakes.h"
#include "engine/log/Log.h"
#include "platform/PlatformModule.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILabel.h"

namespace {

constexpr int32_t kKeepTime = 1800;
// The app's product name, as the notification shows it.
constexpr const char* kAppName = "mmoclient";

// The developer lines go to the engine's console log only, never to the error reports.
void Console(const std::string& line) { engine::Log(line); }

}  // namespace

// Joins the digits as text instead of adding numbers, and the seconds are not padded: Monday
// 00:00:05 gives "1" + "5" = 15. The largest result, Saturday 23:59:59, is 686399, well within
// int32_t.
int32_t Notification::NotifyTime(const engine::DateTime& local) {
  const int seconds = local.Hour() * 3600 + local.Minute() * 60 + local.Second();
  return std::stoi(std::to_string(static_cast<int>(local.DayOfWeek())) + std::to_string(seconds));
}

// When the constructor throws, the assignment never happens and m_ANObj stays null, so the next
// call tries again. Callers must return on false before touching m_ANObj.
bool Notification::Service() {
  if (!m_ANObj.isNull()) return true;
  try {
    m_ANObj = engine::JavaObject(engine::android::kNotificationServiceClass);
    return true;
  } catch (const engine::JavaException& e) {
    Console(std::string("#c notificationService unavailable: ") + e.what());
    return false;
  }
}

void Notification::Start() {
  // A button left unset in the scene is skipped. The inner lambda copies the handler pointer
  // because it runs long after this local helper is gone.
  auto onClick = [this](toolkit::UIButton* button, void (Notification::*handler)()) {
    if (button) button->onClick.Add([this, handler] { (this->*handler)(); });
  };
  onClick(sendMsg.get(), &Notification::send);
  onClick(clearMsg.get(), &Notification::clear);
  onClick(startMsg.get(), &Notification::start);
  onClick(stopMsg.get(), &Notification::close);
  StartNotificationService(1);
}

void Notification::OnApplicationPause(bool paused) {
  if (paused) {
    Console(" #c OnApplicationPause: StartNotificationService(2)");
    StartNotificationService(2);
  } else {
    Console(" #c OnApplicationResume: StopNotificationService");
    StopNotificationService();
  }
}

void Notification::OnDestroy() {
  // Another instance may have taken the slot in its Awake since; only the current holder may empty
  // it.
  if (Instance.get() == this) Instance = nullptr;
}

// Passes the state as an argument, whereas start() calls the same Java method name with none.
void Notification::StartNotificationService(int32_t state) {
  Console(" #c StartNotificationService ");
  if (!Service()) return;
  try {
    m_ANObj.CallStatic("StartNotificationService", state);
  } catch (const engine::JavaException& e) {
    Console(std::string("#c StartNotificationService failed: ") + e.what());
  }
}

void Notification::StopNotificationService() {
  Console(" #c StopNotificationService ");
  if (!Service()) return;
  try {
    m_ANObj.CallStatic("StopNotificationService");
  } catch (const engine::JavaException& e) {
    Console(std::string("#c StopNotificationService failed: ") + e.what());
  }
}

void Notification::clear() {
  Console("#c ClearNotification");
  if (!Service()) return;
  try {
    m_ANObj.CallStatic("ClearNotification");
  } catch (const engine::JavaException& e) {
    Console(std::string("#c ClearNotification failed: ") + e.what());
  }
}

void Notification::start() {
  Console("#c notificationService  start");
  if (!Service()) return;
  try {
    m_ANObj.CallStatic("StartNotificationService");
  } catch (const engine::JavaException& e) {
    Console(std::string("#c StartNotificationService failed: ") + e.what());
  }
}

// Makes the same Java call as StopNotificationService(); only the log texts differ.
void Notification::close() {
  Console("#c notificationService  Stop");
  if (!Service()) return;
  try {
    m_ANObj.CallStatic("StopNotificationService");
  } catch (const engine::JavaException& e) {
    Console(std::string("#c StopNotificationService failed: ") + e.what());
  }
}

void Notification::send() {
  Console(" #c notification send");
  // Computed and logged before Service() is asked, so the values show in the console even where
  // the Java object cannot be made.
  const int32_t t = NotifyTime(engine::DateTime::Now());
  Console("#c notifyTime   " + std::to_string(t));
  Console("#c keepTime   " + std::to_string(kKeepTime));
  if (!Service()) return;
  try {
    // The 5 is added to the joined number, not to the clock time: Wednesday 10:00:00 sends 336005.
    m_ANObj.CallStatic("ShowNotification", std::string(kAppName), std::string("jx9推送"),
                       std::string("温馨提示"), std::string("你该睡觉了"), t + 5, kKeepTime, false);
  } catch (const engine::JavaException& e) {
    Console(std::string("#c ShowNotification failed: ") + e.what());
  }
}

void ReflectNotification() {
  using N = Notification;
  engine::Reflect<N>()
      .Field("sendMsg", &N::sendMsg)
      .Field("clearMsg", &N::clearMsg)
      .Field("startMsg", &N::startMsg)
      .Field("stopMsg", &N::stopMsg)
      .Field("label", &N::label);
}
