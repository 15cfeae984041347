/*
 * Takes an event type's log name from its std::type_info.
 */
#include "core/game_event.h"

#include "core/class_name.h"

EventTypeInfo::EventTypeInfo(const std::type_info& type) : name_(SimpleClassName(type)) {}
