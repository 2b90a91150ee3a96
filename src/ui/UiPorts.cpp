/*
 * Stores the implementations that other modules install for the UI framework and hands them back
 * on request. Most ports are a ServiceSlot found by type in the current engine's services, so a
 * setter and its getter meet only while the same engine is current. Factories are kept by name
 * instead: those for manager components per engine, those for native panels once for the whole
 * process. The file also holds the default behaviour of the head picture and of the monster names.
 */
#include "ui/UiPorts.h"

#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"

namespace {

// Factories by name; an empty factory removes the name.
template <class Factory>
class FactoryTable {
 public:
  // A second factory for the same name replaces the first. Removing a name that was never set does
  // nothing.
  void Set(std::string_view name, Factory factory) {
    if (factory)
      byName_[std::string(name)] = std::move(factory);
    else if (auto it = byName_.find(name); it != byName_.end())
      byName_.erase(it);
  }
  // The pointer leads into the table itself: it stays valid while other names come and go, but not
  // once this name is removed. Setting the name again changes the factory behind it.
  const Factory* Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
  }

 private:
  // The transparent comparison lets find() take a string_view without building a std::string for
  // each lookup.
  std::map<std::string, Factory, std::less<>> byName_;
};

// Which native class serves a panel name is fixed by the classes themselves, so it is declared
// with them, once per process, like their reflection.
FactoryTable<UiPorts::NativePanelFactory>& NativePanels() {
  // Being a function-local static, the table is made on first use, so a class may register its
  // panel during static initialisation. Its entries outlast any single engine.
  static FactoryTable<UiPorts::NativePanelFactory> t;
  return t;
}

// Unlike the native panels, these belong to the current engine: a factory set under one engine is
// not found under another.
FactoryTable<UiPorts::ManagerComponentFactory>& ManagerComponents() {
  return engine::Services::Current().Get<FactoryTable<UiPorts::ManagerComponentFactory>>();
}

engine::ServiceSlot<IStartupChain>& Chain() {
  return engine::Services::Current().Get<engine::ServiceSlot<IStartupChain>>();
}

engine::ServiceSlot<IFollowCamera>& FollowCameraSlot() {
  return engine::Services::Current().Get<engine::ServiceSlot<IFollowCamera>>();
}

engine::ServiceSlot<ICutScenes>& CutScenesSlot() {
  return engine::Services::Current().Get<engine::ServiceSlot<ICutScenes>>();
}

engine::ServiceSlot<IBoxStarEffect>& BoxStarEffectSlot() {
  return engine::Services::Current().Get<engine::ServiceSlot<IBoxStarEffect>>();
}

engine::ServiceSlot<ILoadAndPlayEffect>& PanelEffectSlot() {
  return engine::Services::Current().Get<engine::ServiceSlot<ILoadAndPlayEffect>>();
}

}  // namespace

// The interface type selects the slot, so getter and setter have to name the same ServiceSlot type
// to reach the same one.
ISceneBlur& UiPorts::SceneBlur() { return engine::Services::Current().Get<engine::ServiceSlot<ISceneBlur>>().get(); }
void UiPorts::SetSceneBlur(ISceneBlur* s) { engine::Services::Current().Get<engine::ServiceSlot<ISceneBlur>>().set(s); }
IMaskBlur& UiPorts::MaskBlur() { return engine::Services::Current().Get<engine::ServiceSlot<IMaskBlur>>().get(); }
void UiPorts::SetMaskBlur(IMaskBlur* s) { engine::Services::Current().Get<engine::ServiceSlot<IMaskBlur>>().set(s); }
ICutScenes& UiPorts::CutScenes() { return CutScenesSlot().get(); }
void UiPorts::SetCutScenes(ICutScenes* s) { CutScenesSlot().set(s); }
IBoxStarEffect& UiPorts::BoxStarEffect() { return BoxStarEffectSlot().get(); }
void UiPorts::SetBoxStarEffect(IBoxStarEffect* s) { BoxStarEffectSlot().set(s); }

// The default holds the picture through a Ref member and returns a plain pointer, null until a
// picture is set. Setting another one replaces the reference held.
engine::Texture2D* IPlayerHeadPicture::Texture2d() { return texture_.get(); }
void IPlayerHeadPicture::set_Texture2d(engine::Texture2D* texture) { texture_ = texture; }

