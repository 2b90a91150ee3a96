/*
 * Drives the start-up from the intro videos to adding GameStart, as a chain in which each step is
 * begun by a frame test or by the callback of the one before. LateUpdate runs the videos, then
 * steps 0 and 1, which lead to the local configuration and the package preload. Once the dialog
 * and loading panels are ready the component disables itself and fetches the web configuration,
 * then the patch list. Local failures stop the start-up for good, while failed downloads ask the
 * player and try again. A separate refresh for scripts retries silently.
 */
#include "startup/GameEnter.h"

#include "net/NetWorkManager.h"

#include <algorithm>
#include <utility>

#include "core/CorePorts.h"
#include "core/DelayTimeMgr.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/render/Texture.h"
#include "engine/text/StringUtil.h"
#include "resource/CustomDownloader.h"
#include "resource/FixList.h"
#include "resource/GrayFix.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"
#include "startup/CmraGameEnter.h"
#include "startup/FirstEnterGame.h"
#include "startup/GameStart.h"
#include "startup/LoadingPanel.h"
#include "startup/PatchRunHost.h"
#include "startup/StartupModule.h"
#include "startup/KeyboardPort.h"
#include "startup/StartupPorts.h"
#include "startup/TesterStarter.h"
#include "ui/LanguageManager.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UISetDefLanguage.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

constexpr const char* kLocalConfigFile = "GameConfig.txt";
// Text key of the question shown when the web configuration or patch list could not be had;
// confirming it repeats the request.
constexpr const char* kRetryKey = "tmp_key_112_autoFix_6";
// Text key of the refusal on low-memory devices; confirming it quits.
constexpr const char* kLowMemoryKey = "tmp_key_112_autoFix_7";
// Android devices with at most this much memory (MB) are refused.
constexpr int kMinAndroidMemoryRefused = 1024;

// The versions the error reports and the patcher read, answered from the start-up object.
class EnterVersions : public IGameVersions {
 public:
  bool HasGameEnter() override { return GameEnter::Instance.get() != nullptr; }
  std::string AppVersion() override {
    GameEnter* e = GameEnter::Instance.get();
    return e ? e->AppVersion : std::string();
  }
  std::string FixVersion() override {
    GameEnter* e = GameEnter::Instance.get();
    return e ? e->FixVersion : std::string();
  }
  bool PackageAllowsPrecompiledScripts() override {
    GameEnter* e = GameEnter::Instance.get();
    // False until the local configuration has been read, or when there is no start-up object.
    return e && e->config && e->config->precompiledScripts;
  }
  void SetFixVersion(const std::string& version) override {
    if (GameEnter* e = GameEnter::Instance.get()) e->FixVersion = version;
  }
};

// A static object, because the port is given its raw address; OnDestroy compares the same address
// to see whether it is still installed.
EnterVersions& Versions() {
  static EnterVersions versions;
  return versions;
}

// What the language panel asks of the running start-up.
class EnterChain : public IStartupChain {
 public:
  bool StartupRunning() override {
    GameEnter* e = GameEnter::Instance.get();
    // LateUpdate disables the component before it asks for the web configuration, so from then on
    // the start-up no longer counts as running here.
    return e && e->enabled();
  }
  void begin_loading() override {
    if (GameEnter* e = GameEnter::Instance.get()) e->begin_loading();
  }
};

EnterChain& Chain() {
  static EnterChain chain;
  return chain;
}

bool DialogLoaded() {
  UIDialog* dialog = UIDialog::Instance.get();
  return dialog && dialog->LoadOver;
}

// Returns a reference without copying: to the text itself, valid while that optional is unchanged,
// or to a static empty string.
const std::string& Or(const GameConfig::Text& text) {
  static const std::string empty;
  return text ? *text : empty;
}

ResourceManager* Resources() { return ResourceManager::Instance.get(); }

}  // namespace

// ---- life cycle ----

void GameEnter::Awake() {
  // Set first, since the version and chain objects installed below look everything up through
  // Instance.
  Instance = this;
  StartDownConfig = false;
  set_enabled(true);
  gameObject()->AddComponent<ResourceManager>();
  CorePorts::SetGameVersions(&Versions());
  UiPorts::SetStartupChain(&Chain());
  ResourcePorts::SetPatchRunHost(&GamePatchRunHost());
  installedSeams_ = true;
}

