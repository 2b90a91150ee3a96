#pragma once

#include "engine/core/Module.h"

#include <string>

#include "engine/assets/AssetLoaders.h"

namespace engine {

class Object;

// Reads a font asset (".ttf", ".otf", ".ttc"); null with `error` for bytes that are no font.
Object* LoadFont(const AssetLoadContext& ctx, std::string& error);

// Declares the font members and registers the font asset loaders. Safe to call more than once.
void RegisterFontTypes();

// The library's module: its classes, asset loaders and enums.
const Module& FontModule();

// Each class's member declarations, defined next to the class.
void ReflectFont();

}  // namespace engine
