/*
 * Rolls a shown number from an old value to a new one, a little each frame, for two kinds of
 * pop-up that each keep their own class-wide state. Awake fills in the widgets, the static
 * ShowFightNumberChange writes the start values and resets the timer, and LateUpdate then advances
 * the roll and the timer. Awake therefore has to run before a change can be shown. Both kinds get
 * each next number from NextRolledValue, which works from the label's text. The first kind also
 * fades, drops its anchor and calls the scripts, after which its LateUpdate rests until an anchor
 * is set again.
 */
#include "hud/UIPropertyChangeNatil.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIWidget.h"
#include "ui/UITools.h"
#include "widgets/layout/UITable.h"

namespace {

const engine::Color kRise(0.65f, 0.86f, 0.28f, 1);
const engine::Color kFall(1, 0.25f, 0.2f, 1);

template <class T>
T* Below(engine::GameObject* root, const char* name) {
  engine::GameObject* go = UITools::FindGameObject(root, name);
  return go ? go->GetComponent<T>() : nullptr;
}

void Show(toolkit::UIWidget* w, bool on) {
  if (w) w->gameObject()->SetActive(on);
}

// Reads the whole text as one integer, so " +120 " gives 120, while "12a", a blank text and a
// number beyond 32 bits throw.
int32_t ParseShownNumber(const std::string& text) {
  std::size_t from = text.find_first_not_of(" \t");
  std::size_t to = text.find_last_not_of(" \t");
  if (from == std::string::npos) throw std::invalid_argument("the shown number is empty");
  // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
  if (text[from] == '+') ++from;
  int32_t value = 0;
  const char* end = text.data() + to + 1;
  auto [at, ec] = std::from_chars(text.data() + from, end, value);
  if (ec != std::errc() || at != end) throw std::invalid_argument("the shown number \"" + text + "\" is not an integer");
  return value;
}

}  // namespace

int32_t NextRolledValue(const std::string& text, int32_t oldValue, int32_t newValue, float dt, float changeTime,
                        bool upwardOnly) {
  // Held in 64 bits so that adding the step below cannot overflow before the clamp.
  const int64_t shown = ParseShownNumber(text);
  // Landed, nothing to roll, or a roll time of none (from a template): the new value at once.
  if (shown == newValue || newValue == oldValue || !(changeTime > 0)) return newValue;
  const double change = static_cast<double>(newValue) - oldValue;
  // From 100 to 170 over 0.7 s, a frame of 0.02 s moves 70 * 0.02 / 0.7 = 2, so 100 becomes 102.
  // From 100 to 110 the share is about 0.29 and rounds to 0, which the next line turns into 1.
  double step = std::nearbyint(change * (dt / changeTime));  // halves to even
  // A share below one half would leave the old number standing: move by one at least.
  if (step == 0) step = change > 0 ? 1 : -1;
  // The limit has to come before the cast to an integer: a very short roll time can make the step
  // larger than an integer holds.
  if (std::fabs(step) > std::fabs(change)) step = change;  // a frame longer than the roll
  const int64_t next = std::clamp<int64_t>(shown + static_cast<int64_t>(step), INT32_MIN, INT32_MAX);
  // A step past the target lands on it: with a target of 170, 169 + 2 gives 170. With upwardOnly a
  // fall takes this branch too: from 170 to 100 the first step gives about 168, which is already
  // above 100, so 100 is returned at once.
  if (newValue > oldValue || upwardOnly) return next >= newValue ? newValue : static_cast<int32_t>(next);
  return next <= newValue ? newValue : static_cast<int32_t>(next);
}

// Setting wg_anchor here is what lets LateUpdate run again after an earlier pop-up has hidden. If
// the object has no UIWidget, the anchor stays empty and nothing rolls.
void UIPropertyChangeNatil::Awake() {
  ClassWide& c = Class;
  engine::GameObject* go = gameObject();
  c.wg_anchor = go->GetComponent<toolkit::UIWidget>();
  tb_fight = UITools::FindGameObject(go, "tb_fight");
  c.ui_table = tb_fight ? tb_fight->GetComponent<UITable>() : nullptr;
  c.lb_title = Below<toolkit::UILabel>(tb_fight.get(), "lb_title");
  c.lb_fightNumber = Below<toolkit::UILabel>(go, "lb_fightNumber");
  c.lb_changeNumber = Below<toolkit::UILabel>(go, "lb_changeNumber");
  c.up_sprite = Below<toolkit::UISprite>(go, "UP");
  c.down_sprite = Below<toolkit::UISprite>(go, "Down");
}