namespace {
// Three slots share one services entry, found by the type of this struct. Each slot is still set
// and read on its own.
struct PictureAndTouch {
  engine::ServiceSlot<IPlayerHeadPicture> headPicture;
  engine::ServiceSlot<IFullScreenTouch> fullScreenTouch;
  engine::ServiceSlot<IMonsterNames> monsterNames;
};
PictureAndTouch& Slots() { return engine::Services::Current().Get<PictureAndTouch>(); }
}  // namespace

IPlayerHeadPicture& UiPorts::HeadPicture() { return Slots().headPicture.get(); }
IFullScreenTouch& UiPorts::FullScreenTouch() { return Slots().fullScreenTouch.get(); }
void UiPorts::SetHeadPicture(IPlayerHeadPicture* s) { Slots().headPicture.set(s); }
void UiPorts::SetFullScreenTouch(IFullScreenTouch* s) { Slots().fullScreenTouch.set(s); }
IMonsterNames& UiPorts::MonsterNames() { return Slots().monsterNames.get(); }
void UiPorts::SetMonsterNames(IMonsterNames* s) { Slots().monsterNames.set(s); }

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  // Throwing keeps a missing table apart from a missing row, which an installed table reports as
  // an empty optional. Callers that may run without a table have to catch this.
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

IFollowCamera& UiPorts::FollowCamera() { return FollowCameraSlot().get(); }
void UiPorts::SetFollowCamera(IFollowCamera* s) { FollowCameraSlot().set(s); }

ILoadAndPlayEffect& UiPorts::PanelEffect() { return PanelEffectSlot().get(); }
void UiPorts::SetPanelEffect(ILoadAndPlayEffect* s) { PanelEffectSlot().set(s); }

IStartupChain& UiPorts::StartupChain() { return Chain().get(); }
void UiPorts::SetStartupChain(IStartupChain* s) { Chain().set(s); }

void UiPorts::SetNativePanel(std::string_view name, NativePanelFactory factory) {
  // Goes to the process-wide table, so the factory serves every engine, whichever is current at
  // the call.
  NativePanels().Set(name, std::move(factory));
}

// Null means that no native class has the name, so test the pointer before calling through it.
const UiPorts::NativePanelFactory* UiPorts::NativePanel(std::string_view name) { return NativePanels().Find(name); }

void UiPorts::SetManagerComponent(std::string_view name, ManagerComponentFactory factory) {
  ManagerComponents().Set(name, std::move(factory));
}

const UiPorts::ManagerComponentFactory* UiPorts::ManagerComponent(std::string_view name) {
  return ManagerComponents().Find(name);
}

namespace {

// Groups the label style and emoticon tables under one services entry, in the same way as
// PictureAndTouch above.
struct TableSlots {
  engine::ServiceSlot<IFontStyles> fontStyles;
  engine::ServiceSlot<IUIExpressionConfig> expressions;
};

TableSlots& Tables() { return engine::Services::Current().Get<TableSlots>(); }

}  // namespace

IFontStyles& UiPorts::FontStyles() { return Tables().fontStyles.get(); }
void UiPorts::SetFontStyles(IFontStyles* s) { Tables().fontStyles.set(s); }
IUIExpressionConfig& UiPorts::Expressions() { return Tables().expressions.get(); }
void UiPorts::SetExpressions(IUIExpressionConfig* s) { Tables().expressions.set(s); }


// Uses the slot in place, without a helper function; its setter below must keep naming the same
// type.
IUiEffectSetting& UiPorts::Setting() { return engine::Services::Current().Get<engine::ServiceSlot<IUiEffectSetting>>().get(); }
void UiPorts::SetSetting(IUiEffectSetting* s) { engine::Services::Current().Get<engine::ServiceSlot<IUiEffectSetting>>().set(s); }


IRecommendSetting& UiPorts::RecommendSetting() { return engine::Services::Current().Get<engine::ServiceSlot<IRecommendSetting>>().get(); }
void UiPorts::SetRecommendSetting(IRecommendSetting* s) { engine::Services::Current().Get<engine::ServiceSlot<IRecommendSetting>>().set(s); }
