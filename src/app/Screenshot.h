#pragma once

#include <string>

#include "app/RunReport.h"

// Reads the screen back (what the last frame's cameras cleared it to) and writes it to `path` as
// a PNG; notes the picture in the report. False (logged) when it cannot be written.
bool WriteScreenshot(const std::string& path, RunReport& report);