// Without the title or the change label the call returns before it touches any state, so a running
// roll goes on with its old values. Otherwise the timer restarts, which also ends a fade in
// progress.
void UIPropertyChangeNatil::ShowFightNumberChange(int32_t oldValue, int32_t newValue) {
  ClassWide& c = Class;
  toolkit::UILabel* title = c.lb_title.get();
  toolkit::UILabel* change = c.lb_changeNumber.get();
  if (!title || !change) return;
  c.int_oldValue = oldValue;
  c.int_newValue = newValue;
  c.timer = 0;
  const std::string oldText = std::to_string(oldValue);
  // Step compares the length of the shown text with this one and lays the table out again when
  // they differ, as when 999 rolls on to 1000.
  c.curLength = static_cast<int32_t>(oldText.size());
  toolkit::UILabel* number = c.lb_fightNumber.get();
  // The difference of two 32-bit values may need 33 bits: from -2000000000 to 2000000000 it is
  // 4000000000.
  const int64_t difference = static_cast<int64_t>(newValue) - oldValue;
  if (difference != 0) {
    const bool rise = difference > 0;
    title->set_text(UITools::GetString(rise ? "FightPower_up" : "FightPower_down"));
    if (number) number->set_color(rise ? kRise : kFall);
    change->set_color(rise ? kRise : kFall);
    // std::to_string already writes the minus sign of a fall, so only a rise needs its sign added.
    change->set_text((rise ? "+" : "") + std::to_string(difference));
    Show(c.up_sprite.get(), rise);
    Show(c.down_sprite.get(), !rise);
  } else {
    title->set_text(UITools::GetString("FightPower_remain"));
    Show(change, false);
    Show(c.up_sprite.get(), false);
    Show(c.down_sprite.get(), false);
  }
  // Writing the old value into the label is what sets the start of the roll, because Step reads
  // the number back from there. While the anchor is empty, as after a hide, neither the alpha nor
  // the number is touched.
  if (toolkit::UIWidget* anchor = c.wg_anchor.get(); anchor && number) {
    anchor->set_alpha(1);
    number->set_text(oldText);
  }
  if (UITable* table = c.ui_table.get()) table->Reposition();
}

void UIPropertyChangeNatil::LateUpdate() {
  if (!Class.value().wg_anchor || !gameObject()->activeInHierarchy()) return;
  try {
    // Step throws when the label's text is not an integer. It then leaves before the fade and the
    // timer, so both stand still, and an error is logged each frame, until the text can be read
    // again.
    Step();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UIPropertyChangeNatil.LateUpdate: ") + e.what());
  }
}

// With the default times the roll starts after 0.3 s and takes about 0.7 s, the fade starts after
// 1.5 s and the hide follows after 1.8 s. The timer is tested before this frame's time is added,
// so each stage begins on the frame after its limit is passed.
void UIPropertyChangeNatil::Step() {
  ClassWide& c = Class;
  const float dt = engine::Time::deltaTime();
  if (c.timer > kRollDelay) {
    if (toolkit::UILabel* number = c.lb_fightNumber.get()) {
      const int32_t next = NextRolledValue(number->text(), c.int_oldValue, c.int_newValue, dt, changeTime, false);
      number->set_text(std::to_string(next));
      if (static_cast<int32_t>(number->text().size()) != c.curLength)
        if (UITable* table = c.ui_table.get()) table->Reposition();
    }
    // The timer runs on while isOnPress holds the fade off. If it is released after showTime +
    // hideTime, the first fade step already ends the pop-up.
    if (c.timer > showTime && !isOnPress) FadeStep(dt);
  }
  c.timer += dt;
}

void UIPropertyChangeNatil::FadeStep(float dt) {
  ClassWide& c = Class;
  toolkit::UIWidget* anchor = c.wg_anchor.get();
  if (!anchor) return;
  // Takes off this frame's share of a full fade: 0.03 s out of 0.3 s lowers the alpha by 0.1.
  anchor->set_alpha(anchor->alpha() - dt / hideTime);
  if (c.timer <= showTime + hideTime) return;
  // The alpha goes back to 1 so that the widget is not left transparent for its next use.
  anchor->set_alpha(1);
  c.timer = 0;
  // Clearing the anchor stops LateUpdate, so the scripts are told once per hide. It comes before
  // the call so that an anchor set by the script function is kept.
  c.wg_anchor = nullptr;
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(kHideFunction);
}

void UIPropertyChangeGuardNt::Awake() {
  ClassWide& c = Class;
  c.wg_anchor = gameObject()->GetComponent<toolkit::UIWidget>();
  c.lb_fightNumber = Below<toolkit::UILabel>(gameObject(), "lb_fightNumber");
}

