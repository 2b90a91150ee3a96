/*
 * Fills a row by looking up each column by its title, and tells which titles a title map has to
 * keep for that. The two lists are maintained by hand.
 */
#include "roles/MonsterTab.h"

#include <array>
#include <string_view>

void MonsterTab::LoadText() {
  TabId = ReadInt("ID");
  Surface = ReadString("Surface");
  SummonSurface = ReadStringList("SummonSurface", '|');
  Equips = ReadStringList("model", '|');
  Name = ReadString("name");
  Alert_Range = ReadInt("alert_range");
  AlwaysShowName = ReadBool("name_action");
  ShowName = ReadBool("show_name");
  HitShowName = ReadBool("hit_show_name");
  Quality = ReadInt("quality");
  type = ReadInt("type");
  SelectRadius = ReadFloat("select_radius");
  CanSelect = ReadBool("can_select");
  HideGatherEffect = ReadBool("hide_effect");
  LowHide = ReadBool("low_hide");
  IgnoreCollider = ReadBool("ignore_collider");
}

bool MonsterTab::IsNeedTtile(const std::string& title) {
  // The array size must match the list: an extra title does not compile, and too large a size
  // leaves empty entries that would match an empty title.
  static constexpr std::array<std::string_view, 14> kNeeded = {
      "ID",          "SummonSurface", "model",         "name",       "alert_range", "name_action", "show_name",
      "quality",     "type",          "select_radius", "can_select", "hide_effect", "low_hide",    "ignore_collider"};
  for (std::string_view needed : kNeeded)
    if (needed == title) return true;
  return false;
}
