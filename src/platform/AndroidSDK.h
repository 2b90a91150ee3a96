#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/LogManager.h"
#include "engine/java/JavaObject.h"

// The Android permission names, in the order of their numbers.
enum class AndroidPermission {
  ACCESS_COARSE_LOCATION,
  ACCESS_FINE_LOCATION,
  ADD_VOICEMAIL,
  BODY_SENSORS,
  CALL_PHONE,
  CAMERA,
  GET_ACCOUNTS,
  PROCESS_OUTGOING_CALLS,
  READ_CALENDAR,
  READ_CALL_LOG,
  READ_CONTACTS,
  READ_EXTERNAL_STORAGE,
  READ_PHONE_STATE,
  READ_SMS,
  RECEIVE_MMS,
  RECEIVE_SMS,
  RECEIVE_WAP_PUSH,
  RECORD_AUDIO,
  SEND_SMS,
  USE_SIP,
  WRITE_CALENDAR,
  WRITE_CALL_LOG,
  WRITE_CONTACTS,
  WRITE_EXTERNAL_STORAGE,
};

// The single door to the app's own Java class ("com.jx9.SDK") on Android: device memory,
// run-time permissions, the photo album, screen brightness, the voice SDK's start-up and the
// notch-screen helper. Every Java failure becomes a logged error and a neutral answer (the notch
// queries answer silently; Image2Album lets the failure reach its caller). Where there is no
// Java side every call fails that way. One per engine, bound on first use.
class AndroidSDK {
 public:
  // The engine's instance; the first call makes it and binds the Java side.
  static AndroidSDK& Instance();
  // Whether the running profile is an Android phone, the only platform with a Java side. The
  // client's own machinery (idle dimming, the album hand-off) asks before it uses the bridge, so
  // that other platforms run without Java errors.
  static bool OnAndroid();

  AndroidSDK();

  // Binds the activity and the app class; a failure is logged and leaves them as far as they got.
  void Init();

  // A static void method of the app class.
  template <class... Args>
  void CallStaticMethod(std::string_view method, const Args&... args) {
    try {
      sdkClass.CallStatic(method, args...);
    } catch (const engine::JavaException& e) {
      LogJavaError(method, e);
    }
  }
  // A static float method of the app class; 0 after a failure.
  template <class... Args>
  float CallStaticFloatMethod(std::string_view method, const Args&... args) {
    return ReadStaticFloat(method, args...).value_or(0.0f);
  }
  // As CallStaticFloatMethod, with nothing after a failure (which is logged).
  template <class... Args>
  std::optional<float> ReadStaticFloat(std::string_view method, const Args&... args) {
    try {
      return sdkClass.CallStatic<float>(method, args...);
    } catch (const engine::JavaException& e) {
      LogJavaError(method, e);
      return std::nullopt;
    }
  }

  // Device memory in MB: the Java side's total (KB / 1024) when it is larger than the engine's
  // figure, else the engine's figure.
  int GetAndroidRAM();
  static std::string GetPermittionStr(AndroidPermission permission);

  void RequestMicPremission() { RequestPermission(AndroidPermission::RECORD_AUDIO); }
  void RequestWriteStoragePremission() { RequestPermission(AndroidPermission::WRITE_EXTERNAL_STORAGE); }
  bool hasMicPermission() { return HasPermission(AndroidPermission::RECORD_AUDIO); }
  bool hasWriteStoragePermission() { return HasPermission(AndroidPermission::WRITE_EXTERNAL_STORAGE); }

  // The notch-screen helper; false and 0 on any failure, unlogged.
  bool isNotchScreen();
  int GetStatusBarHeight();

  // Copies a picture into the phone's album; nothing when either text is empty. A Java failure
  // reaches the caller as engine::JavaException.
  void Image2Album(const std::string& curShareImageFullPath, const std::string& newImageName);

  // The brightness 0..255; nothing when the read failed (logged).
  std::optional<float> ScreenBrightness() { return ReadStaticFloat("getScreenBrightness", currentActivity); }
  // -1 gives the brightness back to the system.
  void ChangeScreenBrightness(float value) { CallStaticMethod("changeScreenBrightness", currentActivity, value); }
  void InitMurmex() { CallStaticMethod("InitMurmex", currentActivity); }

  engine::JavaObject sdkClass;
  engine::JavaObject currentActivity;
  engine::JavaObject javaObj;  // not used

 private:
  void RequestPermission(AndroidPermission permission);
  bool HasPermission(AndroidPermission permission);
  static void LogJavaError(std::string_view method, const engine::JavaException& e);
};

// The iOS counterpart: every operation does nothing and every query answers false.
class IOSSDK {
 public:
  static IOSSDK& Instance();

  void Init() {}
  void RequestMicPremission() {}
  bool HasMicPermission() { return false; }
  void RequestCameraPremission() {}
  bool HasCameraPermission() { return false; }
  void RequestPhotoPremission() {}
  bool HasPhotoPermission() { return false; }
  void Image2Album(const std::string& imageFullPath) { (void)imageFullPath; }

 private:
  void DebugLog(const std::string& msg) { (void)msg; }
};
