/*
 * Drives the loading screen as a small state machine kept in curState. The Begin methods choose a
 * mode, reset the bars and show the panel, and OnUpdate then moves the bars from the source that
 * fits the mode: the level load, the patch run, GameStart's progress or plain elapsed time. A
 * level load passes by itself from LoadingLevel to LoadingRes and stays there until EndLoading is
 * called, after which the bar fills up, the panel hides and the scripts are told. Widgets are
 * looked up once in OnLoadFinish, and a missing one is skipped wherever it is used.
 */
#include "startup/LoadingPanel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/sys/Random.h"
#include "engine/text/Format.h"
#include "resource/GrayFix.h"
#include "resource/ResourceManager.h"
#include "startup/GameEnter.h"
#include "startup/GameStart.h"
#include "startup/LoadingTipsConfig.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIWidget.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

constexpr float kBytesPerMegabyte = 1048576.0f;

float Now() { return engine::Time::realtimeSinceStartup(); }

// Megabytes cut down to one decimal.
float CutMegabytes(int64_t bytes) {
  // Cutting instead of rounding never shows more than has arrived: 1600000 bytes are about 1.526
  // MB, so 15.26 is floored to 15 and the result is 1.5.
  return std::floor(static_cast<float>(bytes) / kBytesPerMegabyte * 10.0f) / 10.0f;
}

template <class T>
engine::Ref<T> FindChild(engine::GameObject* root, const char* name) {
  engine::GameObject* go = UITools::FindGameObject(root, name);
  // A missing object and a missing component both give an empty reference, which the users test
  // before each access.
  return go ? engine::Ref<T>(go->GetComponent<T>()) : engine::Ref<T>();
}

void CallLua(const char* name) {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction(name);
  } catch (const std::exception& e) {
    // A script error is logged and swallowed, so it cannot interrupt showing or hiding the panel.
    LogManager::LogError(std::string(name) + ": " + e.what());
  }
}

engine::GameObject* ObjectOf(const engine::Ref<toolkit::UILabel>& label) {
  toolkit::UILabel* l = label.get();
  return l ? l->gameObject() : nullptr;
}

void Fill(const engine::Ref<toolkit::UILabel>& label, const std::string& key) { UITools::FillLabel(label.get(), key); }

}  // namespace

void LoadingPanel::SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void LoadingPanel::SetActive(const engine::Ref<toolkit::UILabel>& label, bool on) { SetActive(ObjectOf(label), on); }

void LoadingPanel::OnOpen() {
  UIPanelBase::OnOpen();
  Instance = this;
}

void LoadingPanel::OnLoadFinish() {
  UIPanelBase::OnLoadFinish();
  engine::GameObject* root = gameObject();
  // The lookups have to come before SetLable, LoadTex and LoadEffect below, which work on these
  // references and would silently do nothing without them.
  downloadStateLabel = FindChild<toolkit::UILabel>(root, "downloadStateLabel");
  versionLabel = FindChild<toolkit::UILabel>(root, "versionLabel");
  downloadSpeedLabel = FindChild<toolkit::UILabel>(root, "downloadSpeedLabel");
  tipsLable = FindChild<toolkit::UILabel>(root, "promptLabel");
  percentLabel = FindChild<toolkit::UILabel>(root, "LoadingPercent");
  gameStateLabel = FindChild<toolkit::UILabel>(root, "gameStateLabel");
  downloadSlider = FindChild<toolkit::UIProgressBar>(root, "Slider");
  loadLevelSlider = FindChild<toolkit::UIProgressBar>(root, "SliderMap");
  bgTexture = FindChild<toolkit::UITexture>(root, "BgTexture");
  BlackGround = UITools::FindGameObject(root, "BlackGround");
  SetActive(BlackGround.get(), false);
  if (auto* s = downloadSlider.get()) s->set_value(0);
  if (auto* s = loadLevelSlider.get()) s->set_value(0);
  if (auto* l = percentLabel.get()) l->set_text("");
  SetLable(LoadingType::None);
  LoadTex(BgTextType::Base);
  LoadEffect();
}

