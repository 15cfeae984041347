#pragma once

#include "engine/component.h"

// Base of the view holders that keep a screen's template-set references.
class ViewBase : public engine::Component {};
