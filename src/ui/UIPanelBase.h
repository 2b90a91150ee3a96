#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Variant.h"
#include "resource/ResourceTypes.h"
#include "ui/UIPanelConfig.h"

namespace lua {
class Function;
}

// The component of every panel object. For a Lua panel it forwards each step of the panel's
// life to the panel's script table and the scripts' global panel hooks; it loads the bundles the
// panel depends on, then its template, and gives the template's widgets their draw depth.
// Native panels are subclasses replacing some steps.
class UIPanelBase : public engine::Behaviour {
  MM_OBJECT(UIPanelBase, engine::Behaviour)
 public:
  UIPanelBase() = default;
  ~UIPanelBase() override;

  std::shared_ptr<UIPanelTab> Tab;
  int32_t PanelDepth = 0;
  int32_t lastPanelDepth = 0;
  std::string sCommand;
  bool DependentOver = false;
  bool IsShow = true;
  bool IsFullScreenShow = true;
  bool LuaPanel = true;
  bool LoadOver = false;
  int32_t DependentLoaded = 0;
  bool IsLoadPanel = false;
  int32_t NeedLoad = 0;
  std::map<std::string, bool> PreLoadPath;
  float LastUpdateTime = 0;

  virtual void OnOpen();
  virtual void OnLoadFinish();
  virtual void OnRefresh();
  virtual void OnClose();
  virtual void OnUpdate();
  virtual void OnShow();
  virtual void OnHide();

  void ShowHide(bool show);
  void FullScreenShowHide(bool show);
  void SetDepth(int32_t depth);
  bool DependentLoadOver() const;
  void OnLoadDependent();

  void LoadRes(const std::string& path, engine::Variant contex, AsyncLoadCallBack callback);
  void PreLoadRes(const std::string& path);
  void DeleteRes(const std::string& path);
  engine::Object* GetPreLoadRes(const std::string& path) const;
  void BindControll(engine::GameObject* go, engine::Transform* parent);

  // The row's name, "" without a row.
  const std::string& PanelName() const;

 protected:
  // Lua panel with a Lua host: the Lua steps run.
  bool RunsLua() const;
  // Logs a failure of a Lua step and closes the panel unless it is spared.
  void OnLuaFailure(const std::exception& e, bool spareBattle);
  // Calls N + suffix with no arguments, then hook(N) if given; hookFirst puts the hook first.
  void CallPanelFunction(std::string_view suffix);
  void CallHook(std::string_view hook);

 private:
  void OnTemplateLoaded(engine::Object* asset);
  // The template fades, grows and slides in, with a flash, when the row asks for it and the UI
  // effect quality allows it.
  void PlayOpenAnimation();
  void AddDepthBelow(engine::GameObject* go, int32_t delta, bool relative);

  std::shared_ptr<lua::Function> updateFn_;
  std::shared_ptr<lua::Function> frameFn_;
};
