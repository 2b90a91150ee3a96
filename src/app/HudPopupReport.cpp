/*
 * Follows the first combat-power pop-up frame by frame and reads the toast tallies and arrow
 * sectors at the end. NoteFrame moves popup through seen, landed and hidden by comparing the
 * label's text with that of the call before, so it has to run once a frame; NoteEnd takes the
 * totals, and Lines prints the parts that have something to tell.
 */
#include "app/HudPopupReport.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "hud/UIArrowPromptMgr.h"
#include "hud/UIPropertyChangeNatil.h"
#include "hud/VerticalMsgManager.h"
#include "toolkit/UILabel.h"

void HudPopupReport::NoteFrame() {
  const UIPropertyChangeNatil::ClassWide& c = UIPropertyChangeNatil::Class;
  const toolkit::UILabel* number = c.lb_fightNumber.get();
  const double now = engine::Time::timeAsDouble();
  if (!popup.seen) {
    // The first show: the pop-up is up and its number stands at the old value.
    if (c.wg_anchor && number && number->text() == std::to_string(c.int_oldValue) && c.int_oldValue != c.int_newValue) {
      popup.seen = true;
      popup.oldValue = c.int_oldValue;
      popup.newValue = c.int_newValue;
      // The timer already run when the pop-up is noticed is taken off: at 12.5 s with the timer at
      // 0.5, the show counts from 12.0.
      popup.shownAt = now - c.timer;
      popup.lastText = number->text();
    }
  } else if (!popup.hidden) {
    if (number && !popup.landed && number->text() != popup.lastText) {
      // Frames in which the text stayed the same do not count: 100, 104, 104, 110 with a new value
      // of 110 gives two roll frames.
      ++popup.rollFrames;
      popup.lastText = number->text();
      popup.landed = popup.lastText == std::to_string(popup.newValue);
    }
    if (!c.wg_anchor) {
      popup.hidden = true;
      popup.hiddenAfter = now - popup.shownAt;
    }
  }
}

void HudPopupReport::NoteEnd() {
  // Once true it stays true, so a later call without the manager does not drop the toasts line.
  toastPanel = toastPanel || VerticalMsgManager::Instance.get() != nullptr;
  const VerticalMsgManager::Tally& t = VerticalMsgManager::Record;
  toastsShown = t.shown;
  toastsRefused = t.refused;
  if (const UIArrowPromptMgr* arrows = UIArrowPromptMgr::Instance.get()) {
    arrowSectors.clear();
    for (const auto& [sector, ref] : arrows->mArrowDic) {
      // Set for an entry whether it shows or not, so Lines can tell "none shown" from no arrows at
      // all.
      arrowsRegistered = true;
      const engine::GameObject* arrow = ref.get();
      if (arrow && arrow->activeSelf()) arrowSectors.push_back(sector);
    }
  }
}

std::string HudPopupReport::Lines() const {
  std::string s;
  if (toastPanel)
    s += "mmoclient: toasts: shown " + std::to_string(toastsShown) + ", refused " + std::to_string(toastsRefused) + "\n";
  if (popup.seen) {
    s += "mmoclient: pop-up: " + std::to_string(popup.oldValue) + " \u2192 " + std::to_string(popup.newValue);
    s += popup.landed ? " in " + std::to_string(popup.rollFrames) + " frames" : ", stopped at " + popup.lastText;
    if (popup.hidden) {
      char at[32];
      std::snprintf(at, sizeof at, "%.2f", popup.hiddenAfter);
      s += std::string(", hidden at ") + at + " s";
    } else {
      s += ", still shown";
    }
    s += "\n";
  }
  if (arrowsRegistered) {
    if (arrowSectors.empty()) {
      s += "mmoclient: arrows: none shown\n";
    } else {
      std::string list;
      for (std::size_t i = 0; i < arrowSectors.size(); ++i) list += (i ? ", " : "") + std::to_string(arrowSectors[i]);
      s += std::string("mmoclient: arrows: ") + (arrowSectors.size() == 1 ? "sector " : "sectors ") + list + " shown\n";
    }
  }
  return s;
}
