#pragma once

#include <vector>

#include "engine/render/RenderDraw.h"

namespace toolkit {

// The render step's draw source for the toolkit: for a camera that carries a UIEventCamera, every
// draw call of the panels on a layer in its culling mask, as world-space quads with their UVs,
// colours, texture, render queue and the panel's clip rectangle when it clips.
void AddPanelDraws(engine::Camera& camera, std::vector<engine::RenderDraw>& draws);

}  // namespace toolkit
