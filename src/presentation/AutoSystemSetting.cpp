/*
 * Adapts presentation to the device and the crowd with three components. The first samples the
 * frame rate during connected play and, when the mean of a round is low, offers cheaper settings
 * in a dialog; the answer arrives later through callbacks. Its dialog flags live in Dialogs,
 * outside the instance, so callbacks can reach them without the component. The second switches a
 * low-distance camera mode by player count, with a hold time before it goes back. The third
 * stretches listed objects to the screen's aspect ratio, starting from their recorded scales.
 */
#include "presentation/AutoSystemSetting.h"

#include <utility>

#include "core/ConstDefine.h"
#include "core/LuaClient.h"
#include "core/MapConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "presentation/CameraLayer.h"
#include "presentation/SystemSetting.h"
#include "scene/SceneManager.h"
#include "toolkit/ToolkitUtil.h"
#include "ui/LanguageConfig.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogFamily.h"
#include "ui/UIManager.h"

namespace {

// A dialog text of the language table; a missing row shows its key, as localised text does.
std::string Text(const char* key) {
  if (const LanguageConfig* table = LanguageConfig::Instance.get())
    if (auto row = table->GetTab(key)) return row->Text;
  return key;
}

void ShowYesNo(const char* textKey, std::function<void()> yes, std::function<void()> no) {
  UIDialog* dialog = UIDialog::Instance.get();
  if (!dialog) return;
  dialog->ShowNaTil(static_cast<int32_t>(TypeofDialog::yesNo), true, std::move(yes), std::move(no), Text(textKey), Text("ok"),
                    Text("cancel"));
}

// After a refusal Update makes no more offers: it either still finds IsShow raised or, following
// AskLowest, sees IsShowEnd and disables the component.
void Decline() { AutoSystemSetting::Dialogs.value().IsShowEnd = true; }

}  // namespace

// --- the frame-rate watchdog ---

void AutoSystemSetting::Awake() {
  Instance = this;
  // Both conditions must hold, as low quality at a higher resolution still leaves a step down to
  // offer.
  IsLowSetting = SystemSetting::IsLowSetting() && SystemSetting::GetCurResolution() == 0;
  // The start lies 30 s ahead, so the first sample waits for those 30 s plus kSampleGap. The timer
  // begins at kWait and needs only one more frame to pass its own test.
  StartTimePer = engine::Time::time() + 30;
  timer = kWait;
  FpsCheckCount = 0;
  IsTempRole = false;
  // No Lua client, an empty result or a value that is not a Bool leaves IsTempRole false.
  if (LuaClient* lua = LuaClient::Instance.get())
    if (auto results = lua->CallFunction("IsTempRoleState"); results && !results->empty())
      if ((*results)[0].kind() == engine::VariantKind::Bool) IsTempRole = (*results)[0].ToBool();
  if (IsTempRole) tempAllFps.emplace();
}

void AutoSystemSetting::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void AutoSystemSetting::OnSystemSetting() {
  // Worked out again because the settings have just changed: at the lowest ones Update stops at
  // its first test. The samples go too, so that rates from old and new settings never share a
  // mean.
  IsLowSetting = SystemSetting::IsLowSetting() && SystemSetting::GetCurResolution() == 0;
  ResetSampling();
}

void AutoSystemSetting::ResetSampling() {
  StartTimePer = engine::Time::time();
  FpsCheckCount = 0;
  AllFps.clear();
}

void AutoSystemSetting::Update() {
  if (IsLowSetting || Dialogs.value().IsShow) return;
  if (Dialogs.value().IsShowEnd) {
    set_enabled(false);
    return;
  }
  const SceneManager* scene = SceneManager::Instance.get();
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  // Returning before the timer grows means that the wait after an accepted offer counts only
  // connected play in a loaded scene.
  if (!scene || scene->IsLoading || !net || net->CurState() != SocketState::Connected) return;
  const float dt = engine::Time::deltaTime();
  timer += dt;
  const float now = engine::Time::time();
  if (now - StartTimePer > kSampleGap && timer > kWait) {
    StartTimePer = now;
    ++FpsCheckCount;
    // A sample is the rate of one frame, not an average: a dt of 0.03 s gives 33, and a dt of zero
    // counts as 0.
    AllFps.push_back(dt > 0 ? static_cast<int32_t>(1.0f / dt) : 0);
  }
  if (FpsCheckCount < kSamples) return;
  Evaluate();
}

