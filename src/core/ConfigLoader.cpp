/*
 * Builds the configuration tables and feeds them their texts, either entirely inside Init or one
 * text per LateUpdate, as bUpdateProgress selects. LoadConfig constructs the table objects and
 * passes those with a text to AddLoad, which parses or queues them; the text steps run straight
 * away in both modes. Both ways finish in OnEnd, which sets the screen inset, raises
 * OnLoadAllConfig and disables the loader. A text whose parse throws is logged and the build goes
 * on. OnAllFix borrows the same LateUpdate for one deferred patch callback.
 */
#include "core/ConfigLoader.h"

#include <cstring>

#include "core/ConfigBase.h"
#include "core/ConfigTableFactory.h"
#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

// Read by AddLoad and again by Init, so it has to be set before Init runs and left alone until
// OnEnd clears it.
bool ConfigLoader::bUpdateProgress = false;
engine::Event<> ConfigLoader::OnLoadAllConfig;

// Of the 29 steps three have an empty path, so at most 26 texts are loaded or queued.
const std::vector<ConfigLoadStep>& ConfigLoader::TableSteps() {
  static const std::vector<ConfigLoadStep> steps = {
      {"RoleModelConfig", ""},
      {"MapConfig", "Config/map.txt"},
      {"PlatformSettingConfig", "Config/platformSetting.txt"},
      {"MonsterConfig", ""},
      {"MineNpcConfig", "Config/minerals_point.txt"},
      {"SkillActionConfig", "Config/SkillAction.txt"},
      {"SceneChangeConfig", "Config/SceneChange.txt"},
      {"SkillConfig", ""},
      {"BuffConfig", "Config/buff.txt"},
      {"FontStyleConfig", "Config/fontstyle.txt"},
      {"AreaMapConfig", "Config/areamap.txt"},
      {"LoadingTipsConfig", "Config/LoadingTips.txt"},
      {"HeadNameConfig", "Config/HeadName.txt"},
      {"TransformConfig", "Config/transform.txt"},
      {"FishingConfig", "Config/fish_result.txt"},
      {"AnimationStateConfig", "Config/AnimationState.txt"},
      {"MonsterAnimationStateConfig", "Config/MonsterAnimationState.txt"},
      {"TaskActionConfig", "Config/TaskAction.txt"},
      {"MovieConfig", "Config/Movie.txt"},
      {"BusSeatConfig", "Config/bus_seat.txt"},
      {"BusConfig", "Config/bus.txt"},
      {"ClientSkillConfig", "Config/clientskill.txt"},
      {"ClientAoeSkillConfig", "Config/client_aoe_skill.txt"},
      {"BusWayClientConfig", "Config/bus_way_client.txt"},
      {"TitleConfig", "Config/title.txt"},
      {"BoxStarEffectConfig", "Config/box_star_effect.txt"},
      {"RandomEventConstConfig", "Config/randomeventconst.txt"},
      {"SoundConfig", "Config/SoundConfig.txt"},
      {"MoveForceConfig", "Config/move_force.txt"},
  };
  return steps;
}

// The names are keys of ConfigTableFactory's text steps; a name without an entry there does
// nothing.
const std::vector<ConfigLoadStep>& ConfigLoader::TextSteps() {
  static const std::vector<ConfigLoadStep> steps = {
      {"AnimationEx.InitBoneMask", "Config/boneMask.txt"},
      {"UIExpressionConfig", "Config/UIExpression.txt"},
      {"ConstConfig", "Config/ConstConfig.txt"},
  };
  return steps;
}

void ConfigLoader::Awake() {
  // Set before Init, because an at-once build raises OnLoadAllConfig before Awake returns.
  Instance = this;
  Init();
}

void ConfigLoader::OnDestroy() {
  // A loader that woke later may have taken Instance over; that one is left in place.
  if (Instance.get() == this) Instance.reset();
}

void ConfigLoader::Init() {
  LoadConfig();
  if (!bUpdateProgress) OnEnd();
}

void ConfigLoader::ReInit() {
  CorePorts::ResourcePreload().PreLoadInPakckage();
  CorePorts::ResourcePreload().PreLoadRes();
  CorePorts::LanguageReload().LoadLanguage();
  InitFullPhoneScreen();
}

void ConfigLoader::OnAllFix() {
  // OnEnd leaves the loader disabled, so it is enabled again for LateUpdate to run and see the
  // flag.
  set_enabled(true);
  IsAllFix = true;
}

void ConfigLoader::LoadConfig() {
  m_Load.clear();
  for (const ConfigLoadStep& step : TableSteps()) {
    std::shared_ptr<ConfigBase> table = ConfigTableFactory::MakeTable(step.className);
    if (table && step.file[0] != '\0') AddLoad(step.file, std::move(table));
  }
  // These run even when the tables are queued, so a text step must not rely on rows of a queued
  // table: none is parsed yet.
  for (const ConfigLoadStep& step : TextSteps()) RunTextStep(step);
  m_nLoadNum = static_cast<int32_t>(m_Load.size());
  m_nLoadIndex = 0;
}