void LoadingPanel::OnClose() { UIPanelBase::OnClose(); }

void LoadingPanel::OnShow() {
  CallLua("OnShowLoadingPanel");
  UIPanelBase::OnShow();
}

void LoadingPanel::OnHide() {
  UIPanelBase::OnHide();
  // The picture is changed while the panel is hidden, so the next loading opens with a new one and
  // no swap is seen.
  LoadTex(BgTextType::RondomLoading);
}

float LoadingPanel::SliderValue() const {
  // The level bar doubles as the store of the current progress: SetSliderValue writes both bars,
  // but only this one is read back. Without it every frame starts again from 0.
  toolkit::UIProgressBar* s = loadLevelSlider.get();
  return s ? s->value() : 0.0f;
}

void LoadingPanel::SetSliderValue(float v) {
  if (auto* s = downloadSlider.get()) s->set_value(v);
  if (auto* s = loadLevelSlider.get()) s->set_value(v);
  // The percentage is rounded up, so 0.421 shows as 43% and 0.995 already as 100%.
  if (auto* l = percentLabel.get()) l->set_text(std::to_string(static_cast<int>(std::ceil(v * 100.0f))) + "%");
}

void LoadingPanel::OnUpdate() {
  float v = SliderValue();
  const float now = Now();
  // A zero time means that no update has run yet; the step is then 0 instead of the whole time
  // since the application started.
  const float dt = LastUpdateLoadingTime != 0 ? now - LastUpdateLoadingTime : 0.0f;
  LastUpdateLoadingTime = now;
  const float creep = v + kCreepPerSecond * dt;
  switch (curState) {
    case LoadingType::Fix:
      RefreshFixFigures(now);
      break;
    case LoadingType::LoadingLevel: {
      ResourceManager* rm = ResourceManager::Instance.get();
      float p = rm ? rm->GetLoadLevelProcess() : 0.0f;
      // From 0.99 on the level counts as loaded. Setting p to 1 lifts the bar to at least one half
      // in this frame, and LoadingRes creeps on from there.
      if (p >= 0.99f) {
        curState = LoadingType::LoadingRes;
        timeBeginLoadingRes = now;
        p = 1;
      }
      // The level load fills only the first half of the bar, and the slow creep wins when it is
      // ahead: p = 0.6 gives 0.3, but a creep of 0.35 stays at 0.35. The bar therefore does not
      // fall back when the load reports little.
      SetSliderValue(std::max(p * 0.5f, std::min(1.0f, creep)));
      break;
    }
    case LoadingType::LoadingRes:
      SetSliderValue(std::min(1.0f, creep));
      break;
    case LoadingType::EndLoading: {
      const float elapsed = now - EndLoadingTime;
      if (elapsed > EndLoadingDelay) {
        ShowPanel(false);
        // The flag is read before the callback so that a change made by the scripts can be told
        // from the old value afterwards.
        const bool normalBefore = NormalLoading;
        CallLua("OnHideLoadingPanel");
        // The scripts may start the next loading from the callback, or ask for a black cover
        // behind it: their change stands, the finish resets only what they left alone.
        if (curState == LoadingType::EndLoading) {
          curState = LoadingType::None;
          SetSliderValue(1);
        }
        if (NormalLoading == normalBefore) NormalLoading = true;
        break;
      }
      // At the delay's end the bar is full, whatever the float sum would give.
      const float P = ProgressWhenEndLoading;
      // The rest of the bar is filled evenly over the delay: starting from 0.6, half the delay
      // gives 0.6 + 0.5 * 0.4 = 0.8.
      SetSliderValue(elapsed >= EndLoadingDelay ? 1.0f : P + elapsed / EndLoadingDelay * (1.0f - P));
      break;
    }
    case LoadingType::GameInit:
      // The bar follows GameStart in steps of at most kGameInitStep per frame and stops at its
      // progress, so a jump between two states appears as a glide. It does not move back if the
      // bar is already ahead.
      if (v < GameStart::fLoadProgress) v = std::min(v + kGameInitStep, GameStart::fLoadProgress);
      SetSliderValue(v);
      break;
    case LoadingType::None:
    case LoadingType::Begin:
    case LoadingType::Copy:
      break;
  }
}

