#pragma once

// Declares the script-visible members of the resource classes. Safe to call more than once.
void RegisterResourceTypes();
