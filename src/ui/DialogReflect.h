#pragma once

// What the dialog panels share in their member declarations.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "toolkit/UIToggle.h"
#include "ui/UIDialogFamily.h"
#include "ui/UiPorts.h"

namespace dialog_reflect {

using LuaFn = std::shared_ptr<engine::IScriptFunction>;

// A panel the panel manager makes natively: its class, and the factory under its panel name.
template <class P>
engine::Reflect<P> NativePanel() {
  UiPorts::SetNativePanel(P::kPanelName, [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<P>(); });
  return engine::Reflect<P>();
}

// The members the timed dialogs share.
template <class P>
engine::Reflect<P>& TimedDialogMembers(engine::Reflect<P>& r) {
  r.StaticProp("Instance", [] { return P::Instance.get(); })
      .Prop("toggle", [](P& p) { return p.toggle.get(); }, [](P& p, toolkit::UIToggle* t) { p.toggle = t; })
      .Method("OnClickYes", [](P& p, engine::GameObject* go) { p.OnClickYes(go); })
      .Method("OnClickNo", [](P& p, engine::GameObject* go) { p.OnClickNo(go); })
      .Method("setDialogShowTime", [](P& p, float t, bool show) { p.setDialogShowTime(t, show); })
      .Method("setEndOnClick", [](P& p, bool yes, bool on) { p.setEndOnClick(yes, on); })
      .Method("Destriyself", [](P& p, engine::GameObject* go) { p.Destriyself(go); })
      .Method("OnLoadFinish", [](P& p) { p.OnLoadFinish(); })
      .Method("OnUpdate", [](P& p) { p.OnUpdate(); });
  return r;
}

}  // namespace dialog_reflect