// Ports are given back only by an object that installed them, and only if no newer GameEnter has
// taken over Instance. Each port is compared first, so a service someone else installed in the
// meantime stays.
void GameEnter::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  if (!installedSeams_ || Instance.get()) return;
  if (&CorePorts::GameVersions() == static_cast<IGameVersions*>(&Versions())) CorePorts::SetGameVersions(nullptr);
  if (&UiPorts::StartupChain() == static_cast<IStartupChain*>(&Chain())) UiPorts::SetStartupChain(nullptr);
  if (&ResourcePorts::PatchRunHost() == &GamePatchRunHost()) ResourcePorts::SetPatchRunHost(nullptr);
}

void GameEnter::Start() {
  using engine::Screen;
  // Automatic rotation is limited to the two landscape positions by the four flags that follow.
  Screen::set_orientation(engine::ScreenOrientation::AutoRotation);
  Screen::set_autorotateToLandscapeLeft(true);
  Screen::set_autorotateToLandscapeRight(true);
  Screen::set_autorotateToPortrait(false);
  Screen::set_autorotateToPortraitUpsideDown(false);
  // No background behind the language choice.
  if (engine::Prefs::GetString("Language").empty()) m_OnDraw = false;
}

void GameEnter::LateUpdate() {
  // While a video player is set, nothing else of the start-up moves; the steps begin in a later
  // frame, after StopVideos has let go of it.
  if (cgPlayer) {
    RunVideos();
    return;
  }
  allCgHasFinished = true;
  if (startupFailed) return;
  // OnBegin0 sets `hasBegine` to 1, so the next test can already succeed in the same call.
  if (hasBegine == 0) OnBegin0();
  if (hasBegine == 1) {
    const int settled = StartupPorts::Settings().frameWhenAfterInit();
    // Step 1 waits a number of frames after the settings report their initialisation; 0 means not
    // yet. With a settled frame of 100 and an offset of 5, it would run from frame 105 on.
    if (settled > 0 && engine::Time::frameCount() - settled >= FrameOffsetToOnBegin_1) OnBegin1();
  }
  LoadingPanel* loading = LoadingPanel::Instance.get();
  if (DialogLoaded() && loading && loading->LoadOver && !StartDownConfig) {
    // Disabling ends these per-frame checks, and StartDownConfig keeps the download from being
    // started a second time if the component is enabled again. The download goes on regardless,
    // since its callbacks reach the object through a Ref.
    set_enabled(false);
    StartDownConfig = true;
    LoadWebConfig();
  }
}

void GameEnter::OnDisable() {
  // Dropping the texture first and returning early when there is none means the path is released
  // once for each texture held.
  if (!m_BackgroundTexture) return;
  m_BackgroundTexture.reset();
  if (ResourceManager* rm = Resources()) rm->ReleaseRes(m_BackgroundTexturePath);
}

// ---- videos ----

void GameEnter::RunVideos() {
  // Each video state goes from 0, not started, to 1, playing, to 2, finished, and a video starts
  // when the one before it is at 2. The callbacks hold a Ref because they may come after this
  // object is gone.
  engine::Ref<GameEnter> self(this);
  // Every video is skippable by touch.
  if (logo1State == 0) {
    // Set before PlayCg, so a callback made from inside that call can set 2 without being
    // overwritten by 1.
    logo1State = 1;
    cgPlayer->PlayCg("Logo1", [self] { if (GameEnter* e = self.get()) e->Logo1PlayFinish(); }, true);
  }
  if (logo1State == 2 && logo2State == 0) {
    logo2State = 1;
    cgPlayer->PlayCg("Logo2", [self] { if (GameEnter* e = self.get()) e->Logo2PlayFinish(); }, true);
  }
  if (logo2State == 2 && logo3State == 0) {
    logo3State = 1;
    // Skippable by touch like the logos; the skip handler installed at Logo2's end also pauses it,
    // and the pause rule below then ends the sequence.
    cgPlayer->PlayCg("cg_login", [self] { if (GameEnter* e = self.get()) e->LogoCgEndCallBack(); }, true);
  }
  // A player left paused for too long ends the sequence.
  if (cgPlayer && !cgPlayer->isPlaying() && cgPlayer->GetTimeSincePaused() > MAX_TIME_TO_WAIT) {
    logo3State = 2;
    StopVideos();
  }
}

