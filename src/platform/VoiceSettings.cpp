/*
 * Turns a small JSON file into checked voice settings or a reason for refusing it. The loader
 * deals with missing, oversized and unreadable files, then passes the text to the parser, which
 * checks types before contents. The result holds complete settings or none, and the error texts
 * name a field but never its value, since the caller logs them.
 */
#include "platform/VoiceSettings.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

constexpr std::uintmax_t kMaxFileBytes = 4096;

// An empty text passes, so callers test for that themselves. The cast matters because the cctype
// functions are undefined for negative char values.
bool AllOf(std::string_view s, int (*pred)(int)) {
  for (char c : s)
    if (!pred(static_cast<unsigned char>(c))) return false;
  return true;
}

VoiceSettingsLoad Fail(std::string why) {
  VoiceSettingsLoad load;
  load.error = std::move(why);
  return load;
}

}  // namespace

VoiceSettingsLoad ParseVoiceSettings(std::string_view json) {
  // With exceptions off, malformed text comes back as a discarded value, which the next test
  // refuses along with arrays and bare numbers.
  const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return Fail("not a JSON object");
  const auto appId = doc.find("appId");
  const auto key = doc.find("serviceKey");
  if (appId == doc.end() || !appId->is_string()) return Fail("\"appId\" must be a text of digits");
  if (key == doc.end() || !key->is_string()) return Fail("\"serviceKey\" must be a text");
  VoiceSettings s;
  s.appId = appId->get<std::string>();
  s.serviceKey = key->get<std::string>();
  if (s.appId.empty() || !AllOf(s.appId, [](int c) { return std::isdigit(c); }))
    return Fail("\"appId\" must be a text of digits");
  // Ten digits reach past a signed 32-bit number: the SDK takes the id unsigned, and an id beyond
  // that width is refused rather than wrapped into another one.
  unsigned long long wide = 0;
  // The length test comes first and keeps std::stoull within its range: 4294967295 passes,
  // 4294967296 fails the comparison, and eleven digits are never converted.
  if (s.appId.size() > 10 || (wide = std::stoull(s.appId)) > std::numeric_limits<uint32_t>::max())
    return Fail("\"appId\" does not fit the voice SDK's 32-bit unsigned app id");
  s.appIdNumber = static_cast<uint32_t>(wide);
  if (s.serviceKey.empty() || !AllOf(s.serviceKey, [](int c) { return std::isalnum(c); }))
    return Fail("\"serviceKey\" must be letters and digits");
  VoiceSettingsLoad load;
  load.settings = std::move(s);
  return load;
}

VoiceSettingsLoad LoadVoiceSettings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    VoiceSettingsLoad load;
    load.missing = true;
    load.error = "there is no " + file.string();
    return load;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return Fail(file.string() + " cannot be read or is too large");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a failed open, which sets the fail bit without end-of-file. An empty file gets past
  // this point and is refused by the parser.
  if (!in && !in.eof()) return Fail(file.string() + " cannot be read");
  VoiceSettingsLoad load = ParseVoiceSettings(text.str());
  if (!load.settings) load.error = file.string() + ": " + load.error;
  return load;
}
