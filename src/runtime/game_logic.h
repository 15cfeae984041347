#pragma once

#include "core/logic_base.h"

// A logic component with no listeners of its own, attached at start-up beside the others so the
// runtime's children read the same on every run.
class GameLogic : public LogicBase {};

// Kept for the red-dot badges; it registers nothing and the start-up does not attach it.
class RedPointLogic : public LogicBase {};
