#pragma once

// Declares the script-visible members of the configuration framework and the shared constants
// (TabBase, ConstDefine.Layer, ConstDefine.LayerMask, ConstDefine.ResourcePaht). Idempotent.
void RegisterCoreConfigTypes();