// Mean of the samples without the kDropped lowest. Each pass of a partial bubble sort carries the
// smallest remaining value to the tail, so the list is reordered in place. If two are dropped, 30,
// 10, 40, 20, 50 becomes 40, 30, 50, 20, 10 and gives 120 / 3 = 40.
int32_t AutoSystemSetting::BestMean(std::vector<int32_t>& samples) {
  const int32_t count = static_cast<int32_t>(samples.size());
  // Keeps the divisor below above zero.
  if (count <= kDropped) return 0;
  for (int32_t pass = 0; pass < kDropped; ++pass)
    for (int32_t i = 0; i < count - 1 - pass; ++i)
      if (samples[static_cast<std::size_t>(i)] < samples[static_cast<std::size_t>(i + 1)])
        std::swap(samples[static_cast<std::size_t>(i)], samples[static_cast<std::size_t>(i + 1)]);
  int32_t sum = 0;
  for (int32_t i = 0; i < count - kDropped; ++i) sum += samples[static_cast<std::size_t>(i)];
  return sum / (count - kDropped);
}

void AutoSystemSetting::Evaluate() {
  const int32_t mean = BestMean(AllFps);
  // Means are gathered only until GetRecommendSetting stores this preference.
  if (IsTempRole && !engine::Prefs::HasKey("IsFirstTempRole") && tempAllFps) tempAllFps->push_back(mean);
  // At most one offer per round: first resolution 2 down to 1, then the quality level, and last
  // the lowest settings for low quality at a resolution other than 0.
  if (mean <= kSlowFps) {
    const int32_t resolution = SystemSetting::GetCurResolution();
    if (resolution == 2) {
      AskLowerResolution();
    } else if (!SystemSetting::IsLowSetting()) {
      AskLowerQuality();
    } else if (resolution != 0) {
      AskLowest();
    }
  }
  ResetSampling();
}

void AutoSystemSetting::AskLowerResolution() {
  Dialogs.value().IsShow = true;
  // The answer may come after this component is gone, so the callback checks the reference at each
  // use; the setting and the shared flag change either way.
  engine::Ref<AutoSystemSetting> self(this);
  ShowYesNo(
      "auto_setting_2",
      [self] {
        // Holds back new samples until kWait has passed again under the new settings.
        if (AutoSystemSetting* w = self.get()) w->timer = 0;
        SystemSetting::SetScreenResolution(1);
        Dialogs.value().IsShow = false;
        // Must follow SetScreenResolution, since it reads the current resolution back.
        if (AutoSystemSetting* w = self.get()) w->OnSystemSetting();
        RefreshSettingsPanel();
      },
      &Decline);
}

void AutoSystemSetting::AskLowerQuality() {
  Dialogs.value().IsShow = true;
  engine::Ref<AutoSystemSetting> self(this);
  ShowYesNo(
      "auto_setting",
      [self] {
        if (AutoSystemSetting* w = self.get()) w->timer = 0;
        const int32_t selected = engine::Prefs::GetInt("SelectType", 0);
        const int32_t resolution = SystemSetting::GetCurResolution();
        const int32_t view = SystemSetting::GetCurSceneView();
        const std::vector<int32_t>& roles = ConstDefine::ConstValue::RoleCount;
        // One level down per acceptance: 3 becomes 2 with roles[1], and 2 becomes 1 with roles[0],
        // so RoleCount needs at least two entries. Resolution and view are passed through
        // unchanged; other values of SelectType change no setting.
        if (selected == 3) {
          engine::Prefs::SetInt("SelectType", 2);
          SystemSetting::SetSystemSetting(resolution, roles[1], 1, view, true, true, false, true, true, false, false, false,
                                          false, false);
        } else if (selected == 2) {
          engine::Prefs::SetInt("SelectType", 1);
          SystemSetting::SetSystemSetting(resolution, roles[0], 0, view, false, false, false, false, false, false, false,
                                          false, false, false);
        }
        Dialogs.value().IsShow = false;
        RefreshSettingsPanel();
      },
      &Decline);
  // Runs as soon as the offer is made, without waiting for the answer.
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("SystemSettingPanel.SendSystemData", true);
}

void AutoSystemSetting::AskLowest() {
  // This dialog does not hold the sampling: it may be offered again after ten more samples.
  engine::Ref<AutoSystemSetting> self(this);
  ShowYesNo(
      "auto_setting_2",
      [self] {
        if (AutoSystemSetting* w = self.get()) w->timer = 0;
        SystemSetting::SetLowSystemSetting();
        RefreshSettingsPanel();
      },
      &Decline);
}

void AutoSystemSetting::RefreshSettingsPanel() {
  const UIManager* ui = UIManager::Instance.get();
  if (!ui || !ui->IsPanelOpen("SystemSetting")) return;
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("SystemSettingPanel.RefrashSetting");
}

