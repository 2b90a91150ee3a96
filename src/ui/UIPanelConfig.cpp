/*
 * Turns the text of the panel table into rows, keeps them reachable by name and serves them to the
 * resource manager, native code and scripts. InstallPanelTable registers the table source. When
 * that source is given text, it builds a fresh table, indexes it and makes it the engine's current
 * Instance. Find and DependentList go through Instance, so they see a reload at their next call.
 */
#include "ui/UIPanelConfig.h"

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "resource/ResourcePorts.h"
#include "ui/UiModule.h"


void UIPanelTab::LoadText() {
  Name = ReadString("Name");
  PanelRes = ReadString("PanelRes");
  Layer = ReadInt("Layer");
  FullScreen = ReadBool("FullScreen");
  LuaPanel = ReadBool("LuaPanel");
  ReconnectRefresh = ReadBool("ReconnectRefresh");
  AutoClose = ReadBool("AutoClose");
  Blur = ReadInt("Blur");
  OpenType = ReadInt("OpenType");
  // When the reader gives no list the row gets an empty one, so callers can walk it without a
  // check.
  DependentList = ReadStringList("DependentList", ';').value_or(std::vector<std::string>{});
}

std::shared_ptr<UIPanelTab> UIPanelConfig::GetTab(std::string_view name) const {
  auto it = nameDic.find(std::string(name));
  return it == nameDic.end() ? nullptr : it->second;
}

// The index is a snapshot of each row's Name. After a script writes Name, lookups answer to the
// old name until this runs again.
void UIPanelConfig::InitNameDic() {
  nameDic.clear();
  for (const auto& [id, tab] : allTabs)
    if (auto row = std::dynamic_pointer_cast<UIPanelTab>(tab)) nameDic[row->Name] = row;
}

std::shared_ptr<UIPanelTab> UIPanelConfig::Find(std::string_view name) {
  return Instance ? Instance->GetTab(name) : nullptr;
}

namespace {

// The resource manager's view of the table.
class PanelTableSource : public IPanelTable {
 public:
  void LoadPanelTable(std::string_view text) override {
    auto table = std::make_shared<UIPanelConfig>();
    try {
      table->LoadConfig(text);
    } catch (const std::exception& e) {
      // The rows before the faulty one stay usable.
      LogManager::LogError(std::string("Config/UIPanel.txt: ") + e.what());
    }
    // Indexed before it is published, because Find returns null for names that are not in nameDic
    // yet. This also runs after a parse error.
    table->InitNameDic();
    UIPanelConfig::Instance = table;
  }
  std::optional<std::vector<std::string>> DependentList(std::string_view panel) override {
    auto row = UIPanelConfig::Find(panel);
    // An unknown panel gives nullopt, while a known one without dependents gives an empty list.
    if (!row) return std::nullopt;
    return row->DependentList;
  }
};

}  // namespace

void UIPanelConfig::InstallPanelTable(engine::Engine& engine) {
  ResourcePorts::SetPanelTable(&engine.services.Get<PanelTableSource>());
}

// UIPanelTab and UIPanelConfig as scripts read them.
void ReflectUIPanelConfig() {
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::Reflect<UIPanelTab>()
      .Constructor<>()
      .Field("Name", &UIPanelTab::Name, LuaRead | LuaWrite)
      .Field("PanelRes", &UIPanelTab::PanelRes, LuaRead | LuaWrite)
      .Field("Layer", &UIPanelTab::Layer, LuaRead | LuaWrite)
      .Field("FullScreen", &UIPanelTab::FullScreen, LuaRead | LuaWrite)
      .Field("LuaPanel", &UIPanelTab::LuaPanel, LuaRead | LuaWrite)
      .Field("ReconnectRefresh", &UIPanelTab::ReconnectRefresh, LuaRead | LuaWrite)
      .Field("AutoClose", &UIPanelTab::AutoClose, LuaRead | LuaWrite)
      .Field("Blur", &UIPanelTab::Blur, LuaRead | LuaWrite)
      .Field("OpenType", &UIPanelTab::OpenType, LuaRead | LuaWrite)
      .Field("DependentList", &UIPanelTab::DependentList, LuaRead | LuaWrite);
  engine::Reflect<UIPanelConfig>()
      .StaticProp("Instance", [] { return UIPanelConfig::Instance.value(); })
      .Method("GetTab", [](UIPanelConfig& c, int32_t id) { return c.GetTab(id); })
      .Method("InitNameDic", &UIPanelConfig::InitNameDic);
}
