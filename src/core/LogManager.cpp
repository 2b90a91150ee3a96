/*
 * Writes log lines to the engine log and posts errors and crashes to LogUrl. LogError and LogCrash
 * add version and device details with Compose, then hand the text to the three-argument Log, which
 * drops repeats of errors and sends the form. Start hooks OnLog to the engine, so exceptions
 * logged there take the same path.
 */
#include "core/LogManager.h"

#include "core/CorePorts.h"
#include "core/ErrorReportForm.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"

namespace {

// One handler object, so that a second Start replaces the hook instead of doubling it.
using LogHandler = engine::Event<const std::string&, const std::string&, engine::LogType>::Handler;
const LogHandler& OnLogHandler() {
  static const LogHandler handler(
      [](const std::string& a, const std::string& b, engine::LogType type) { LogManager::OnLog(a, b, type); });
  return handler;
}

engine::Engine* g_hookedEngine = nullptr;

// A report that nobody reads must not hold a connection for ever.
constexpr int kPostTimeoutSeconds = 30;

}  // namespace

std::unordered_set<std::string>& LogManager::ErrorData() {
  static std::unordered_set<std::string> data;
  return data;
}

void LogManager::Start(bool) {
  // Set first, because Compose adds it to the crash report sent below.
  deviceName = engine::SystemInfo::deviceModel();
  engine::Engine& e = engine::Engine::Require();
  e.logMessageReceived -= OnLogHandler();
  e.logMessageReceived += OnLogHandler();
  g_hookedEngine = &e;
  auto reports = engine::CrashReports::Previous();
  if (!reports.empty()) LogCrash(reports.back().text);
}

void LogManager::Log(std::string_view text) { engine::Log(text); }

void LogManager::LogWarning(std::string_view text) { engine::LogWarning(text); }

void LogManager::LogError(std::string_view text) {
  engine::LogError(text);
  Log(Compose(text, false), LogType::Error, true);
}

void LogManager::LogCrash(std::string_view text) {
  engine::LogError(text);
  Log(Compose(text, true), LogType::Crash, true);
}

// Once the game versions are known, the error "x" becomes "x", then lines for AppVersion,
// FixVersion and the device. A crash gets "Crash" directly after its text. Before that, only the
// device line is added.
std::string LogManager::Compose(std::string_view text, bool crash) {
  std::string out(text);
  IGameVersions& versions = CorePorts::GameVersions();
  if (versions.HasGameEnter()) {
    if (crash) out += "Crash";
    out += "\r\nAppVersion:" + versions.AppVersion() + "\r\nFixVersion:" + versions.FixVersion();
  }
  out += "\r\n" + deviceName;
  return out;
}

void LogManager::Log(std::string_view text, LogType type, bool) {
  if (text.empty()) return;
  ErrorReportForm form;
  if (type == LogType::Crash) {
    form.LogType = ErrorReportForm::kCrash;
  } else if (type == LogType::Error) {
    auto& handled = ErrorData();
    // The composed text is the key, so the same error under another FixVersion counts as new.
    // Crashes skip this set.
    if (handled.count(std::string(text))) return;
    if (handled.size() >= kMaxErrorTexts) return;
    // Recorded before the URL is checked: an error met while LogUrl is empty is not posted when it
    // repeats later.
    handled.emplace(text);
    form.LogType = ErrorReportForm::kError;
  } else {
    return;
  }
  if (LogUrl.empty()) return;
  // Reports need the engine's web layer; outside a run there is nothing to send with.
  if (!engine::Engine::Current()) return;
  form.LogText.assign(text);
  auto request = engine::WebRequest::Post(LogUrl, form.ToWebForm());
  request->timeout = kPostTimeoutSeconds;
  ++posted_;
}

void LogManager::OnLog(const std::string& a, const std::string& b, engine::LogType type) {
  if (type != engine::LogType::Exception) return;
  LogError(a + "," + b);
}

void LogManager::ResetForTests() {
  LogUrl.clear();
  deviceName.clear();
  ErrorData().clear();
  posted_ = 0;
  // The stored pointer is used only if it is still the current engine; one that has gone must not
  // be dereferenced.
  if (g_hookedEngine && engine::Engine::Current() == g_hookedEngine)
    g_hookedEngine->logMessageReceived -= OnLogHandler();
  g_hookedEngine = nullptr;
}
