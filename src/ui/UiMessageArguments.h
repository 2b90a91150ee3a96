#pragma once

#include <vector>

#include "engine/core/Variant.h"

// A message's format arguments as a script passes them: an array or a table, one lone value, or
// nil for none.
std::vector<engine::Variant> UiMessageArguments(const engine::Variant& v);
