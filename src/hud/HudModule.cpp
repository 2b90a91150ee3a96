/*
 * Connects the head displays, toasts and arrow prompts to the rest of the program. Other modules
 * call through port interfaces and hold a display as a plain engine component; the services here
 * cast it back to its real type and forward the call. RegisterTypes makes the config table and the
 * classes known by name, and InstallServices hands the service objects to the ports. HudModule
 * bundles both functions with the modules this one is built on.
 */
#include "hud/HudModule.h"

#include "core/ConfigTableFactory.h"
#include "engine/camera/Camera.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "core/LogManager.h"
#include "hud/BubbleConent.h"
#include "hud/BubbleTime.h"
#include "hud/HeadName.h"
#include "hud/HeadNameConfig.h"
#include "hud/HeadNameManager.h"
#include "hud/UIArrowPromptMgr.h"
#include "hud/UIPropertyChangeNatil.h"
#include "hud/VerticalMsgManager.h"
#include "hud/VerticalMsgNatil.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPorts.h"
#include "resource/ResourcePorts.h"
#include "roles/RoleObject.h"
#include "roles/RolesModule.h"
#include "roles/RolesPorts.h"
#include "scene/SceneModule.h"
#include "scene/ScenePorts.h"
#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/WidgetsModule.h"

using engine::Reflect;

