#include "ui/UIPanelConfig.h"

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "resource/ResourcePorts.h"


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
  DependentList = ReadStringList("DependentList", ';').value_or(std::vector<std::string>{});
}

std::shared_ptr<UIPanelTab> UIPanelConfig::GetTab(std::string_view name) const {
  auto it = nameDic.find(std::string(name));
  return it == nameDic.end() ? nullptr : it->second;
}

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
    table->InitNameDic();
    UIPanelConfig::Instance = table;
  }
  std::optional<std::vector<std::string>> DependentList(std::string_view panel) override {
    auto row = UIPanelConfig::Find(panel);
    if (!row) return std::nullopt;
    return row->DependentList;
  }
};

}  // namespace

void UIPanelConfig::InstallPanelTable(engine::Engine& engine) {
  ResourcePorts::SetPanelTable(&engine.services.Get<PanelTableSource>());
}
