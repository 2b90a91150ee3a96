#include "startup/StartupModule.h"

#include "net/NetModule.h"
#include "resource/ResourceModule.h"
#include "roles/RolesModule.h"
#include "ui/UiModule.h"

#include "core/ConfigTableFactory.h"
#include "engine/core/Reflect.h"
#include "startup/GameEnter.h"
#include "startup/GameMain.h"
#include "startup/GameStart.h"
#include "startup/LoadingPanel.h"
#include "startup/LoadingTipsConfig.h"
#include "startup/MiniClientDownLoader.h"
#include "startup/UICSRoleMicroPanel.h"
#include "ui/UiPorts.h"

namespace {

void RegisterGameStart() {
  engine::Reflect<GameStart>();
  // Works by itself from its creation; scripts reach nothing of it.
  engine::Reflect<MiniClientDownLoader>();
  engine::Reflect<GameMain>()
      .Static("SetDeviceInfo", &GameMain::SetDeviceInfo)
      .Static("SetChannelInfo", &GameMain::SetChannelInfo);
}

void RegisterLoadingPanel() {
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
  UiPorts::SetNativePanel(LoadingPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<LoadingPanel>(); });
  ConfigTableFactory::SetTable("LoadingTipsConfig", [] { return NewConfigInstance<LoadingTipsConfig>(); });
}

void RegisterMiniClientPanel() {
  // A native panel the downloader opens and feeds; scripts reach nothing of it.
  engine::Reflect<UICSRoleMicroPanel>();
  UiPorts::SetNativePanel(UICSRoleMicroPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UICSRoleMicroPanel>(); });
}

void RegisterTypes() {
  RegisterEnterTypes();
  RegisterGameStart();
  RegisterLoadingPanel();
  RegisterMiniClientPanel();
}

}  // namespace

const engine::Module& StartupModule() {
  static const engine::Module m{"startup", {&NetModule(), &UiModule(), &ResourceModule(), &RolesModule()}, &RegisterTypes};
  return m;
}