void GameEnter::Logo1PlayFinish() {
  logo1State = 2;
  // The clip is released before RunVideos starts the next video on the same player.
  if (cgPlayer) cgPlayer->ReleaseClip();
}

void GameEnter::Logo2PlayFinish() {
  logo2State = 2;
  if (!cgPlayer) return;
  cgPlayer->ReleaseClip();
  engine::Ref<GameEnter> self(this);
  // Installed only now, so the pausing skip handler applies to the last video and not to the two
  // logos.
  cgPlayer->SetSkipCallBack([self] { if (GameEnter* e = self.get()) e->OnSkipCg(); });
}

void GameEnter::LogoCgEndCallBack() {
  logo3State = 2;
  StopVideos();
}

// Reached from the end callback of the last video and from the pause limit. Since the player is
// moved out first, a nested or second call finds none and does not stop it again.
void GameEnter::StopVideos() {
  // The player may call back from inside Stop; hold it until Stop has returned.
  std::shared_ptr<ICGPlayer> player = std::move(cgPlayer);
  cgPlayer.reset();
  if (player) player->Stop();
  allCgHasFinished = true;
}

// Only pauses; RunVideos then ends the sequence once the pause has lasted longer than
// MAX_TIME_TO_WAIT.
void GameEnter::OnSkipCg() {
  if (cgPlayer) cgPlayer->Pause();
}

// ---- steps 0 and 1 ----

void GameEnter::OnBegin0() {
  // Passed on before InitGame, so the settings are initialised with the flag already in place.
  ResourceManager::IsInGame = InGame;
  gameObject()->AddComponent<CustomDownloader>();
  StartupPorts::Settings().InitGame();
  hasBegine = 1;
}

void GameEnter::OnBegin1() {
  if (cgPlayer) cgPlayer->Deactivate();
  // A scene without "UIRoot" is not reported here; the start-up stops later, when the language
  // choice or the loading screen finds no UIManager.
  if (engine::GameObject* root = engine::GameObject::Find("UIRoot")) root->AddComponent<UIManager>();
  StartupPorts::Sound().Init();
  engine::GameObject& go = *gameObject();
  go.AddComponent<DelayTimeMgr>();
  StartupPorts::Platform().AddOmbraSDKMgr(go);
  StartupPorts::Platform().AddKD707SDKMgr(go);
  KeyboardPort::Keyboard().CreateQwKeyboardOperation();
  StartupPorts::Platform().AddMurMexManager(go);
  StartupPorts::Platform().AddPlatformSDKRecevier(go);
  // Set before the read: an unreadable package folder answers at once.
  hasBegine = 2;
  DownConfig();
}

// ---- local configuration ----

void GameEnter::DownConfig() {
  ResourceManager* rm = Resources();
  if (!rm) {
    FailStartup("no resource manager to read GameConfig.txt");
    return;
  }
  engine::Ref<GameEnter> self(this);
  rm->LoadTextInStreamingAssets(kLocalConfigFile, engine::Variant(),
                                AsyncLoadUrlTextCallBack([self](engine::Variant, std::string text) {
                                  if (GameEnter* e = self.get()) e->OnLoadLocalConfig(text);
                                }));
}

