#pragma once

#include "engine/ui/input_field.h"

// The input field the templates name for text that may hold emoji; it behaves as the plain field.
class EmojiInputField : public engine::InputField {};