void LoadingPanel::RefreshFixFigures(float now) {
  // The figures change at most once a second, although OnUpdate calls this every frame in the Fix
  // state.
  if (now - lastUpdateFixTime < 1.0f) return;
  lastUpdateFixTime = now;
  const GrayFix& run = *GrayFix::Instance();
  const float current = CutMegabytes(run.CurDownLoadSize);
  const float total = CutMegabytes(run.AllDownLoadSize);
  UITools::FillLabel(downloadSpeedLabel.get(), "DownLoad",
                     engine::Format("{0},{1},{2},{3}", run.FinishFixCount + 1, run.NeedFixCount, current, total));
  // A total below a tenth of a megabyte is cut to 0; the bar is then left as it is and the
  // division is avoided.
  if (total > 0.00001f) SetSliderValue(current / total);
  SetCurGameVersion(GameVersionType::FixVersion);
}

void LoadingPanel::SetLable(LoadingType type) {
  const char* stateKey = nullptr;
  switch (type) {
    case LoadingType::None:
    case LoadingType::Begin:
    case LoadingType::Copy:
    case LoadingType::Fix: {
      // The four modes share one layout with the download bar; only Fix adds the download state
      // and speed lines.
      const bool fix = type == LoadingType::Fix;
      SetActive(downloadStateLabel, fix);
      SetActive(downloadSpeedLabel, fix);
      if (auto* s = downloadSlider.get()) SetActive(s->gameObject(), true);
      if (auto* s = loadLevelSlider.get()) SetActive(s->gameObject(), false);
      SetActive(tipsLable, false);
      SetActive(gameStateLabel, true);
      if (type == LoadingType::None) SetActive(versionLabel, false);
      SetCurGameVersion(fix ? GameVersionType::FixVersion : GameVersionType::CurVersion);
      stateKey = type == LoadingType::None    ? "GameStarting"
                 : type == LoadingType::Begin ? "CheckingNewVersion"
                 : type == LoadingType::Copy  ? "GameCopying"
                                              : "FixDownLoad";
      break;
    }
    case LoadingType::LoadingLevel:
    case LoadingType::GameInit:
      SetActive(downloadStateLabel, false);
      SetActive(downloadSpeedLabel, false);
      // showGameState chooses between two layouts: the download bar with the state line, or the
      // level bar with the tips.
      if (auto* s = downloadSlider.get()) SetActive(s->gameObject(), showGameState);
      if (auto* s = loadLevelSlider.get()) SetActive(s->gameObject(), !showGameState);
      SetActive(tipsLable, !showGameState);
      SetActive(gameStateLabel, showGameState);
      SetActive(versionLabel, showGameState);
      SetCurGameVersion(GameVersionType::CurVersion);
      stateKey = type == LoadingType::LoadingLevel ? "GameLoadingLevel" : "GameStarting";
      break;
    case LoadingType::LoadingRes:
    case LoadingType::EndLoading:
      // These two states continue a loading that is already on screen, so its labels stay as they
      // are.
      return;
  }
  Fill(gameStateLabel, stateKey);
}

void LoadingPanel::SetCurGameVersion(GameVersionType type) { FillGameVersionLabel(versionLabel.get(), type); }

void LoadingPanel::ShowGameStateLabel(bool show) {
  // The flag is kept for later: the bars and the tips follow it only when SetLable next runs for a
  // level load or the game init.
  showGameState = show;
  SetActive(versionLabel, show);
  SetActive(gameStateLabel, show);
}

