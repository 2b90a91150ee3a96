#pragma once

// Declares the script-visible members of the patch store and the downloader component.
void RegisterPatchTypes();
