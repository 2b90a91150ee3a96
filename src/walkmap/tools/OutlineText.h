#pragma once

#include <string>
#include <string_view>

#include "walkmap/SceneData.h"

// A walk map's outlines as text, the baker's input from the map makers' side:
//
//   # comment
//   map <width> <height>
//   area <type> <param> <x> <y> <x> <y> ...   (three corners or more, in order)
//   waypoint <x> <y>                          (ids 0, 1, ... in order)
//   waylink <a> <b>                           (two way points given above)
//
// <type> is an area type by name (Move, CannotMove, Door, Jump, MultiLayer, FlyOnly); <param>
// the door id of a Door area, the layer type of a MultiLayer area (a name or 0 ... 3), else 0.
// Each area's lines run from each corner to the next and close from the last to the first, as
// the walk map file builds them.
namespace OutlineText {

// Fills data's size, areas, lines, way points and way links and builds its line tree; false with the reason (and the
// line number) in `error`, data then untouched.
bool Read(std::string_view text, SceneData& data, std::string& error);

// Numbers the collider lines afresh from the areas' outlines: each area's lines run corner to
// corner in order and close from the last corner to the first, ids counting up over the areas in
// list order; each area's box is recomputed. The walk map file keeps an area as its lines, so an
// outline edited in memory reaches the file only through them. The line tree is not rebuilt.
void BuildLines(SceneData& data);

}  // namespace OutlineText
