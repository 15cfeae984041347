#pragma once

// The slide of a screen switch. None: no slide at all; NoShift: the slide runs with no offset. A slide
// takes 0.25 s.
enum class ShiftDir { None = 0, BottomToTop = 1, TopToBottom = 2, LeftToRight = 3, RightToLeft = 4, NoShift = 5 };