void GameEnter::OnLoadLocalConfig(const std::string& text) {
  // Stands as the reason when there is no text at all; Parse replaces it when it rejects the
  // content.
  std::string error = "empty or unreadable";
  std::shared_ptr<GameLocalConfig> parsed = text.empty() ? nullptr : GameLocalConfig::Parse(text, error);
  if (!parsed) {
    FailStartup(std::string(kLocalConfigFile) + ": " + error);
    return;
  }
  config = std::move(parsed);
  // Both versions start as the package's, then a stored patch version takes over if the package is
  // unchanged. With package 1.2 and stored values 1.2 and 1.2.5, FixVersion becomes 1.2.5; after
  // an update to package 1.3 it goes back to 1.3, and both stored values become 1.3.
  AppVersion = FixVersion = config->version;
  if (engine::Prefs::HasKey("FixVersion")) {
    FixVersion = engine::Prefs::GetString("FixVersion");
    ResourceManager::ResVersion = FixVersion;
  }
  if (!engine::Prefs::HasKey("AppVersion") || engine::Prefs::GetString("AppVersion") != AppVersion) {
    // A new package: the patches of the old one do not apply to it.
    GrayFix::Instance()->OnFirstEnterGame();
    engine::Prefs::SetString("AppVersion", AppVersion);
    engine::Prefs::SetString("FixVersion", AppVersion);
    FixVersion = AppVersion;
  }
  // Comes after the version decision, so a new package has already gone through OnFirstEnterGame.
  GrayFix::Instance()->InitFixedFile();
  GrayFix::Instance()->RemoveUnfinishedUnpacks();

  ResourceManager* rm = Resources();
  if (!rm) {
    FailStartup("no resource manager for the package preload");
    return;
  }
  engine::Ref<GameEnter> self(this);
  // A false result means the preload could not begin, so the start-up is stopped here; otherwise
  // it goes on in OnPreloadDone.
  if (!rm->PreLoadInPakckage(PreloadCallBack([self] {
        if (GameEnter* e = self.get()) e->OnPreloadDone();
      })))
    FailStartup("the package preload found no resource index or panel table");
}

void GameEnter::OnPreloadDone() {
  // With no stored language the chain pauses at the choice, and the language panel resumes it by
  // calling begin_loading through the installed IStartupChain.
  if (engine::Prefs::GetString("Language").empty()) before_loading_setDefLanguage();
  else begin_loading();
}

void GameEnter::before_loading_setDefLanguage() {
  UIManager* ui = UIManager::Instance.get();
  if (!ui) {
    FailStartup("no panel manager (no \"UIRoot\") for the language choice");
    return;
  }
  // UILoading is not opened here, so LateUpdate keeps waiting while the player chooses.
  ui->OpenPanel("UIDialog");
  ui->OpenPanel("UISetDefLanguage");
}

void GameEnter::begin_loading() {
  // Start switches the background off when no language is stored; from here on it may be drawn
  // again.
  m_OnDraw = true;
  gameObject()->AddComponent<LanguageManager>();
  UIManager* ui = UIManager::Instance.get();
  if (!ui) {
    FailStartup("no panel manager (no \"UIRoot\") for the loading screen");
    return;
  }
  // LateUpdate waits for both of these panels to finish loading before it asks for the web
  // configuration.
  ui->OpenPanel("UILoading");
  ui->OpenPanel("UIDialog");
}

// ---- web configuration and patch list ----

void GameEnter::LoadWebConfig() {
  if (!config) {
    LogManager::LogError("GameEnter.LoadWebConfig: no local configuration");
    return;
  }
  RequestWebConfig(config->webGameConfig);
}

void GameEnter::RequestWebConfig(const std::string& url) {
  ResourceManager* rm = Resources();
  if (!rm) {
    LogManager::LogError("GameEnter: no resource manager to fetch " + url);
    return;
  }
  engine::Ref<GameEnter> self(this);
  // The URL travels along as the context, so OnEndLoad can repeat exactly the request that failed.
  rm->LoadUrl(url, engine::Variant(url), AsyncLoadUrlTextCallBack([self](engine::Variant context, std::string text) {
                if (GameEnter* e = self.get()) e->OnEndLoad(context, text);
              }));
}