namespace {

// Null for a null pointer and for a component of another type. The methods that take a pointer
// test the result and do nothing in both cases.
HeadName* Display(engine::Component* c) { return dynamic_cast<HeadName*>(c); }
// The reference form has no null to return: a component that is not a HeadName raises
// std::bad_cast. Its callers must therefore pass a display such as Create returned.
HeadName& Display(engine::Component& c) { return dynamic_cast<HeadName&>(c); }

// The seams of the roles, the scene manager, the start-up and the patch run to the head displays.
class HudServices : public IRoleHeadNames,
                    public ISceneHud,
                    public IHeadDisplayManager,
                    public IHeadDisplayResources,
                    public IHeadNameFov,
                    public IVerticalMessages {
 public:
  // The scale is a static of HeadName, so no display has to be named.
  void SetFovScale(float scale) override { HeadName::FovScale() = scale; }
  // Adds the display and binds it to the role in one step. The result is typed as a plain
  // component, so that the roles need not know HeadName; they pass it back to the methods below.
  engine::Component* Create(engine::GameObject& holder, RoleObject& role) override {
    auto* display = holder.AddComponent<HeadName>();
    display->Create(&role);
    return display;
  }
  void SetHideVisible(engine::Component& c, bool show) override { Display(c).SetHideVisible(show); }
  void SetRangeVisible(engine::Component& c, bool show) override { Display(c).SetRangeVisible(show); }
  void SetShowName(engine::Component& c, bool show) override { Display(c).SetShowName(show); }
  void ForceSetShowName(engine::Component& c, bool show) override { Display(c).ForceSetShowName(show); }
  void SetShowNameText(engine::Component& c, bool show) override { Display(c).SetShowNameText(show); }
  void SetShowGatherFlag(engine::Component& c, int32_t kind) override { Display(c).SetShowGatherFlag(kind); }
  void SetTimer(engine::Component& c, float seconds) override { Display(c).SetTimer(seconds); }
  void SetShowCampFlag(engine::Component& c, int32_t side) override { Display(c).SetShowCampFlag(side); }
  void SetTitle(engine::Component& c, const std::string& path, const std::string& text, int32_t style,
                bool force) override {
    Display(c).SetTitle(path, text, style, force);
  }
  void SetTeamMark(engine::Component& c, const std::string& path) override { Display(c).SetTeamMark(path); }
  void SetQuestState(engine::Component& c) override { Display(c).SetQuestState(); }
  void ShowBubbleTextEmotion(engine::Component& c, const std::string& text, float seconds) override {
    Display(c).ShowBubbleTextEmotion(text, seconds);
  }
  engine::Vector3 GetRootPos(engine::Component& c) override { return Display(c).GetRootPos(); }
  engine::Transform* DkEnergyObj(engine::Component& c) override {
    // The bar object may be absent, and the caller then gets null in place of a transform.
    engine::GameObject* bar = Display(c).DkEnergy.obj.get();
    return bar ? bar->transform() : nullptr;
  }

  // Shares its name with the reference version above; the argument type picks the overload. This
  // one puts up with a null or foreign component, where the other would throw.
  void ShowBubbleTextEmotion(engine::Component* c, const std::string& text, float seconds) override {
    if (HeadName* d = Display(c)) d->ShowBubbleTextEmotion(text, seconds);
  }
  void HideBubbleTextEmotion(engine::Component* c) override {
    if (HeadName* d = Display(c)) d->HideBubbleTextEmotion();
  }
  void AddBubbleTime(engine::GameObject& roleObject, engine::Component* c, float timeValue,
                     int32_t changeType) override {
    // The timer sits on the role's own object and is reused, so a second call changes the running
    // timer and does not add another one.
    auto* timer = roleObject.GetComponent<BubbleTime>();
    if (!timer) timer = roleObject.AddComponent<BubbleTime>();
    HeadName* d = Display(c);
    // Without a display there is nothing for the timer to write to, so its value is not touched.
    if (!d) return;
    if (changeType != static_cast<int32_t>(TimeChangeType::SubTime) &&
        changeType != static_cast<int32_t>(TimeChangeType::AddTime))
      LogManager::LogError("SceneManager.AddBubbleTime: unknown time change type " + std::to_string(changeType));
    timer->SetTimeValue(d, timeValue, static_cast<TimeChangeType>(changeType));
  }

  void UpdateArrowPrompt() override { UIArrowPromptMgr::GetInstance()->UpdateArrowPrompt(); }
  void ChangeName(engine::Component* c) override {
    if (HeadName* d = Display(c)) d->ChangeName();
  }
  void SetMilitaryRankIconPath(engine::Component* c, const std::string& path) override {
    if (HeadName* d = Display(c)) d->SetMilitaryRankIconPath(path);
  }
  void SetTeamMark(engine::Component* c, const std::string& mark) override {
    if (HeadName* d = Display(c)) d->SetTeamMark(mark);
  }
  void RefreshNPCNameFont(engine::Component* c, int32_t style, bool updateState) override {
    if (HeadName* d = Display(c)) d->RefreshNPCNameFont(style, updateState);
  }
  void SetNeedInScreen(engine::Component* c, bool mustIn) override {
    if (HeadName* d = Display(c)) d->set_IsNeedInScreen(mustIn);
  }
  void SetRangeVisible(engine::Component* c, bool show) override {
    if (HeadName* d = Display(c)) d->SetRangeVisible(show);
  }
  void SetShowCombo(engine::Component* c, bool show) override {
    if (HeadName* d = Display(c)) d->SetShowCombo(show);
  }
  void SetShowHp(engine::Component* c, bool show) override {
    if (HeadName* d = Display(c)) d->SetShowHp(show);
  }
  void SetRelation(engine::Component* c) override {
    if (HeadName* d = Display(c)) d->SetRelation();
  }
  void SetTeamMember(engine::Component* c, bool team) override {
    if (HeadName* d = Display(c)) d->SetTeamMember(team);
  }
  void SetGuildMember(engine::Component* c, bool guild) override {
    if (HeadName* d = Display(c)) d->SetGuildMember(guild);
  }
  void SetDirty(engine::Component* c) override {
    if (HeadName* d = Display(c)) d->SetDirty();
  }
  // A static switch for the displays as a whole, so it takes no component.
  void SetShowAllPlayerHeadName(bool show) override { HeadName::ShowAllPlayerHeadName() = show; }
  // Turns on the display and its health bar for a role that was hit, and marks it dirty last, once
  // both settings are in place. The method does not turn the flag off again; it can be written
  // through the AlwaysShowHeadName field reflected below.
  void ShowHitName(engine::Component* c) override {
    if (HeadName* d = Display(c)) {
      d->AlwaysShowHeadName = true;
      d->SetShowHp(true);
      d->SetDirty();
    }
  }

  void AddHeadNameManager(engine::GameObject& go) override {
    // A second call on the same object adds nothing, which matters because every new manager would
    // take over the shared instance in its Awake.
    if (!go.GetComponent<HeadNameManager>()) go.AddComponent<HeadNameManager>();
  }
  // A toast from the UI facade; before the panel's manager has seen its first frame there is
  // none to take it.
  void AddVerticalMsg(const std::string& key, const std::vector<engine::Variant>& args) override {
    if (VerticalMsgManager* manager = VerticalMsgManager::Instance.get()) manager->AddVerticalMsg(key, args);
    else LogManager::LogError("UITools.AddVerticalMsg: no toast panel to show \"" + key + "\"");
  }

  void InitRes() override {
    // Loads the shared textures again through the living manager. Before there is one, nothing
    // needs doing, since its Awake calls the same InitRes.
    if (HeadNameManager* manager = HeadNameManager::Instance.get()) manager->InitRes();
  }
};

// Publishes HeadName and its manager by name. The strings are what a lookup by name has to match,
// so renaming a C++ member does not require changing them, while changing a string breaks whoever
// uses it.
void RegisterHeadName() {
  using H = HeadName;
  using T = H::HeadType;
  // The static accessors return references, so each is wrapped in a getter that reads through it
  // and a setter that assigns to it. Pairs such as ShowCamera and set_ShowCamera are joined into a
  // single property in the same way, and DkEnergyObj reaches into a nested member that has no
  // accessor of its own.
  Reflect<H>()
      .Enum<T>("HeadType", {{"playerSelf", T::playerSelf}, {"playerEnemy", T::playerEnemy},
                            {"playerTeamer", T::playerTeamer}, {"guildMember", T::guildMember},
                            {"playerNormal", T::playerNormal}, {"monsterNormal", T::monsterNormal},
                            {"monsterFriend", T::monsterFriend}, {"monsterEnemy", T::monsterEnemy},
                            {"monsterUnactive", T::monsterUnactive}, {"teleport", T::teleport},
                            {"gatherObj", T::gatherObj}, {"playerDeadBody", T::playerDeadBody},
                            {"monsterDeadBody", T::monsterDeadBody}})
      .StaticProp("ShowAllPlayerHeadName", [] { return H::ShowAllPlayerHeadName(); },
                  [](bool v) { H::ShowAllPlayerHeadName() = v; })
      .StaticProp("CreateCountThisFrame", [] { return H::CreateCountThisFrame(); },
                  [](int32_t v) { H::CreateCountThisFrame() = v; })
      .StaticProp("FovScale", [] { return H::FovScale(); }, [](float v) { H::FovScale() = v; })
      .Method("Create", &H::Create)
      .Method("GetBodyRadius", &H::GetBodyRadius)
      .Method("IsHeadNameVisible", &H::IsHeadNameVisible)
      .Method("IsBubbleVisible", &H::IsBubbleVisible)
      .Method("SetRangeVisible", &H::SetRangeVisible)
      .Method("SetHideVisible", &H::SetHideVisible)
      .Method("SetShowName", &H::SetShowName)
      .Method("ForceSetShowName", &H::ForceSetShowName)
      .Method("SetShowNameText", &H::SetShowNameText)
      .Method("SetShowHp", &H::SetShowHp)
      .Method("SetShowCombo", &H::SetShowCombo)
      .Method("SetShowDkEnergy", &H::SetShowDkEnergy)
      .Method("SetShowGatherFlag", &H::SetShowGatherFlag)
      .Method("SetTimer", &H::SetTimer)
      .Method("SetShowCampFlag", &H::SetShowCampFlag)
      .Method("SetQuestState", &H::SetQuestState)
      .Method("ChangeName", &H::ChangeName)
      .Method("SetRelation", &H::SetRelation)
      .Method("SetTeamMember", &H::SetTeamMember)
      .Method("SetGuildMember", &H::SetGuildMember)
      .Method("SetTitle", &H::SetTitle)
      .Method("SetMilitaryRankIconPath", &H::SetMilitaryRankIconPath)
      .Method("SetTeamMark", &H::SetTeamMark)
      .Method("GetRootPos", &H::GetRootPos)
      .Method("UpdatePositionScale", &H::UpdatePositionScale)
      .Method("RefreshNPCNameFont", &H::RefreshNPCNameFont)
      .Method("SetDirty", &H::SetDirty)
      .Method("RefreshNameFont", &H::RefreshNameFont)
      .Method("ReBuildTextMesh", &H::ReBuildTextMesh)
      .Method("ReBuildMeshUV", &H::ReBuildMeshUV)
      .Method("StaticObjReTextBuildMesh", &H::StaticObjReTextBuildMesh)
      .Method("UpdateBubbleTextEmotion", [](H& h) { h.UpdateBubbleTextEmotion(); })
      .Method("ShowBubbleTextEmotion", &H::ShowBubbleTextEmotion)
      .Method("HideBubbleTextEmotion", [](H& h) { h.HideBubbleTextEmotion(); })
      .Method("ExplainBubbleText", &H::ExplainBubbleText)
      .Method("ReBuildBubbleTextEmotion", &H::ReBuildBubbleTextEmotion)
      .Static("IsSpace", &H::IsSpace)
      .Prop("DkEnergyObj", [](H& h) { return h.DkEnergy.obj.get(); },
            [](H& h, engine::GameObject* go) { h.DkEnergy.obj = go; })
      .Field("AlwaysShowHeadName", &H::AlwaysShowHeadName)
      .Prop("ShowCamera", [](H& h) { return h.ShowCamera(); }, [](H& h, engine::Camera* c) { h.set_ShowCamera(c); })
      .Prop("IsNeedInScreen", [](H& h) { return h.IsNeedInScreen(); }, [](H& h, bool v) { h.set_IsNeedInScreen(v); })
      .Prop("ParentRole", [](H& h) { return h.ParentRole(); }, [](H& h, RoleObject* r) { h.set_ParentRole(r); });
  using M = HeadNameManager;
  // Instance has a getter and no setter, so it cannot be replaced through reflection. It reads as
  // null before the manager's Awake and again after its OnDestroy.
  Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance.get(); })
      .Method("InitRes", &M::InitRes)
      .Method("AddHeadName", &M::AddHeadName)
      .Method("DeleteHeadName", &M::DeleteHeadName)
      .Method("ChangeLanguage", &M::ChangeLanguage);
}

