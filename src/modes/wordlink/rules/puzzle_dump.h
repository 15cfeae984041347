#pragma once

#include <string>

#include "core/jsd_utils.h"

// The readable form of a level's data for the diagnostics dumps, framed by the dump lines.
std::string DumpPuzzleJson(const Nivra::Json& json);
