#include "ui/UiModule.h"

#include "core/CoreModule.h"
#include "engine/core/Engine.h"
#include "resource/ResourceModule.h"
#include "toolkit/ToolkitModule.h"

#include "engine/core/Reflect.h"
#include "ui/LanguageManager.h"
#include "ui/UIDialog.h"
#include "ui/UIFirstPerson.h"
#include "ui/UIManager.h"
#include "ui/UINetConnectPanel.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelConfig.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiSeams.h"

namespace {

void RegisterPanelTable() {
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

void RegisterPanelBase() {
  engine::Reflect<UIPanelBase>()
      .Prop("Tab", [](UIPanelBase& p) { return p.Tab; },
            [](UIPanelBase& p, std::shared_ptr<UIPanelTab> t) { p.Tab = std::move(t); })
      .Field("PanelDepth", &UIPanelBase::PanelDepth, engine::LuaRead | engine::LuaWrite)
      .Field("sCommand", &UIPanelBase::sCommand, engine::LuaRead | engine::LuaWrite)
      .Field("DependentOver", &UIPanelBase::DependentOver, engine::LuaRead | engine::LuaWrite)
      .Field("IsShow", &UIPanelBase::IsShow, engine::LuaRead | engine::LuaWrite)
      .Field("IsFullScreenShow", &UIPanelBase::IsFullScreenShow, engine::LuaRead | engine::LuaWrite)
      .Field("LuaPanel", &UIPanelBase::LuaPanel, engine::LuaRead | engine::LuaWrite)
      .Field("LoadOver", &UIPanelBase::LoadOver, engine::LuaRead | engine::LuaWrite)
      .Method("OnOpen", [](UIPanelBase& p) { p.OnOpen(); })
      .Method("OnLoadFinish", [](UIPanelBase& p) { p.OnLoadFinish(); })
      .Method("OnRefresh", [](UIPanelBase& p) { p.OnRefresh(); })
      .Method("OnClose", [](UIPanelBase& p) { p.OnClose(); })
      .Method("OnUpdate", [](UIPanelBase& p) { p.OnUpdate(); })
      .Method("ShowHide", &UIPanelBase::ShowHide)
      .Method("FullScreenShowHide", &UIPanelBase::FullScreenShowHide)
      .Method("SetDepth", &UIPanelBase::SetDepth)
      .Method("DependentLoadOver", &UIPanelBase::DependentLoadOver)
      .Method("OnLoadDependent", &UIPanelBase::OnLoadDependent)
      .Method("LoadRes", &UIPanelBase::LoadRes)
      .Method("PreLoadRes", &UIPanelBase::PreLoadRes)
      .Method("DeleteRes", &UIPanelBase::DeleteRes)
      .Method("GetPreLoadRes", &UIPanelBase::GetPreLoadRes)
      .Method("BindControll", &UIPanelBase::BindControll);
}

void RegisterManager() {
  using M = UIManager;
  using State = M::PanelState;
  using Layer = M::PanelLayer;
  engine::Reflect<UIManager>()
      .Enum<State>("PanelState", {{"Loading", State::Loading}, {"Active", State::Active}, {"Remove", State::Remove},
                                  {"LoadingRemove", State::LoadingRemove}})
      .Enum<Layer>("PanelLayer", {{"BackGround", Layer::BackGround}, {"Middle", Layer::Middle}, {"High", Layer::High},
                                  {"Top", Layer::Top}})
      .StaticProp("Instance", [] { return UIManager::Instance.get(); })
      .Prop("UIRoot", [](M& m) { return m.UIRoot.get(); }, [](M& m, engine::Transform* t) { m.UIRoot = t; })
      .Field("IsOpenedFullScreen", &M::IsOpenedFullScreen, engine::LuaRead | engine::LuaWrite)
      .Field("isSDKLogout", &M::isSDKLogout, engine::LuaRead | engine::LuaWrite)
      .Method("OpenPanel", [](M& m, std::string name, std::string cmd) { m.OpenPanel(name, cmd); },
              {engine::Variant(std::string())})
      .Method("ClosePanel", &M::ClosePanel)
      .Method("ReOpenPanel", &M::ReOpenPanel)
      .Method("ShowHide", &M::ShowHide)
      .Method("OnPanelLoadFinish", &M::OnPanelLoadFinish)
      .Method("GetPanel", [](M& m, std::string n) { return m.GetPanel(n); })
      .Method("IsPanelOpen", [](M& m, std::string n) { return m.IsPanelOpen(n); })
      .Method("IsPanelLoadFinish", [](M& m, std::string n) { return m.IsPanelLoadFinish(n); })
      .Method("IsPanelLoadOver", [](M& m, std::string n) { return m.IsPanelLoadOver(n); })
      .Method("IsPanelActived", [](M& m, std::string n) { return m.IsPanelActived(n); })
      .Method("IsOnRemove", [](M& m, std::string n) { return m.IsOnRemove(n); })
      .Method("checkbRemovePanel", [](M& m, std::string n) { return m.checkbRemovePanel(n); })
      .Method("checkBLoadingPanel", [](M& m, std::string n) { return m.checkBLoadingPanel(n); })
      .Method("GetTopPanelCount", &M::GetTopPanelCount)
      .Method("SetPanelToTop", &M::SetPanelToTop)
      .Method("ForceSetToTop", &M::ForceSetToTop)
      .Method("SetMoreDepth", &M::SetMoreDepth)
      .Method("OpenServerList", &M::OpenServerList)
      .Method("LoginSuccess", &M::LoginSuccess)
      .Method("LogoutSDK", &M::LogoutSDK)
      .Method("AddBlur", &M::AddBlur)
      .Method("RemoveBlur", &M::RemoveBlur)
      .Method("HideAll", &M::HideAll)
      .Method("OnRefresh", &M::OnRefresh)
      .Method("ClosePanelAtReLogin", &M::ClosePanelAtReLogin)
      .Method("ClosePanelWithOutMainPanel", &M::ClosePanelWithOutMainPanel)
      .Method("IsTopPanel", [](M& m, std::string n) { return m.IsTopPanel(n); })
      .Method("OpenContainPanel", [](M& m, std::string n) { return m.OpenContainPanel(n); })
      .Method("GetAllOpenPanelName", &M::GetAllOpenPanelName)
      .Method("GetAllFullScreenPanel", &M::GetAllFullScreenPanel);
}

void RegisterNativePanels() {
  engine::Reflect<UINetConnectPanel>();
  UiPorts::SetNativePanel(UINetConnectPanel::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UINetConnectPanel>(); });
  engine::Reflect<UIFirstPerson>()
      .Field("circleScale", &UIFirstPerson::circleScale)
      .Field("lastCameraDir", &UIFirstPerson::lastCameraDir)
      .Method("SetCircelScale", &UIFirstPerson::SetCircelScale);
  UiPorts::SetNativePanel(UIFirstPerson::kPanelName,
                          [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<UIFirstPerson>(); });
}

void RegisterTypes() {
  RegisterPanelTable();
  RegisterPanelBase();
  RegisterManager();
  RegisterNativePanels();
  RegisterDialogTypes();
  RegisterLanguageTypes();
  RegisterTimeTools();
  RegisterChatTools();
  RegisterFacadeServiceTools();
  RegisterLabelTools();
  RegisterWidgetTools();
  RegisterUIToolsSetters();
  RegisterUIToolsEffects();
}

void InstallServices(engine::Engine& engine) {
  UIPanelConfig::InstallPanelTable(engine);
  InstallLanguageServices(engine);
  InstallLabelTextPort(engine);
  // The single facade serves the panel manager from the run's start.
  UiSeams::SetFacade(UITools::Instance().get());
}

}  // namespace

const engine::Module& UiModule() {
  static const engine::Module m{
      "ui", {&ResourceModule(), &CoreModule(), &toolkit::ToolkitModule()}, &RegisterTypes, &InstallServices};
  return m;
}
