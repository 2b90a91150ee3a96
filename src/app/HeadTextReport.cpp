/*
 * Gathers what the head displays show and prints it for the run summary. NoteFrame runs while the
 * game does and builds up the countdown texts by role id in countdowns; NoteEnd then reads the
 * displays, counts their lines, bars and icons, and joins the stored countdowns to the displays
 * that get a line of their own. Lines turns the result into text without touching the live
 * objects, so NoteEnd has to come before it and after the last NoteFrame.
 */
#include "app/HeadTextReport.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "roles/RoleObject.h"

namespace {

// The quad's own switch decides; a parent that is switched off is not looked at. A quad with no
// object counts as not showing.
bool Showing(const HeadQuad& q) {
  const engine::GameObject* go = q.obj.get();
  return go && go->activeSelf();
}

std::string Share(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
  return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : separator) + p;
  return s;
}

}  // namespace

void HeadTextReport::NoteFrame() {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  for (const auto& [key, ref] : manager->allHeadName) {
    const HeadName* d = ref.get();
    const RoleObject* role = d ? d->roleObject.get() : nullptr;
    if (!role || !d->Timer.obj.get() || !d->Timer.obj->activeSelf()) continue;
    const std::string text = d->TimerText();
    if (text.empty()) continue;
    std::vector<std::string>& shown = countdowns[role->UserId];
    // A text is added when it differs from the last one stored, so frames showing 3, 3, 2 leave 3,
    // 2. A text that comes back after another is stored again.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
}

void HeadTextReport::NoteEnd() {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  exists = manager != nullptr;
  nameLines = guildLines = hpBars = icons = 0;
  displays.clear();
  if (!manager) return;
  // Keyed by role id so that displays comes out in rising id order. If two displays share an id
  // the later one replaces the earlier, though both stay in the counts.
  std::map<uint32_t, Display> byId;
  for (const auto& [key, ref] : manager->allHeadName) {
    const HeadName* d = ref.get();
    const RoleObject* role = d ? d->roleObject.get() : nullptr;
    if (!role) continue;
    const bool text = d->TextObj.get() && d->ShowNameText;
    const bool name = text && !d->textList[0].empty();
    const bool guild = text && !d->textList[1].empty();
    nameLines += name ? 1 : 0;
    guildLines += guild ? 1 : 0;
    const bool hp = d->ShowHp && Showing(d->HpBar);
    hpBars += hp ? 1 : 0;
    Display line;
    line.id = role->UserId;
    const std::pair<const HeadQuad*, const char*> marks[] = {
        {&d->BossIcon, "boss"}, {&d->Quest, "quest"}, {&d->Camp, "camp"}, {&d->MilitaryRankIcon, "rank"}};
    for (const auto& [quad, what] : marks)
      if (Showing(*quad)) line.icons.push_back(what);
    icons += static_cast<long>(line.icons.size());
    const auto shown = countdowns.find(role->UserId);
    // Plain displays were counted above and get no entry. A countdown seen earlier in the run is
    // enough for one, even if it has since gone.
    const bool scripted = role->IsMainPlayer || d->IsTeamMember || role->EnemyCamp() || hp || !d->TitlePath.empty() ||
                          role->MasterId != 0 || role->NpcQuestType > 0 || shown != countdowns.end();
    if (!scripted) continue;
    line.name = name ? d->textList[0] : std::string();
    line.style = d->NameStyle;
    if (guild) line.guild = d->textList[1];
    if (text) line.title = d->textList[2];
    if (hp && d->HpBar.material.get()) {
      line.hp = true;
      line.hpShare = d->HpBar.material->GetFloat("_Hp");
      line.shieldShare = d->HpBar.material->GetFloat("_Shield");
    }
    if (shown != countdowns.end()) line.countdown = shown->second;
    byId[line.id] = std::move(line);
  }
  for (auto& [id, line] : byId) displays.push_back(std::move(line));
}

std::string HeadTextReport::Lines() const {
  if (!exists) return {};
  std::string s = "mmoclient: head texts: " + std::to_string(nameLines) + " name lines, " +
                  std::to_string(guildLines) + " guild lines, " + std::to_string(hpBars) + " HP bars, " +
                  std::to_string(icons) + " icons\n";
  for (const Display& d : displays) {
    s += "mmoclient:   head " + std::to_string(d.id) + ": \"" + d.name + "\" style " + std::to_string(d.style);
    if (!d.guild.empty()) s += ", guild \"" + d.guild + "\"";
    if (!d.title.empty()) s += ", title \"" + d.title + "\"";
    if (d.hp) s += ", HP " + Share(d.hpShare) + " shield " + Share(d.shieldShare);
    if (!d.icons.empty()) s += ", icons " + Joined(d.icons, " ");
    if (!d.countdown.empty()) s += ", countdown " + Joined(d.countdown, " ");
    s += "\n";
  }
  return s;
}
