#pragma once

#include "engine/component.h"

// A marker some templates carry; it does nothing.
class Firefly : public engine::Component {};
