// Registration of the dialog panels, the language panel and the UI facade.
#include <optional>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/UIToggle.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogEx.h"
#include "ui/UIDialogSure.h"
#include "ui/UIDialogTab.h"
#include "ui/UISetDefLanguage.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

using engine::LuaRead;
using engine::LuaWrite;
using LuaFn = std::shared_ptr<engine::IScriptFunction>;
using NativeFn = engine::Delegate<void()>;

// An argument list from the scripts: none for nil, else the array's values in order.
std::optional<std::vector<engine::Variant>> ArgList(const engine::Variant& v) {
  // Nil gives no list at all, which differs from an empty table: that one gives a list with no
  // values.
  if (v.kind() == engine::VariantKind::Nil) return std::nullopt;
  if (const auto* arr = v.As<std::shared_ptr<engine::VariantArray>>()) return **arr;
  std::vector<engine::Variant> out;
  if (const auto* t = v.As<std::shared_ptr<engine::IScriptTable>>()) {
    // Script arrays count from 1, so k runs from 1 up to and including the length, which is read
    // once before the loop. A table holding "a" and "b" gives a list of two.
    for (int k = 1, n = (*t)->Length(); k <= n; ++k) out.push_back((*t)->Get(k));
    return out;
  }
  // A value that is neither an array nor a table counts as a list of one, so a script can pass a
  // single argument without wrapping it.
  out.push_back(v);
  return out;
}

// The pointer goes into the optional that was passed in, so the caller must keep that list in a
// local variable until the call using it returns. A missing list becomes null, while an empty one
// stays a valid pointer.
const std::vector<engine::Variant>* Ptr(const std::optional<std::vector<engine::Variant>>& list) {
  return list ? &*list : nullptr;
}

// An empty delegate must become an empty std::function. Wrapped in a lambda it would look like a
// real callback, and tests such as `if (native)` in UIDialogFamily::Answer would pass and call an
// empty delegate.
std::function<void()> Native(NativeFn d) {
  if (!d) return {};
  return [d] { d(); };
}

// Reflects the panel type and registers a factory under its kPanelName, which adds the component
// to the game object it is given. P therefore needs a kPanelName and must derive from UIPanelBase.
template <class P>
void NativePanel() {
  engine::Reflect<P>();
  UiPorts::SetNativePanel(P::kPanelName, [](engine::GameObject& go) -> UIPanelBase* { return go.AddComponent<P>(); });
}

// Adds the script members that the sure and tab panels have in common. As a template it works for
// a P that declares its own Instance and `toggle`, which are not in UIDialogFamily. Instance is
// read through a getter on each access, so scripts see the current panel and not the one from
// registration time. The reflection object is returned so that the caller can chain its own
// ShowLua.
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

// Reflects the shared base and the panels first, then adds the script members of the sure and tab
// panels. Those two need a ShowLua each, because their parameter lists differ.
void RegisterDialogPanels() {
  engine::Reflect<UIDialogFamily>();
  NativePanel<UIDialog>();
  NativePanel<UIDialogEx>();
  NativePanel<UIDialogSure>();
  NativePanel<UIDialogTab>();
  NativePanel<UISetDefLanguage>();

  // One table serves both enums, so the sure and tab panels give scripts the same values, Confirm
  // as 1 and yesNo as 2, each under its own enum name.
  const std::initializer_list<std::pair<const char*, TypeofDialog>> kinds = {{"Confirm", TypeofDialog::Confirm},
                                                                           {"yesNo", TypeofDialog::yesNo}};
  engine::Reflect<UIDialogSure> sure;
  sure.Enum("TypeofDialogSure", kinds);
  TimedDialogMembers(sure).Method(
      "ShowLua", [](UIDialogSure& p, int32_t state, bool ismode, LuaFn yes, LuaFn no, std::string text,
                    std::string yesText, std::string noText, std::string spriteName, std::string spriteLabel,
                    std::string sParams, bool defTogState) {
        // Five of these strings stand side by side with the same type, so the compiler would not
        // notice a swap. `spriteName` ends up on the toggle row's "Label" and `spriteLabel` on
        // "LabelTip".
        p.ShowLua(state, ismode, std::move(yes), std::move(no), text, yesText, noText, spriteName, spriteLabel,
                  sParams, defTogState);
      });
  engine::Reflect<UIDialogTab> tab;
  tab.Enum("TypeofDialogTab", kinds);
  TimedDialogMembers(tab).Method(
      "ShowLua", [](UIDialogTab& p, int32_t state, bool ismode, LuaFn yes, LuaFn no, std::string text,
                    std::string yesText, std::string noText, std::string labelTab, std::string sParams) {
        // `labelTab` comes before `sParams`: the first is shown on the tip line, the second goes
        // back to the Lua callback unseen.
        p.ShowLua(state, ismode, std::move(yes), std::move(no), text, yesText, noText, labelTab, sParams);
      });
}