void GameEnter::OnEndLoad(const engine::Variant& context, const std::string& text) {
  std::string error = "empty answer";
  std::shared_ptr<GameConfig> record = text.empty() ? nullptr : GameConfig::Parse(text, error);
  if (!record) {
    // Copied out of the context, because the retry runs after this call has returned.
    const std::string url = context.ToString();
    LogManager::LogWarning("web configuration " + url + ": " + error);
    engine::Ref<GameEnter> self(this);
    ShowConfirm(kRetryKey, [self, url] {
      if (GameEnter* e = self.get()) e->RequestWebConfig(url);
    });
    return;
  }
  serverConfig = std::move(record);
  // Applied before the memory check, so the addresses and flags are in place even when the device
  // is refused.
  ApplyServerConfig();
  if (engine::Application::platform() == engine::RuntimePlatform::Android &&
      engine::SystemInfo::systemMemorySize() <= kMinAndroidMemoryRefused) {
    // 1024 MB is refused and 1025 MB passes. Returning here leaves the patch list unrequested, so
    // the game is never started from this answer.
    ShowConfirm(kLowMemoryKey, [] { engine::Application::Quit(); });
    return;
  }
  RequestFixList();
}

void GameEnter::ApplyServerConfig() {
  const GameConfig& c = *serverConfig;
  using N = NetWorkManager;
  // SeverListUrl and defaultServerListUrl start out with the same address.
  N::SeverListUrl = c.ServerInfosUrl;
  N::defaultServerListUrl = c.ServerInfosUrl;
  N::guestIosServerListUrl = c.guestIosServerInfosUrl;
  N::kzServerListUrl = c.kzServerInfosUrl;
  N::yopaServerListUrl = c.yopaServerInfosUrl;
  N::friendServerListUrl = c.GetServerFrinedsInfoUrl;
  N::iosNewVersionUrl = c.ios_newversion_url;
  N::androidNewVersionUrl = c.android_newversion_url;
  N::auditingKzServerInfosUrl = c.auditingKzServerInfosUrl;
  N::auditingYopaServerInfosUrl = c.auditingYopaServerInfosUrl;
  N::auditingGuestServerInfosUrl = c.auditingGuestServerInfosUrl;
  // An empty optional never equals "1", so a missing key turns the flag off.
  N::TempRoleCanStepOver = c.TempRoleCanStepOver == "1";
  N::FBFriendsInfoURL = c.FBFriendsInfoURL;
  N::noticeUrl = c.noticeUrl;
  N::miniClientUrl = c.MiniClientUrl;
  N::miniClientPackageList = c.MiniClientPackageList;
  N::miniClientSize = c.MiniClientSize;
  StartupPorts::Settings().set_IsLowQulity(c.LowQulity == "1");
  LogManager::LogUrl = Or(c.LogUrl);
  // True only when the configuration names exactly this package's version, so packages with
  // another version are unaffected by it.
  IsAuditing = c.AuditingVersion && !c.AuditingVersion->empty() && *c.AuditingVersion == AppVersion;
  // "a|b" gives the two ids a and b. A missing or empty text leaves the list held so far
  // untouched.
  if (c.WhiteList && !c.WhiteList->empty()) WhiteList = engine::Split(*c.WhiteList, '|');
}

void GameEnter::RequestFixList() {
  ResourceManager* rm = Resources();
  if (!rm) {
    LogManager::LogError("GameEnter: no resource manager to fetch the patch list");
    return;
  }
  if (!serverConfig) {
    LogManager::LogError("GameEnter: no web configuration to take the patch list URL from");
    return;
  }
  if (!serverConfig->FixListUrl) LogManager::LogWarning("web configuration without \"FixListUrl\"");
  engine::Ref<GameEnter> self(this);
  // The scripts may replace or clear serverConfig while the list is on its way; the package base
  // URL of the configuration the list was asked for stands in when nothing replaced it.
  rm->LoadUrl(Or(serverConfig->FixListUrl), engine::Variant(),
              AsyncLoadUrlTextCallBack([self, resourceUrl = serverConfig->ResourceUrl](engine::Variant, std::string text) {
                if (GameEnter* e = self.get()) e->OnEndLoadFixList(text, resourceUrl);
              }));
}