void LoadingPanel::ShowPanel(bool show) {
  UIManager* ui = UIManager::Instance.get();
  // The manager is used only if the panel it holds under this name is this very object; otherwise
  // the call would switch another panel or none, so the panel shows or hides itself.
  if (ui && ui->GetPanel(kPanelName) == this)
    ui->ShowHide(kPanelName, show);
  else
    ShowHide(show);
}

void LoadingPanel::BeginMode(LoadingType type) {
  // The update time is reset too, so the first creep step covers only the time since this call and
  // not the whole pause since the last loading.
  timeBeginLoading = LastUpdateLoadingTime = Now();
  curState = type;
  SetSliderValue(0);
  SetActive(BlackGround.get(), !NormalLoading);
  ShowPanel(true);
  SetLable(type);
  // This has to follow SetLable, which may switch the tips on, because SetTips hides them again
  // when there is no tips table.
  SetTips();
}

void LoadingPanel::BeginGameInit() { BeginMode(LoadingType::GameInit); }

void LoadingPanel::BeginLoading() {
  BeginMode(LoadingType::LoadingLevel);
  // The level progress starts from 0, not from the previous scene's finished load.
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->mAsync.reset();
}

void LoadingPanel::BenginFix() {
  // The patch screen does not go through BeginMode: it sets no tips and takes the black cover away
  // whatever NormalLoading says.
  curState = LoadingType::Fix;
  SetSliderValue(0);
  SetActive(BlackGround.get(), false);
  ShowPanel(true);
  SetLable(LoadingType::Fix);
}

void LoadingPanel::BeginCopy() {
  curState = LoadingType::Copy;
  SetSliderValue(0);
  SetActive(BlackGround.get(), false);
  ShowPanel(true);
  SetLable(LoadingType::Copy);
}

void LoadingPanel::EndLoading() {
  curState = LoadingType::EndLoading;
  EndLoadingTime = Now();
  // The value and the time are recorded here as the starting point from which OnUpdate fills the
  // bar; the panel is not hidden until the delay has passed.
  ProgressWhenEndLoading = SliderValue();
}

void LoadingPanel::SetLoadingTexList(const std::vector<std::string>& strList) { LoadingTexture = strList; }

void LoadingPanel::LoadTex(BgTextType type) {
  // The panel destroys the picture it showed last before it loads another, so it holds at most one
  // at a time.
  if (engine::Texture* old = shownTexture_.get()) engine::Object::DestroyImmediate(old);
  shownTexture_.reset();
  toolkit::UITexture* widget = bgTexture.get();
  if (!widget) return;
  std::string path = kBaseTexture;
  // An empty list falls back to the base picture, which also keeps the random range from being
  // empty.
  if (type == BgTextType::RondomLoading && !LoadingTexture.empty()) {
    const int pick = engine::Random::Shared().Range(0, static_cast<int>(LoadingTexture.size()));
    path = LoadingTexture[static_cast<std::size_t>(pick)];
  }
  ResourceManager* rm = ResourceManager::Instance.get();
  auto* texture = rm ? dynamic_cast<engine::Texture*>(rm->LoadNow(path)) : nullptr;
  // A failed load sets null on purpose, since the widget would otherwise keep pointing at the
  // texture destroyed above.
  widget->set_mainTexture(texture);
  shownTexture_ = texture;
}

