/*
 * Keeps the voice user, room, settings and provider in one state object and answers the static
 * calls from it. Settings are loaded on first demand and the outcome is kept, good or bad. A
 * buffer request goes to the installed provider or, without one, to the local generator, which
 * comes back to Settings() for the app id number and key.
 */
#include "platform/UserConfig.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Services.h"
#include "engine/log/Log.h"
#include "engine/sdk/VoiceSdk.h"

namespace {

// Buffers from the service key of the settings, made by the SDK's own generator.
class LocalKeyAuthProvider : public IVoiceAuthProvider {
 public:
  engine::voice::Bytes AuthBuffer(const std::string& userId, const std::optional<std::string>& roomId) override {
    const VoiceSettings* s = UserConfig::Settings();
    if (!s) return {};
    return engine::voice::VoiceSdk::Get().GenAuthBuffer(s->appIdNumber, roomId, userId, s->serviceKey);
  }
};

struct VoiceUserState {
  std::string strRoomID = "banana";
  std::string strUserID = "000000";
  bool settingsRead = false;
  std::optional<VoiceSettings> settings;
  LocalKeyAuthProvider local;
  IVoiceAuthProvider* provider = nullptr;
};

VoiceUserState& State() { return engine::Services::Current().Get<VoiceUserState>(); }

}  // namespace

const VoiceSettings* UserConfig::Settings() {
  VoiceUserState& s = State();
  if (!s.settingsRead) {
    // Set before loading, so a missing or bad file is tried and logged once; later calls just
    // return null.
    s.settingsRead = true;
    const auto file = std::filesystem::path(engine::Application::persistentDataPath()) / VoiceSettings::kFileName;
    VoiceSettingsLoad load = LoadVoiceSettings(file);
    if (load.settings) s.settings = std::move(load.settings);
    else if (load.missing) engine::LogWarning("voice settings: " + load.error + "; voice chat stays off");
    else engine::LogError("voice settings: " + load.error + "; voice chat stays off");
  }
  // Points into the shared state, so it must not be kept across a SetSettings call.
  return s.settings ? &*s.settings : nullptr;
}

void UserConfig::SetSettings(std::optional<VoiceSettings> settings) {
  VoiceUserState& s = State();
  // Counts as read even when no settings are given: an empty optional turns them off instead of
  // leading back to the file.
  s.settingsRead = true;
  s.settings = std::move(settings);
}

std::string UserConfig::GetAppID() {
  const VoiceSettings* s = Settings();
  return s ? s->appId : std::string();
}

std::string UserConfig::GetUserID() { return State().strUserID; }
void UserConfig::SetUserID(const std::string& userID) { State().strUserID = userID; }
std::string UserConfig::GetRoomID() { return State().strRoomID; }
void UserConfig::SetRoomID(const std::string& roomID) { State().strRoomID = roomID; }

engine::voice::Bytes UserConfig::GetAuthBuffer(const std::string& sdkAppID, const std::string& userID,
                                               const std::optional<std::string>& roomID) {
  (void)sdkAppID;
  VoiceUserState& s = State();
  // The cast gives both branches the interface type, which the conditional needs to yield one
  // reference.
  return (s.provider ? *s.provider : static_cast<IVoiceAuthProvider&>(s.local)).AuthBuffer(userID, roomID);
}

// Only the pointer is stored, so the provider must live until another one or nullptr replaces it.
void UserConfig::SetAuthProvider(IVoiceAuthProvider* provider) { State().provider = provider; }