void GameEnter::OnEndLoadFixList(const std::string& text, const GameConfig::Text& resourceUrlOfRequest) {
  if (text.empty()) {
    engine::Ref<GameEnter> self(this);
    // The retry takes the URL from serverConfig anew, so a configuration replaced in the meantime
    // is used.
    ShowConfirm(kRetryKey, [self] {
      if (GameEnter* e = self.get()) e->RequestFixList();
    });
    return;
  }
  FixList::Lines lines = FixList::SplitLines(text);
  if (!serverConfig)
    LogManager::LogWarning("GameEnter: the web configuration was cleared while the patch list was fetched; "
                           "the patch list keeps the package URL it was asked with");
  // The current configuration wins over the copy made at request time, which is used only if
  // serverConfig was cleared.
  GrayFix::Instance()->SetFixData(lines.edges, lines.fastFix,
                                  Or(serverConfig ? serverConfig->ResourceUrl : resourceUrlOfRequest));
  // Scripts can run LoadWebConfig again, which ends here once more; the flag keeps a second
  // GameStart from being added.
  if (FirstStartGame) {
    FirstStartGame = false;
    StartGame();
  }
}

void GameEnter::StartGame() { gameObject()->AddComponent<GameStart>(); }

// Asks a question with a single OK action. `onOk` runs only if the dialog could be shown, so
// without the panel neither a retry nor a quit follows.
void GameEnter::ShowConfirm(const char* key, std::function<void()> onOk) {
  const std::string text = UITools::GetString(key);
  UIDialog* dialog = UIDialog::Instance.get();
  if (!dialog) {
    // Without the dialog panel the question cannot be asked; at least the log shows it.
    LogManager::LogError("no dialog panel to show \"" + text + "\"");
    return;
  }
  dialog->ShowNaTil(static_cast<int32_t>(TypeofDialog::Confirm), true, std::move(onOk), nullptr, text,
                    UITools::GetString(kOkKey), "");
}

// Ids must match exactly, and without a list or an id the answer is false.
bool GameEnter::IsWhiteOpenId(const std::string& openid) const {
  if (!WhiteList || openid.empty()) return false;
  return std::find(WhiteList->begin(), WhiteList->end(), openid) != WhiteList->end();
}

// ---- the scripts' silent refresh ----

void GameEnter::DownloadConfigEx() {
  // Reads the local file again and then refreshes the web configuration from its URL. Unlike the
  // start-up path, failures are only logged and the player is not asked.
  ResourceManager* rm = Resources();
  if (!rm) {
    LogManager::LogError("GameEnter.DownloadConfigEx: no resource manager");
    return;
  }
  engine::Ref<GameEnter> self(this);
  rm->LoadTextInStreamingAssets(kLocalConfigFile, engine::Variant(),
                                AsyncLoadUrlTextCallBack([self](engine::Variant, std::string text) {
                                  GameEnter* e = self.get();
                                  if (!e) return;
                                  std::string error = "empty or unreadable";
                                  auto parsed = text.empty() ? nullptr : GameLocalConfig::Parse(text, error);
                                  if (parsed) {
                                    // Only the record is replaced; AppVersion and FixVersion keep
                                    // the values set at start-up.
                                    e->config = std::move(parsed);
                                  } else {
                                    // The configuration read at start-up still holds the URL.
                                    LogManager::LogError(std::string(kLocalConfigFile) + ": " + error +
                                                         "; the refresh keeps the configuration read before");
                                  }
                                  // Neither the file nor an earlier read gave a URL, so there is
                                  // nothing to refresh from.
                                  if (!e->config) return;
                                  e->RequestRefresh(e->config->webGameConfig);
                                }));
}

void GameEnter::RequestRefresh(const std::string& url) {
  ResourceManager* rm = Resources();
  if (!rm) {
    LogManager::LogError("GameEnter: no resource manager to refresh the web configuration from " + url);
    return;
  }
  // A refresh asked for while a retry waits replaces the retry.
  if (refreshRetry_) {
    // Cancelling the waiting retry keeps it from sending a second request for the same refresh
    // later.
    StopCoroutine(refreshRetry_);
    refreshRetry_ = {};
  }
  engine::Ref<GameEnter> self(this);
  rm->LoadUrl(url, engine::Variant(url), AsyncLoadUrlTextCallBack([self](engine::Variant context, std::string text) {
                if (GameEnter* e = self.get()) e->OnRefreshConfig(context.ToString(), text);
              }));
}

