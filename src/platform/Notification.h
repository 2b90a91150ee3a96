#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/java/JavaObject.h"
#include "engine/sys/DateTime.h"

namespace toolkit {
class UIButton;
class UILabel;
}

// Drives the app's Java notification service across pause and resume: started with 1 on the
// first frame, with 2 on pause (which schedules the phone's local notifications), stopped on
// resume. A scene object holds it; its buttons are developer tools. Every line it writes goes to
// the engine's console log only.
class Notification : public engine::Behaviour {
  MM_OBJECT(Notification, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<Notification>> Instance;

  void Awake() override { Instance = this; }
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  void StartNotificationService(int32_t state);
  void StopNotificationService();

  // The button handlers.
  void send();
  void clear();
  void start();
  void close();

  // The day of the week (0 Sunday) written before the seconds since midnight: Wednesday 10:00:00
  // gives 336000.
  static int32_t NotifyTime(const engine::DateTime& local);

  engine::Ref<toolkit::UIButton> sendMsg, clearMsg, startMsg, stopMsg;
  engine::Ref<toolkit::UILabel> label;
  engine::JavaObject m_ANObj;

 private:
  // Makes the service object if there is none; false when that fails.
  bool Service();
};
