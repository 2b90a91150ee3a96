#pragma once

// Declares the UI framework's classes and their script-visible members, and makes the resource
// manager read the panel table through UIPanelConfig.
void RegisterUiTypes();