// Passed by address in the module description below and not called directly here. A new reflected
// class of this module has to be added to this list to be found by name.
void RegisterTypes() {
  // The table is registered as a function that creates it, not as a finished object. Until the
  // instance exists, the style choice of the head displays falls back to id 0.
  ConfigTableFactory::SetTable("HeadNameConfig", [] { return NewConfigInstance<HeadNameConfig>(); });
  RegisterHeadName();
  ReflectVerticalMsgManager();
  ReflectVerticalMsgNatil();
  ReflectPropertyChange();
  ReflectUIArrowPromptMgr();
}

// The cutscene models' head displays.
class CutsceneDisplayPorts final : public ICutsceneDisplays {
 public:
  // Only adds the component. Unlike the head displays of roles, binding it to its model is a
  // separate call to Create, which needs the component returned here.
  engine::Component* Add(engine::GameObject& headName) override { return headName.AddComponent<BubbleConent>(); }
  void Create(engine::Component& display, staticRoleObject& model) override {
    // Casting the address and not the reference gives null on a mismatch, so a component of
    // another type is ignored and nothing is thrown. The other methods of this class do the same.
    if (auto* d = dynamic_cast<BubbleConent*>(&display)) d->Create(&model);
  }
  void ShowHeadName(engine::Component& display, const std::string& name, int32_t style) override {
    if (auto* d = dynamic_cast<BubbleConent*>(&display)) d->ShowHeadName(name, style);
  }
  void ShowBubble(engine::Component& display, const std::string& text, float duration, float height) override {
    if (auto* d = dynamic_cast<BubbleConent*>(&display)) d->ShowBubble(text, duration, height);
  }
  void HideBubble(engine::Component& display) override {
    if (auto* d = dynamic_cast<BubbleConent*>(&display)) d->HideBubbleTextEmotion();
  }
};

// Hands out addresses of objects that the engine's service container holds, so the ports own
// nothing and must not be used after the container is gone. One HudServices object goes to six
// ports, and each of them sees just the interface it asks for; state added to that class would be
// shared by all six.
void InstallServices(engine::Engine& engine) {
  PresentationPorts::SetCutsceneDisplays(&engine.services.Get<CutsceneDisplayPorts>());
  HudServices& services = engine.services.Get<HudServices>();
  RolesPorts::SetHeadNames(&services);
  ScenePorts::SetHud(&services);
  StartupPorts::SetHeadDisplayManager(&services);
  ResourcePorts::SetHeadDisplay(&services);
  PresentationPorts::SetHeadNameFov(&services);
  UiPorts::SetVerticalMessages(&services);
}

}  // namespace

// The description is built at the first call and then kept for the life of the program. Every
// caller gets the same object, so its address can stand in another module's dependency list, as
// those of the four modules do here.
const engine::Module& HudModule() {
  static const engine::Module m{"hud", {&WidgetsModule(), &PresentationModule(), &SceneModule(), &RolesModule()}, &RegisterTypes,
                                &InstallServices};
  return m;
}
