/*
 * Reaches the app's Java code through two references that the constructor binds: the app class,
 * whose static methods are called, and the current activity, which the permission, notch and album
 * calls pass along. Permission requests and checks first turn the enum value into Android's
 * permission name through a table. Where a Java exception is caught, a query settles for a
 * fallback value, so its caller sees an ordinary result. The notch queries look up their own class
 * on each call and need only the activity from the binding.
 */
#include "platform/AndroidSDK.h"

#include <array>
#include <cstdint>

#include "engine/core/Application.h"
#include "engine/core/Services.h"
#include "engine/java/AndroidFakes.h"
#include "engine/text/NumberParse.h"

namespace {

// Indexed by the value of AndroidPermission, so the order must match the enum: CAMERA is 5 and
// picks the sixth name.
constexpr std::array<const char*, 24> kPermissionNames = {
    "ACCESS_COARSE_LOCATION", "ACCESS_FINE_LOCATION", "ADD_VOICEMAIL", "BODY_SENSORS",
    "CALL_PHONE",             "CAMERA",               "GET_ACCOUNTS",  "PROCESS_OUTGOING_CALLS",
    "READ_CALENDAR",          "READ_CALL_LOG",        "READ_CONTACTS", "READ_EXTERNAL_STORAGE",
    "READ_PHONE_STATE",       "READ_SMS",             "RECEIVE_MMS",   "RECEIVE_SMS",
    "RECEIVE_WAP_PUSH",       "RECORD_AUDIO",         "SEND_SMS",      "USE_SIP",
    "WRITE_CALENDAR",         "WRITE_CALL_LOG",       "WRITE_CONTACTS", "WRITE_EXTERNAL_STORAGE",
};

}  // namespace

AndroidSDK& AndroidSDK::Instance() { return engine::Services::Current().Get<AndroidSDK>(); }

IOSSDK& IOSSDK::Instance() { return engine::Services::Current().Get<IOSSDK>(); }

bool AndroidSDK::OnAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

AndroidSDK::AndroidSDK() { Init(); }

void AndroidSDK::Init() {
  try {
    // The activity comes first: if its lookup throws, sdkClass is not assigned either.
    currentActivity = engine::JavaClass(engine::android::kPlayerClass)
                          .GetStatic<engine::JavaObject>(engine::android::kCurrentActivityField);
    sdkClass = engine::JavaClass(engine::android::kAppClass);
  } catch (const engine::JavaException& e) {
    LogManager::LogError(std::string("AndroidSDK.Init: ") + e.what());
  }
}

void AndroidSDK::LogJavaError(std::string_view method, const engine::JavaException& e) {
  LogManager::LogError("AndroidSDK." + std::string(method) + ": " + e.what());
}

int AndroidSDK::GetAndroidRAM() {
  const int engineMb = engine::SystemInfo::systemMemorySize();
  try {
    const std::string kb = sdkClass.CallStatic<std::string>("getTotalRAM");
    // Text that does not parse falls through to the engine's figure. The division drops the
    // remainder: "4000000" gives 3906, which is returned if the engine reports 3800 but not if it
    // reports 4000.
    if (int32_t k = 0; engine::TryParseInt32(kb, k) && k / 1024 > engineMb) return k / 1024;
  } catch (const engine::JavaException& e) {
    LogJavaError("getTotalRAM", e);
  }
  return engineMb;
}

std::string AndroidSDK::GetPermittionStr(AndroidPermission permission) {
  const auto i = static_cast<std::size_t>(permission);
  // A value past the table yields the bare prefix instead of reading beyond the array.
  return std::string("android.permission.") + (i < kPermissionNames.size() ? kPermissionNames[i] : "");
}

void AndroidSDK::RequestPermission(AndroidPermission permission) {
  try {
    (void)sdkClass.CallStatic<bool>("requestPermission", currentActivity, GetPermittionStr(permission));
  } catch (const engine::JavaException& e) {
    LogJavaError("requestPermission", e);
  }
}

bool AndroidSDK::HasPermission(AndroidPermission permission) {
  try {
    // False is either the Java side's own answer or, after a logged failure, the fallback below.
    return sdkClass.CallStatic<bool>("hasPermission", currentActivity, GetPermittionStr(permission));
  } catch (const engine::JavaException& e) {
    LogJavaError("hasPermission", e);
    return false;
  }
}

bool AndroidSDK::isNotchScreen() {
  try {
    return engine::JavaClass(engine::android::kNotchClass).CallStatic<bool>("isNotchScreen", currentActivity);
  } catch (const engine::JavaException&) {
    return false;
  }
}

int AndroidSDK::GetStatusBarHeight() {
  try {
    return engine::JavaClass(engine::android::kNotchClass).CallStatic<int32_t>("getStatusBarHeight", currentActivity);
  } catch (const engine::JavaException&) {
    return 0;
  }
}

void AndroidSDK::Image2Album(const std::string& curShareImageFullPath, const std::string& newImageName) {
  if (curShareImageFullPath.empty() || newImageName.empty()) return;
  sdkClass.CallStatic("doImage2Album", currentActivity, curShareImageFullPath, newImageName);
}
