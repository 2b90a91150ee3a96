/*
 * Walks from the current Android activity to its window's decor view and sets the immersive flags
 * there through Java calls. A Java exception raised on the way ends as a log line, so Start and
 * the focus callback carry on.
 */
#include "platform/ImmersiveMode.h"

#include <string>

#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/java/AndroidFakes.h"
#include "engine/java/JavaObject.h"
#include "platform/AndroidSDK.h"
#include "platform/PlatformModule.h"

void ImmersiveMode::HideSystemBars() {
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
  try {
    const engine::JavaObject& activity = AndroidSDK::Instance().currentActivity;
    engine::JavaObject view = activity.Call<engine::JavaObject>("getWindow").Call<engine::JavaObject>("getDecorView");
    view.Call("setSystemUiVisibility", kImmersiveFlags);
  } catch (const engine::JavaException& e) {
    LogManager::LogError(std::string("ImmersiveMode: the system bars cannot be hidden: ") + e.what());
  }
}

void ReflectImmersiveMode() { engine::Reflect<ImmersiveMode>(); }