void AutoSystemSetting::GetRecommendSetting() {
  IsTempRole = false;
  // Together with the cleared IsTempRole this ends the gathering of means in Evaluate.
  engine::Prefs::SetInt("IsFirstTempRole", 1);
  const int32_t n = tempAllFps ? static_cast<int32_t>(tempAllFps->size()) : 0;
  if (n == 0) {
    engine::Prefs::SetInt("RecommendType", 2);
    return;
  }
  // The first mean stays out of the sum but counts in n.
  int32_t sum = 0;
  for (int32_t i = 1; i < n; ++i) sum += (*tempAllFps)[static_cast<std::size_t>(i)];
  // Means of 60, 45 and 45 give 90 / 3 = 30 and so type 2. A result of 0 stores nothing.
  const int32_t m = sum / n;
  if (m > 50) engine::Prefs::SetInt("RecommendType", 3);
  else if (m >= 26) engine::Prefs::SetInt("RecommendType", 2);
  else if (m >= 1) engine::Prefs::SetInt("RecommendType", 1);
}

// --- crowd mode ---

void RoleLowQuality::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void RoleLowQuality::Update() {
  const SceneManager* scene = SceneManager::Instance.get();
  const MapConfig* maps = MapConfig::Instance.get();
  if (!scene || !maps) return;
  const std::shared_ptr<MapTab> row = maps->GetTab(scene->MapId);
  const float now = engine::Time::time();
  // The hold runs from the last switch in either direction and delays only the way back; low
  // quality is switched on at once. This stops flicker when the player count hovers around kCrowd.
  const bool held = now - lastCheckTime > kHold;
  if (row && static_cast<int32_t>(scene->allPlayers.Count()) > kCrowd) {
    // A map marked kAlwaysFullDetail never enters low quality here, and leaves it after the hold
    // even while crowded.
    if (row->map_detail_type != kAlwaysFullDetail) {
      if (!IsLowQuality) Switch(true);
    } else if (IsLowQuality && held) {
      Switch(false);
    }
  } else if (IsLowQuality && held) {
    Switch(false);
  }
}

void RoleLowQuality::Switch(bool low) {
  lastCheckTime = engine::Time::time();
  IsLowQuality = low;
  if (CameraLayer* layers = CameraLayer::Instance.get()) layers->SetPlayerCountLowDistance(low);
}

// --- aspect fitting ---

void CParticleResolution::Start() {
  // Scales are recorded once, before the first Apply changes them. Every later Apply starts from
  // these values, so repeated calls do not add up.
  m_objectVectorList.clear();
  for (const engine::Ref<engine::GameObject>& go : m_objectlist)
    if (engine::GameObject* object = go.get()) m_objectVectorList.emplace_back(go, object->transform()->localScale());
  Apply();
  m_IsCreated = true;
}

void CParticleResolution::OnEnable() {
  // Before Start has run there are no recorded scales to work from.
  if (m_IsCreated) Apply();
}

void CParticleResolution::Apply() {
  const engine::Vector2 screen = toolkit::ToolkitUtil::screenSize();
  // The screen's aspect relative to the norm's; a zero height gives the neutral 1. If the norm
  // were 1280 x 720, a 2400 x 1080 screen would give 1.25 and widen x by that, while 1024 x 768
  // would give 0.75 and stretch y by 1 / 0.75, about 1.33.
  m_currentHeightResolution = screen.y > 0 ? (screen.x / screen.y) / (m_normWidth / m_normHeight) : 1;
  const float f = m_currentHeightResolution;
  for (const auto& [go, scale] : m_objectVectorList)
    if (engine::GameObject* object = go.get())
      object->transform()->set_localScale(f > 1 ? engine::Vector3(scale.x * f, scale.y, scale.z)
                                                : engine::Vector3(scale.x, scale.y / f, scale.z));
}

void ReflectAutoSystemSetting() {
  engine::Reflect<AutoSystemSetting>()
      .StaticProp("Instance", [] { return AutoSystemSetting::Instance.get(); })
      .Method("GetRecommendSetting", &AutoSystemSetting::GetRecommendSetting);
  engine::Reflect<RoleLowQuality>()
      .StaticProp("Instance", [] { return RoleLowQuality::Instance.get(); })
      .Field("IsLowQuality", &RoleLowQuality::IsLowQuality, engine::LuaRead);
  engine::Reflect<CParticleResolution>().Field("m_objectlist", &CParticleResolution::m_objectlist);
}