void ConfigLoader::AddLoad(std::string strConfig, std::shared_ptr<ConfigBase> config) {
  if (bUpdateProgress) {
    m_Load.push_back(ConfigData{std::move(strConfig), std::move(config)});
  } else {
    Load(strConfig, *config);
  }
}

void ConfigLoader::Load(const std::string& strConfig, ConfigBase& config) {
  IResourceTextSource& source = CorePorts::TextSource();
  std::optional<std::string> text = source.LoadNow(strConfig);
  if (!text) return;  // a missing table stays empty
  try {
    config.LoadConfig(*text);
  } catch (const std::exception& e) {
    // The rows read before the faulty one stay; the build goes on with the next table.
    LogManager::LogError("configuration table " + strConfig + ": " + e.what());
  }
  // Reached after a caught error too; only a text that did not load skips the release.
  source.Release(strConfig);
}

void ConfigLoader::RunTextStep(const ConfigLoadStep& step) {
  IResourceTextSource& source = CorePorts::TextSource();
  std::optional<std::string> text = source.LoadNow(step.file);
  if (!text) return;
  try {
    // The step gets a view of the local string, so it must copy whatever it keeps.
    ConfigTableFactory::RunTextStep(step.className, *text);
  } catch (const std::exception& e) {
    LogManager::LogError("configuration table " + std::string(step.file) + ": " + e.what());
  }
  source.Release(step.file);
}

void ConfigLoader::LateUpdate() {
  if (IsAllFix) {
    // Cleared before the callback, so a new OnAllFix call made from inside it is kept for a later
    // step.
    IsAllFix = false;
    set_enabled(false);
    CorePorts::PatchReload().OnCallAllFix();
  }
  if (m_Load.empty()) return;
  if (m_nLoadIndex >= 0 && static_cast<std::size_t>(m_nLoadIndex) < m_Load.size()) {
    // Hold the entry: a table's parse must not see the queue change under it.
    ConfigData entry = m_Load[static_cast<std::size_t>(m_nLoadIndex)];
    // Advanced before the load, so an entry is never taken twice, and StartupProgress already
    // counts it while it is parsed.
    ++m_nLoadIndex;
    if (entry.config) Load(entry.strName, *entry.config);
  }
  if (static_cast<std::size_t>(m_nLoadIndex) >= m_Load.size()) {
    // Emptied before OnEnd, so handlers of OnLoadAllConfig find no queued entries.
    m_Load.clear();
    OnEnd();
  }
}

void ConfigLoader::OnEnd() {
  InitFullPhoneScreen();
  if (OnLoadAllConfig.Count() > 0) OnLoadAllConfig.Invoke();
  // Handlers above still see the flag as the build had it; the next build is at once unless it is
  // set again.
  bUpdateProgress = false;
  set_enabled(false);
}

float ConfigLoader::StartupProgress() {
  ConfigLoader* loader = Instance.get();
  // Equality also covers an at-once build, where both are 0, and so keeps the division below from
  // dividing by zero.
  if (!loader || loader->m_nLoadIndex == loader->m_nLoadNum) return 1.0f;
  // With 26 texts queued and 13 taken this gives 0.2 + 0.8 * 13 / 26 = 0.6.
  return 0.2f + 0.8f * static_cast<float>(loader->m_nLoadIndex) / static_cast<float>(loader->m_nLoadNum);
}

void ConfigLoader::InitFullPhoneScreen() {
  static constexpr const char* kFile = "Config/FullPhoneScreen.txt";
  IScreenInset& inset = CorePorts::ScreenInset();
  const int maxWidth = inset.MaxWidth();
  // The width is the divisor of both offsets below.
  if (maxWidth <= 0) {
    LogManager::LogWarning("full-screen inset skipped: the UI design width is " + std::to_string(maxWidth));
    return;
  }
  INotchScreen& notch = CorePorts::NotchScreen();
  // The notch height is set first and a row for the device model replaces it: 80 pixels at a width
  // of 1600 give 0.05.
  if (notch.isNotchScreen())
    inset.SetFullPhoneScreenOffset(static_cast<float>(notch.GetStatusBarHeight()) / static_cast<float>(maxWidth));

  IResourceTextSource& source = CorePorts::TextSource();
  std::optional<std::string> text = source.LoadNow(kFile);
  if (!text) return;
  const std::string model = engine::ToLowerInvariant(engine::SystemInfo::deviceModel());
  // An empty model would match a row whose first cell is empty.
  if (!model.empty()) {
    for (std::string_view line : ConfigBase::CutLines(*text)) {
      std::vector<std::string> cells = engine::Split(line, '\t');
      if (cells.size() < 2 || engine::ToLowerInvariant(cells[0]) != model) continue;
      int32_t pixels = 0;
      if (engine::TryParseInt32(cells[1], pixels))
        inset.SetFullPhoneScreenOffset(static_cast<float>(pixels) / static_cast<float>(maxWidth));
      else
        LogManager::LogError(std::string("configuration table ") + kFile + ": inset \"" + cells[1] +
                             "\" of device \"" + cells[0] + "\" is not an integer");
      // The first row of the model decides, even when its number does not parse; the notch offset,
      // if set, then stays.
      break;
    }
  }
  source.Release(kFile);
}
