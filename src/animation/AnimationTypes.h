#pragma once

// Declares the animation classes to the reflection registry (templates, messages, Lua).
// Safe to call more than once.
void RegisterAnimationTypes();