// Success only swaps serverConfig and does not run ApplyServerConfig, so the addresses copied to
// NetWorkManager stay as they were. Failure keeps the old record and schedules a retry.
void GameEnter::OnRefreshConfig(const std::string& url, const std::string& text) {
  std::string error = "empty answer";
  std::shared_ptr<GameConfig> record = text.empty() ? nullptr : GameConfig::Parse(text, error);
  if (record) {
    serverConfig = std::move(record);
    // The next failure after a success starts again with the shortest wait.
    refreshRetryDelay_ = kRefreshRetryFirst;
    // A retry still waiting for another failed refresh has nothing left to do.
    if (refreshRetry_) {
      StopCoroutine(refreshRetry_);
      refreshRetry_ = {};
    }
    return;
  }
  // Refreshes that were asked for together and fail together share one retry.
  if (refreshRetry_) {
    LogManager::LogWarning("web configuration refresh " + url + ": " + error + "; a retry is already waiting");
    return;
  }
  // The wait doubles with each scheduled retry up to the maximum: a first delay of 5 and a maximum
  // of 30 would give 5, 10, 20, 30 and then 30 again.
  const float wait = refreshRetryDelay_;
  refreshRetryDelay_ = std::min(refreshRetryDelay_ * 2, kRefreshRetryMax);
  LogManager::LogWarning("web configuration refresh " + url + ": " + error + "; next try in " +
                         std::to_string(static_cast<int>(wait)) + " s");
  refreshRetry_ = StartCoroutine(RetryRefreshAfter(wait, url, ++refreshRetryTicket_));
}

// The URL is taken by value because the coroutine outlives the call that started it.
engine::Routine GameEnter::RetryRefreshAfter(float seconds, std::string url, uint64_t ticket) {
  // Counted in real time, so a paused or slowed game clock does not hold the retry back.
  co_await engine::WaitForSecondsRealtime{seconds};
  // Only the retry that is still the pending one forgets the handle.
  if (ticket == refreshRetryTicket_) refreshRetry_ = {};
  // The handle was cleared first, so RequestRefresh does not try to stop the very coroutine it is
  // called from.
  RequestRefresh(url);
}

// ---- failure and drawing ----

void GameEnter::FailStartup(const std::string& reason) {
  // This flag keeps LateUpdate from taking further steps and makes OnGUI draw the fatal dialog
  // instead of the background.
  startupFailed = true;
  startupFailReason = reason;
  LogManager::LogError("start-up stopped: " + reason);
}

void GameEnter::OnGUI() {
  if (startupFailed) {
    DrawFatalDialog();
    return;
  }
  DrawBackground();
}

void GameEnter::DrawBackground() {
  engine::Texture2D* texture = m_BackgroundTexture.get();
  if (!texture || !m_OnDraw) return;
  const int settled = StartupPorts::Settings().frameWhenAfterInit();
  // Waits for the settings' initialisation frame plus an offset, in the same way as step 1.
  if (settled < 1 || engine::Time::frameCount() - settled < FrameOffsetToDrawBackground) return;
  if (!allCgHasFinished && StartDownConfig) return;
  const float sw = static_cast<float>(engine::Screen::width());
  const float sh = static_cast<float>(engine::Screen::height());
  // Rules out the divisions by zero below, since these sizes or their ratios are used as divisors.
  if (m_UIRootSize.x <= 0 || sw <= 0 || texture->width() <= 0 || texture->height() <= 0) return;
  const float ratio = m_UIRootSize.y / m_UIRootSize.x;
  // The height follows the UI root's shape but never exceeds the screen. For a 1280x720 root the
  // ratio is 0.5625: a 1920x1080 screen gives the full 1080, a 1600x1200 screen gives 900 and so
  // 150 free above and below.
  const float height = ratio >= sh / sw ? sh : ratio * sw;
  // The width keeps the texture's own proportions and may pass the screen edges: at height 1080 a
  // 1024x512 texture is 2160 wide, so on a 1920 screen it starts at -120.
  const float width = height / (static_cast<float>(texture->height()) / static_cast<float>(texture->width()));
  engine::GUI::DrawTexture(engine::Rect((sw - width) / 2, (sh - height) / 2, width, height), texture->name());
}