void LoadingPanel::LoadEffect() {
  // The scripts can call this again, so the previous effect is removed first and effects do not
  // pile up on the bar.
  if (engine::GameObject* old = SliderEffect.get()) engine::Object::DestroyImmediate(old);
  SliderEffect.reset();
  ResourceManager* rm = ResourceManager::Instance.get();
  auto* templ = rm ? dynamic_cast<engine::GameObject*>(rm->LoadNow(kEffectTemplate)) : nullptr;
  toolkit::UIProgressBar* bar = loadLevelSlider.get();
  if (!templ || !bar) return;
  engine::GameObject* sprite = UITools::FindGameObject(bar->gameObject(), "Sprite");
  engine::GameObject* foreground = UITools::FindGameObject(bar->gameObject(), "Foreground");
  auto* widget = foreground ? foreground->GetComponent<toolkit::UIWidget>() : nullptr;
  // The effect needs both the sprite to hang on and the foreground widget; this is checked before
  // instantiating, so no unattached copy is left behind.
  if (!sprite || !widget) return;
  engine::GameObject* effect = engine::Instantiate(templ);
  if (!effect) return;
  UITools::addUIEffect(effect, sprite->transform(), widget);
  SliderEffect = effect;
}

void LoadingPanel::SetTips() {
  toolkit::UILabel* tips = tipsLable.get();
  if (!tips) return;
  // The local shared pointer keeps the table alive through the loop even if the static one is
  // replaced meanwhile.
  const std::shared_ptr<LoadingTipsConfig> table = LoadingTipsConfig::Instance;
  if (!table) {
    tips->gameObject()->SetActive(false);
    return;
  }
  const int32_t level = StartupPorts::SceneManagerHost().MainPlayerLevel();
  for (const auto& [id, row] : table->GetAllTab()) {
    auto* tab = dynamic_cast<const LoadingTipsTab*>(row.get());
    // Rows of another type or level are passed over; if none matches, the label keeps the text it
    // had.
    if (!tab || tab->Level != level) continue;
    UITools::FillLabel(tips->gameObject(), UITools::GetString("Asia_C_4"));
    return;
  }
}

// The loading screen with its enums, and its native panel.
void ReflectLoadingPanel() {
  engine::ReflectEnum<LoadingType>("LoadingType", {{"None", LoadingType::None},
                                                   {"Begin", LoadingType::Begin},
                                                   {"Copy", LoadingType::Copy},
                                                   {"Fix", LoadingType::Fix},
                                                   {"LoadingLevel", LoadingType::LoadingLevel},
                                                   {"LoadingRes", LoadingType::LoadingRes},
                                                   {"EndLoading", LoadingType::EndLoading},
                                                   {"GameInit", LoadingType::GameInit}});
  engine::ReflectEnum<BgTextType>("BgTextType", {{"Base", BgTextType::Base}, {"RondomLoading", BgTextType::RondomLoading}});
  using P = LoadingPanel;
  // The scripts look methods up by these strings, so the spellings, "BenginFix" included, must
  // stay as they are.
  engine::Reflect<LoadingPanel>()
      .Enum<GameVersionType>("GameVersionType", {{"CurVersion", GameVersionType::CurVersion},
                                                 {"FixVersion", GameVersionType::FixVersion}})
      .StaticProp("Instance", [] { return LoadingPanel::Instance.get(); }, [](P* p) { LoadingPanel::Instance = p; })
      .Field("NormalLoading", &P::NormalLoading, engine::LuaRead | engine::LuaWrite)
      .Method("OnOpen", &P::OnOpen)
      .Method("OnLoadFinish", &P::OnLoadFinish)
      .Method("OnUpdate", &P::OnUpdate)
      .Method("OnClose", &P::OnClose)
      .Method("LoadEffect", &P::LoadEffect)
      .Method("BeginLoading", &P::BeginLoading)
      .Method("BeginGameInit", &P::BeginGameInit)
      .Method("EndLoading", &P::EndLoading)
      .Method("BeginCopy", &P::BeginCopy)
      .Method("BenginFix", &P::BenginFix)
      .Method("SetCurGameVersion", &P::SetCurGameVersion)
      .Method("ShowGameStateLabel", &P::ShowGameStateLabel)
      .Method("LoadingStateIsNone", &P::LoadingStateIsNone)
      .Method("SetLoadingTexList", &P::SetLoadingTexList);
  // The factory lets the panel be created by name as a native component on the object it is given.
  UiPorts::SetNativePanel(LoadingPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<LoadingPanel>(); });
}
