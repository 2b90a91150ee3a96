#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The voice service's settings: its app id and service key. They belong to the installation, not
// to the client: they are read from "voice_settings.json" in the app's writable folder, never
// kept in the source, the package or the binaries, and never logged.
//   {"appId": "<decimal, fits 32 unsigned bits>", "serviceKey": "<letters and digits>"}
struct VoiceSettings {
  static constexpr const char* kFileName = "voice_settings.json";

  std::string appId;         // the decimal text, as the SDK's initialisation takes it
  uint32_t appIdNumber = 0;  // the same, at the SDK's width for authentication buffers
  std::string serviceKey;
};

struct VoiceSettingsLoad {
  std::optional<VoiceSettings> settings;
  bool missing = false;  // there is no settings file
  std::string error;     // why the settings cannot be used; never holds their values
};

VoiceSettingsLoad ParseVoiceSettings(std::string_view json);
VoiceSettingsLoad LoadVoiceSettings(const std::filesystem::path& file);
