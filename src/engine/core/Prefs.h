/*
 * Declares static calls that get and set string, int and float values by text key, so callers need
 * no store object at hand; each getter takes a default that may be left out.
 */
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The running engine's preference store.
class Prefs {
 public:
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
