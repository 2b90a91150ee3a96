#pragma once

#include <optional>
#include <string>

#include "engine/sdk/VoiceEngine.h"
#include "platform/VoiceSettings.h"

// Where the voice SDK's authentication buffers come from: a buffer for one user, for a room or
// (no room) for voice messages. A game server that issues buffers installs its own provider
// through UserConfig::SetAuthProvider; otherwise the local one makes them from the service key
// of the voice settings.
class IVoiceAuthProvider {
 public:
  virtual ~IVoiceAuthProvider() = default;
  // Empty when no buffer can be had (no settings).
  virtual engine::voice::Bytes AuthBuffer(const std::string& userId, const std::optional<std::string>& roomId) = 0;
};

// The voice user and room last asked for, the voice settings and the buffers' provider. Static
// calls on the running engine's state: one per engine.
class UserConfig {
 public:
  // The running engine's settings, read once on first use from the writable folder; null (and
  // logged once, an error for settings that cannot be used) when there are none.
  static const VoiceSettings* Settings();
  // Settings given by the caller in place of the file (tests, an embedding host).
  static void SetSettings(std::optional<VoiceSettings> settings);

  static std::string GetAppID();
  static void SetAppID(const std::string& appID) { (void)appID; }
  static bool GetTestEnv() { return false; }
  static void SetTestEnv(bool test) { (void)test; }
  static std::string GetUserID();
  static void SetUserID(const std::string& userID);
  static std::string GetRoomID();
  static void SetRoomID(const std::string& roomID);
  static std::string GetRoomType(const std::string& roomID) {
    (void)roomID;
    return "null";
  }
  static void SetRoomType(const std::string& roomID) { (void)roomID; }

  // The provider's buffer for the user and room. `sdkAppID` is the app id setting the callers
  // pass; the provider holds its own.
  static engine::voice::Bytes GetAuthBuffer(const std::string& sdkAppID, const std::string& userID,
                                            const std::optional<std::string>& roomID);
  // nullptr goes back to the local key. The caller keeps ownership.
  static void SetAuthProvider(IVoiceAuthProvider* provider);
};