// The values and the timer are stored even when a widget is missing; only the alpha and the text
// need both widgets.
void UIPropertyChangeGuardNt::ShowFightNumberChange(int32_t oldValue, int32_t newValue) {
  ClassWide& c = Class;
  c.int_oldValue = oldValue;
  c.int_newValue = newValue;
  c.timer = 0;
  toolkit::UIWidget* anchor = c.wg_anchor.get();
  toolkit::UILabel* number = c.lb_fightNumber.get();
  if (!anchor || !number) return;
  anchor->set_alpha(1);
  number->set_text(std::to_string(oldValue));
}

void UIPropertyChangeGuardNt::LateUpdate() {
  ClassWide& c = Class;
  if (!c.wg_anchor || !gameObject()->activeInHierarchy()) return;
  try {
    const float dt = engine::Time::deltaTime();
    if (c.timer > UIPropertyChangeNatil::kRollDelay)
      if (toolkit::UILabel* number = c.lb_fightNumber.get())
        number->set_text(std::to_string(NextRolledValue(number->text(), c.int_oldValue, c.int_newValue, dt, changeTime, true)));
    c.timer += dt;
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UIPropertyChangeGuardNt.LateUpdate: ") + e.what());
  }
}

// The class-wide state is exposed through getters and setters that look it up at each access, so
// scripts reach the state of the current engine. Setting wg_anchor from a script starts or stops
// LateUpdate's work.
void ReflectPropertyChange() {
  using N = UIPropertyChangeNatil;
  engine::Reflect<N> n;
  n.Static("ShowFightNumberChange", &N::ShowFightNumberChange)
      .StaticProp("wg_anchor", [] { return N::Class.value().wg_anchor.get(); },
                  [](toolkit::UIWidget* w) { N::Class.value().wg_anchor = w; })
      .StaticProp("timer", [] { return N::Class.value().timer; }, [](float v) { N::Class.value().timer = v; })
      .StaticProp("int_oldValue", [] { return N::Class.value().int_oldValue; }, [](int32_t v) { N::Class.value().int_oldValue = v; })
      .StaticProp("int_newValue", [] { return N::Class.value().int_newValue; }, [](int32_t v) { N::Class.value().int_newValue = v; })
      .StaticProp("ui_table", [] { return N::Class.value().ui_table.get(); }, [](UITable* t) { N::Class.value().ui_table = t; })
      .StaticProp("lb_title", [] { return N::Class.value().lb_title.get(); }, [](toolkit::UILabel* l) { N::Class.value().lb_title = l; })
      .StaticProp("lb_fightNumber", [] { return N::Class.value().lb_fightNumber.get(); },
                  [](toolkit::UILabel* l) { N::Class.value().lb_fightNumber = l; })
      .StaticProp("lb_changeNumber", [] { return N::Class.value().lb_changeNumber.get(); },
                  [](toolkit::UILabel* l) { N::Class.value().lb_changeNumber = l; })
      .StaticProp("up_sprite", [] { return N::Class.value().up_sprite.get(); },
                  [](toolkit::UISprite* s) { N::Class.value().up_sprite = s; })
      .StaticProp("down_sprite", [] { return N::Class.value().down_sprite.get(); },
                  [](toolkit::UISprite* s) { N::Class.value().down_sprite = s; })
      .StaticProp("curLength", [] { return N::Class.value().curLength; }, [](int32_t v) { N::Class.value().curLength = v; })
      .Field("tb_fight", &N::tb_fight, engine::LuaRead | engine::LuaWrite)
      .Field("showTime", &N::showTime)
      .Field("hideTime", &N::hideTime)
      .Field("changeTime", &N::changeTime)
      .Field("isOnPress", &N::isOnPress);
  using G = UIPropertyChangeGuardNt;
  engine::Reflect<G>()
      .Static("ShowFightNumberChange", &G::ShowFightNumberChange)
      .StaticProp("wg_anchor", [] { return G::Class.value().wg_anchor.get(); },
                  [](toolkit::UIWidget* w) { G::Class.value().wg_anchor = w; })
      .StaticProp("timer", [] { return G::Class.value().timer; }, [](float v) { G::Class.value().timer = v; })
      .StaticProp("int_oldValue", [] { return G::Class.value().int_oldValue; }, [](int32_t v) { G::Class.value().int_oldValue = v; })
      .StaticProp("int_newValue", [] { return G::Class.value().int_newValue; }, [](int32_t v) { G::Class.value().int_newValue = v; })
      .StaticProp("lb_fightNumber", [] { return G::Class.value().lb_fightNumber.get(); },
                  [](toolkit::UILabel* l) { G::Class.value().lb_fightNumber = l; })
      .Field("showTime", &G::showTime)
      .Field("hideTime", &G::hideTime)
      .Field("changeTime", &G::changeTime)
      .Field("isOnPress", &G::isOnPress);
}