// Publishes UITools to the scripts. The lambdas take a T& because they are registered as instance
// methods, though those that leave it unnamed call static functions of UITools. They also fix the
// exact argument types a script passes and turn script values, such as argument lists and
// delegates, into what the C++ functions expect.
void RegisterFacade() {
  using T = UITools;
  engine::Reflect<UITools>()
      .Constructor<>()
      .StaticProp("Instance", [] { return UITools::Instance(); },
                  [](std::shared_ptr<UITools> t) { UITools::set_Instance(std::move(t)); })
      .StaticField("_screenSize", &UITools::_screenSize)
      .Field("UIScale", &T::UIScale, LuaRead | LuaWrite)
      .Field("UIResCount", &T::UIResCount, LuaRead | LuaWrite)
      .Field("DeltaUtcTimeCS", &T::DeltaUtcTimeCS, LuaRead | LuaWrite)
      .Field("UtcStart", &T::UtcStart, LuaRead | LuaWrite)
      .Field("ServerUtcTime", &T::ServerUtcTime, LuaRead | LuaWrite)
      .Field("TimeArea", &T::TimeArea, LuaRead | LuaWrite)
      .Field("SERVER_TIME_ZONE", &T::SERVER_TIME_ZONE, LuaRead | LuaWrite)
      .Method("CaculateScale", &T::CaculateScale)
      .Method("GetRootSize", [](T&) { return T::GetRootSize(); })
      .Method("GetUIScreenSize", [](T&) { return T::GetUIScreenSize(); })
      .Method("OpenPanel", [](T&, std::string name, std::string cmd) { T::OpenPanel(name, cmd); },
              {engine::Variant(std::string())})
      .Method("ClosePanel", [](T&, std::string name) { T::ClosePanel(name); })
      .Method("OpenServerList", [](T&) { T::OpenServerList(); })
      .Method("IsTop", [](T&, std::string name) { return T::IsTop(name); })
      .Method("BindControll", [](T&, std::string name, engine::GameObject* go, engine::Transform* parent) {
        T::BindControll(name, go, parent);
      })
      .Method("FindGameObject", [](T& t, engine::GameObject* go, std::string name) { return t.FindGameObject(go, name); })
      .Method("FinGameObjectInScene", [](T&, std::string name) { return T::FinGameObjectInScene(name); })
      .Method("AddResCount", [](T& t, std::string path) { t.AddResCount(path); })
      .Method("DeleteResCount", [](T& t, std::string path) { t.DeleteResCount(path); })
      .Method("LoadRes", [](T&, std::string name, std::string path, engine::Variant contex,
                            AsyncLoadCallBack callback) { T::LoadRes(name, path, std::move(contex), std::move(callback)); })
      .Method("PreLoadRes", [](T&, std::string name, std::string path) { T::PreLoadRes(name, path); })
      .Method("DeleteRes", [](T&, std::string name, std::string path) { T::DeleteRes(name, path); })
      .Method("GetPreLoadRes", [](T&, std::string name, std::string path) { return T::GetPreLoadRes(name, path); })
      .Method("InstantiateRes", [](T&, std::string path) { return T::InstantiateRes(path); })
      .Method("SetAnimator", [](T&, engine::GameObject* obj, std::string path) { T::SetAnimator(obj, path); })
      // Dialog wrappers.
      .Method("ShowDialogWindow_Natil",
              [](T&, std::string key, int32_t type, bool ismode, NativeFn yes, NativeFn no, std::string yesKey,
                 std::string noKey) {
                // Native turns an absent delegate into an empty function, so a script may leave
                // out either answer.
                T::ShowDialogWindow_Natil(key, type, ismode, Native(std::move(yes)), Native(std::move(no)), yesKey,
                                          noKey);
              })
      .Method("ShowDialogWindow_Lua", [](T&, std::string key) { return T::ShowDialogWindow_Lua(key); })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, std::string param) { return T::ShowDialogWindow_Lua(key, param); })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, std::string yesKey,
                 std::string noKey) {
                // The form without a timeout callback passes nullptr in that place. The four
                // registrations of this name differ in their number of arguments: one, two, seven,
                // and eight with the timeout callback, which stands between the no callback and
                // the button keys.
                return T::ShowDialogWindow_Lua(key, type, ismode, std::move(yes), std::move(no), nullptr, yesKey,
                                               noKey);
              })
      .Method("ShowDialogWindow_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, LuaFn timeout,
                 std::string yesKey, std::string noKey) {
                return T::ShowDialogWindow_Lua(key, type, ismode, std::move(yes), std::move(no), std::move(timeout),
                                               yesKey, noKey);
              })
      .Method("ShowDialogWindow",
              [](T&, std::string key, engine::Variant args, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string sParams) {
                // Kept in a named local because Ptr points into it; it has to live until
                // ShowDialogWindow returns.
                auto list = ArgList(args);
                return T::ShowDialogWindow(key, Ptr(list), type, ismode, std::move(yes), std::move(no), yesKey, noKey,
                                           sParams);
              })
      .Method("ShowTitleDialog",
              [](T&, std::string showStr, std::string topName, std::string btnName, LuaFn yes) {
                T::ShowTitleDialog(showStr, topName, btnName, std::move(yes));
              })
      .Method("ShowToggleDialog",
              [](T&, std::string showStr, std::string toggleStr, std::string disShowStr, LuaFn yes, bool def) {
                T::ShowToggleDialog(showStr, toggleStr, disShowStr, std::move(yes), def);
              })
      .Method("ShowToggleDialogEx",
              [](T&, std::string showStr, std::string toggleStr, std::string disShowStr, LuaFn yes, LuaFn no,
                 bool def) { T::ShowToggleDialogEx(showStr, toggleStr, disShowStr, std::move(yes), std::move(no), def); })
      .Method("ShowDialogEx_Lua",
              [](T&, std::string key, int32_t type, bool ismode, LuaFn yes, LuaFn no, std::string yesKey,
                 std::string noKey, std::string spriteName, std::string spriteLabel, std::string num) {
                T::ShowDialogEx_Lua(key, type, ismode, std::move(yes), std::move(no), yesKey, noKey, spriteName,
                                    spriteLabel, num);
              })
      .Method("ShowDialogSure_Lua",
              [](T&, std::string key, engine::Variant args1, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string label, engine::Variant args2,
                 std::string labelTip, engine::Variant args3, std::string sParam, bool def) {
                // Each list belongs to the text passed just before it: a1 to the message key, a2
                // to `label`, a3 to `labelTip`. The three are converted separately, so nil for one
                // gives a null pointer there and leaves the others as they are.
                auto a1 = ArgList(args1), a2 = ArgList(args2), a3 = ArgList(args3);
                T::ShowDialogSure_Lua(key, Ptr(a1), type, ismode, std::move(yes), std::move(no), yesKey, noKey, label,
                                      Ptr(a2), labelTip, Ptr(a3), sParam, def);
              })
      .Method("ShowDialogTab_Lua",
              [](T&, std::string key, engine::Variant args1, int32_t type, bool ismode, LuaFn yes, LuaFn no,
                 std::string yesKey, std::string noKey, std::string label, engine::Variant args2,
                 std::string sParam) {
                // As for the sure dialog, but with two lists, for the message key and the label;
                // there is no toggle default to pass.
                auto a1 = ArgList(args1), a2 = ArgList(args2);
                T::ShowDialogTab_Lua(key, Ptr(a1), type, ismode, std::move(yes), std::move(no), yesKey, noKey, label,
                                     Ptr(a2), sParam);
              })
      .Method("CloseDialog", [](T&, int32_t id) { T::CloseDialog(id); })
      .Method("GetDialogByID", [](T&, int32_t id) { return T::GetDialogByID(id); })
      .Method("setDialogShowTime", [](T&, float time, bool show) { T::setDialogShowTime(time, show); })
      .Method("RefreshTime", [](T&, int32_t id, int32_t time) { return T::RefreshTime(id, time); })
      .Method("setEndOnClick", [](T&, bool yes, bool on) { T::setEndOnClick(yes, on); })
      .Method("setDialogSureShowTime", [](T&, float time, bool show) { T::setDialogSureShowTime(time, show); })
      .Method("setDialogSureEndOnClick", [](T&, bool yes, bool on) { T::setDialogSureEndOnClick(yes, on); })
      .Method("setDialogTabShowTime", [](T&, float time, bool show) { T::setDialogTabShowTime(time, show); });
}

}  // namespace

// The entry point for this registration, and the only function here visible to other source files.
// It handles the panel types first and the facade after them.
void RegisterDialogTypes() {
  RegisterDialogPanels();
  RegisterFacade();
}
