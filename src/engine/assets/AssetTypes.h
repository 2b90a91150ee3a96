#pragma once

namespace engine {

// Declares the script-visible members of the asset, bundle, audio and video clip classes and
// registers the loaders of the kinds this module reads. Safe to call more than once.
void RegisterAssetTypes();

}  // namespace engine
