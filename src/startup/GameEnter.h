#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/core/Variant.h"
#include "startup/GameConfig.h"
#include "engine/core/Services.h"

namespace engine {
class Texture2D;
}
class ICGPlayer;

// The component of the first scene: it runs the start-up chain from the first frame until the
// first patch list has arrived (videos, settings and UI managers, the local configuration and
// the version reconciliation, the package preload, the language choice, the web configuration
// and the patch list) and then adds GameStart. It stays alive, disabled, for the rest of the run:
// the versions, both configuration records, the auditing flag and the white list are read
// through Instance, and the login scene fetches the web configuration again through it.
class GameEnter : public engine::Behaviour {
  MM_OBJECT(GameEnter, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<GameEnter>> Instance;
  static constexpr float MAX_TIME_TO_WAIT = 0.5f;
  static constexpr int FrameOffsetToDrawBackground = 2;
  static constexpr int FrameOffsetToOnBegin_1 = 3;
  // Read and written by the scripts only.
  static inline bool CheckInfo = false;

  // The text key of the fatal dialog shown when the start-up cannot go on (local configuration
  // or package preload broken), and the button's key.
  static constexpr const char* kFatalConfigKey = "startup_fatal_config";
  static constexpr const char* kOkKey = "ok";
  // What the fatal dialog shows while no language table knows the keys: the start-up can stop
  // before the language manager is added.
  static constexpr const char* kFatalConfigText = "The game cannot start: its installation is damaged. Please reinstall it.";
  static constexpr const char* kOkText = "OK";
  // Seconds between the silent refresh tries of DownloadConfigEx: doubled after each failure
  // up to the cap, back to the first after a success.
  static constexpr float kRefreshRetryFirst = 1.0f;
  static constexpr float kRefreshRetryMax = 60.0f;

  GameEnter() = default;

  bool InGame = true;
  std::string AppVersion;
  std::string FixVersion;
  std::shared_ptr<GameLocalConfig> config;
  std::shared_ptr<GameConfig> serverConfig;
  bool IsAuditing = false;
  bool FirstStartGame = true;
  bool StartDownConfig = false;
  // Set in the first scene; none plays no videos.
  std::shared_ptr<ICGPlayer> cgPlayer;
  bool allCgHasFinished = false;
  int hasBegine = 0;
  int logo1State = 0;
  int logo2State = 0;
  int logo3State = 0;
  std::string m_BackgroundTexturePath = "GUIResource/UITexture/Loading/loading_base.png";
  engine::Ref<engine::Texture2D> m_BackgroundTexture;
  engine::Vector2 m_UIRootSize;
  bool m_OnDraw = true;
  // None until a web configuration with a white list arrives.
  std::optional<std::vector<std::string>> WhiteList;

  // Set when the start-up stopped for good (the fatal dialog shows); the client's bounded run
  // reads both to end early with a failure status and the reason in its summary.
  bool startupFailed = false;
  std::string startupFailReason;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnGUI() override;
  void OnDisable() override;
  void OnDestroy() override;

  void LoadWebConfig();
  void OnSkipCg();
  void DownConfig();
  void OnLoadLocalConfig(const std::string& text);
  void before_loading_setDefLanguage();
  void begin_loading();
  void DownloadConfigEx();
  static bool ShowAllServers() { return false; }
  bool IsWhiteOpenId(const std::string& openid) const;

  // Seconds the next failed refresh waits before it tries again.
  float NextRefreshRetryDelay() const { return refreshRetryDelay_; }

 private:
  void RunVideos();
  void Logo1PlayFinish();
  void Logo2PlayFinish();
  void LogoCgEndCallBack();
  void StopVideos();
  void OnBegin0();
  void OnBegin1();
  void OnPreloadDone();

  void RequestWebConfig(const std::string& url);
  void OnEndLoad(const engine::Variant& context, const std::string& text);
  void ApplyServerConfig();
  void RequestFixList();
  // `resourceUrlOfRequest`: the package base URL of the configuration the list was asked with.
  void OnEndLoadFixList(const std::string& text, const GameConfig::Text& resourceUrlOfRequest);
  void StartGame();
  // The modal one-button dialog with the localised text of `key`; the button runs `onOk`.
  static void ShowConfirm(const char* key, std::function<void()> onOk);

  void RequestRefresh(const std::string& url);
  void OnRefreshConfig(const std::string& url, const std::string& text);
  engine::Routine RetryRefreshAfter(float seconds, std::string url, uint64_t ticket);

  // Reports the reason, keeps it queryable and shows the fatal dialog; nothing of the chain runs
  // after it.
  void FailStartup(const std::string& reason);
  void DrawBackground();
  void DrawFatalDialog();
  // The localised text of `key`, or `builtIn` while no table knows the key.
  static std::string FatalDialogText(const char* key, const char* builtIn);

  float refreshRetryDelay_ = kRefreshRetryFirst;
  // The one retry of the silent refresh that may be waiting, and the number of the last started.
  engine::RoutineHandle refreshRetry_;
  uint64_t refreshRetryTicket_ = 0;
  bool installedSeams_ = false;
};