// An empty text or the key itself counts as no translation, so the built-in text keeps the dialog
// readable when the start-up failed before any language was loaded.
std::string GameEnter::FatalDialogText(const char* key, const char* builtIn) {
  std::string text = UITools::GetString(key);
  return text.empty() || text == key ? std::string(builtIn) : text;
}

void GameEnter::DrawFatalDialog() {
  const float sw = static_cast<float>(engine::Screen::width());
  const float sh = static_cast<float>(engine::Screen::height());
  const float w = 600, h = 240;
  // Centred on the screen: at 1920x1080 the box starts at 660, 420 and its button at 885, 570.
  const engine::Rect box((sw - w) / 2, (sh - h) / 2, w, h);
  engine::GUI::Box(box, FatalDialogText(kFatalConfigKey, kFatalConfigText));
  // Button both draws and reports the press, so this has to run in every OnGUI call while the
  // failure stands.
  if (engine::GUI::Button(engine::Rect(box.x + (w - 150) / 2, box.y + h - 90, 150, 60),
                          FatalDialogText(kOkKey, kOkText)))
    engine::Application::Quit();
}

// ---- script-visible members ----

namespace {

void RegisterGameEnter() {
  using engine::LuaRead;
  using engine::LuaWrite;
  using E = GameEnter;
  engine::Reflect<GameEnter>()
      .StaticProp("Instance", [] { return E::Instance.get(); }, [](E* e) { E::Instance = e; })
      .StaticField("CheckInfo", &E::CheckInfo)
      .Static("ShowAllServers", [] { return E::ShowAllServers(); })
      .Field("InGame", &E::InGame, engine::Serialized | LuaRead | LuaWrite)
      .Field("AppVersion", &E::AppVersion, LuaRead | LuaWrite)
      .Field("FixVersion", &E::FixVersion, LuaRead | LuaWrite)
      .Prop("config", [](E& e) { return e.config; },
            [](E& e, std::shared_ptr<GameLocalConfig> c) { e.config = std::move(c); })
      .Prop("serverConfig", [](E& e) { return e.serverConfig; },
            [](E& e, std::shared_ptr<GameConfig> c) { e.serverConfig = std::move(c); })
      .Field("IsAuditing", &E::IsAuditing, LuaRead | LuaWrite)
      .Prop("cgPlayer", [](E& e) { return e.cgPlayer; },
            [](E& e, std::shared_ptr<ICGPlayer> p) { e.cgPlayer = std::move(p); })
      .Prop("m_BackgroundTexture", [](E& e) { return e.m_BackgroundTexture.get(); },
            [](E& e, engine::Texture2D* t) { e.m_BackgroundTexture = t; })
      .Field("m_UIRootSize", &E::m_UIRootSize, engine::Serialized | LuaRead | LuaWrite)
      .Prop(
          "WhiteList",
          [](E& e) {
            // A missing list reads as nil, which scripts can tell from an empty one.
            if (!e.WhiteList) return engine::Variant();
            engine::VariantArray list;
            for (const std::string& id : *e.WhiteList) list.emplace_back(id);
            return engine::Variant(std::move(list));
          },
          [](E& e, std::vector<std::string> list) { e.WhiteList = std::move(list); })
      .Method("LoadWebConfig", &E::LoadWebConfig)
      .Method("OnSkipCg", &E::OnSkipCg)
      .Method("DownConfig", &E::DownConfig)
      .Method("OnLoadLocalConfig", [](E& e, std::string text) { e.OnLoadLocalConfig(text); })
      .Method("before_loading_setDefLanguage", &E::before_loading_setDefLanguage)
      .Method("begin_loading", &E::begin_loading)
      .Method("DownloadConfigEx", &E::DownloadConfigEx)
      .Method("IsWhiteOpenId", [](E& e, std::string openid) { return e.IsWhiteOpenId(openid); });
}

}  // namespace

// ICGPlayer is registered before GameEnter, whose `cgPlayer` property hands such objects to
// scripts.
void ReflectGameEnter() {
  // The video player's own members are its own; the start-up only hands it around.
  engine::Reflect<ICGPlayer>();
  RegisterGameEnter();
}
