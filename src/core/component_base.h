#pragma once

#include "core/mono_behaviour_base.h"

// Base of screen components, managers and logic components. The engine's gameObject() and
// transform() are already direct reads, so there is nothing to cache for them.
class ComponentBase : public MonoBehaviourBase {};
