#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the script-visible members of the asset, bundle, audio and video clip classes and
// registers the loaders of the kinds this module reads. Safe to call more than once.
void RegisterAssetTypes();

// The library's module: its classes, asset loaders and enums.
const Module& AssetsModule();

// Each class's member declarations, defined next to the class.
void ReflectTextAsset();
void ReflectAsyncOperation();
void ReflectBundle();  // with its requests

}  // namespace engine
