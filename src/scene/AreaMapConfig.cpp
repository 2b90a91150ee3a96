/*
 * Loads area rows from titled columns and finds the row that belongs to a colour sampled from a
 * map's area texture. The lookup walks a caller's list of ids, fetches each row and compares key
 * colours with a tolerance.
 */
#include "scene/AreaMapConfig.h"

#include <cmath>

#include "ui/UITools.h"

namespace {

// Compared per channel, on the scale of engine::Color.
constexpr float kColourTolerance = 0.1f;

}  // namespace

void AreaMapTab::LoadText() {
  const auto colour = [this](std::string_view title) { return UITools::ParseColor(ReadView(title)); };
  MapID = ReadInt("MapID");
  Name = ReadString("Name");
  AreaColor = colour("AreaColor");
  Fog_Begin = ReadFloat("Fog_Begin");
  Fog_End = ReadFloat("Fog_End");
  Fog_Color = colour("Fog_Color");
  AmbientGround = colour("AmbientGround");
  AmbientSky = colour("AmbientSky");
  AmbientEquator = colour("AmbientEquator");
  LightColor = colour("LightColor");
  LightInt = ReadFloat("LightInt");
  MLightColor = colour("MLightColor");
  MLightInt = ReadFloat("MLightInt");
  SkyBoxID = ReadInt("SkyBoxID");
  SkyBoxFog = engine::Vector3(ReadFloat("SkyBoxFogHeight"), ReadFloat("SkyBoxFogDecay"), ReadFloat("SkyBoxFogDensity"));
  VolumeLightColor = colour("VolumeLight");
  VolumeLightInt = ReadFloat("VolumeInt");
  VLAvtive = ReadBool("VolumeLightAvtive");
  HaloActive = ReadBool("HaloActive");
  Music = ReadString("Music");
  LowDistance = ReadBool("low_distance");
  HideObj = ReadStringList("HideObj", '|');
  ShowObj = ReadStringList("ShowObj", '|');
  AddObj = ReadString("AddObj");
  const auto names = ReadStringList("MaterialChangeColorObj", '|');
  const auto colours = ReadStringList("MaterialChangeColor", '|');
  // Cleared first, so loading a row again doesn't append to the old pairs.
  MaterialChangeColor.clear();
  // Names and colours pair up by position, so lists of unequal length are ignored as a whole:
  // three names with two colours recolour nothing.
  if (names && colours && !names->empty() && names->size() == colours->size())
    for (std::size_t i = 0; i < names->size(); ++i)
      MaterialChangeColor.emplace_back((*names)[i], UITools::ParseColor((*colours)[i]));
}

bool AreaMapConfig::ColorSame(engine::Color a, engine::Color b) {
  // Matching does not carry over: reds of 0.50, 0.58 and 0.66 match their neighbours, but the
  // first and last differ by 0.16 and do not. A sample can therefore match two rows with close key
  // colours, and then the order of the id list decides.
  return std::fabs(a.r - b.r) < kColourTolerance && std::fabs(a.g - b.g) < kColourTolerance &&
         std::fabs(a.b - b.b) < kColourTolerance;
}

std::shared_ptr<AreaMapTab> AreaMapConfig::GetTabByAreaColorWithRange(const std::vector<int32_t>& vRangeList,
                                                                      engine::Color vColor) const {
  for (int32_t id : vRangeList) {
    std::shared_ptr<AreaMapTab> row = GetTab(id);
    if (row && ColorSame(row->AreaColor, vColor)) return row;
  }
  return nullptr;
}
