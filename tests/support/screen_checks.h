#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "support/window_capture.h"

namespace engine {
class GameObject;
class Graphic;
class SdlWindow;
class Text;
}  // namespace engine

namespace qmtest {

// What a player reads on a drawn frame, checked from the scene as it stands: every label against
// the surface under it, and every label and button against each other. Only what can be seen
// counts: a label, a button or a mark under an opaque backdrop drawn later (a pop-up's panel, its
// blurred frame) is left out, and so is one clipped away by its mask. Under a see-through shade a
// label's contrast was read before the shade came, but what the shade's layer lays over it (a
// waiting spinner) is still in its way.

// The contrast ratio of two colours (1 to 21), from their relative luminance.
float ContrastRatio(engine::Color a, engine::Color b);

struct LabelContrast {
  std::string path;
  std::string text;
  float ratio = 0;
  float needed = 0;
};
// The labels whose ink falls short of 4.5:1 against the colour drawn beneath them (3:1 for letters
// of 24 pixels and more on the window's screen). Beneath is read from a frame of `window` drawn with every text made
// clear for the moment; an outlined label counts the better of its fill and its outline.
std::vector<LabelContrast> LowContrastLabels(engine::SdlWindow& window);

struct Overlap {
  std::string first;   // path, and the text of a label
  std::string second;  // the same, or "(off the canvas)"
};
// Pairs of visible labels, buttons and marks (pictures up to a tenth of the canvas: locks, icons,
// pills, toasts, spinners) whose rectangles (a label's: the ink of its letters) cross by more than a
// few canvas units, leaving out a thing inside another one it belongs to, the parts of one button,
// and a label, button or mark laid on a picture of its own layer that holds it (a pill's number, an
// icon on its panel; a toast over a badge is named); those that stick out of the canvas; and, given the screen in
// `front`, its things that a larger picture of another layer (a bar above it) hides. Each is named by its path, a
// label's text and a mark's sprite. A label laid on a small picture it belongs to (a pill's number, a
// badge's count, a word on a pill that grows with it) must stay on one line and clear of its round ends.
std::vector<Overlap> Overlaps(const engine::GameObject* front = nullptr);

// The world box of what an image draws: its rectangle, or the part its sprite keeps to when it
// keeps its shape.
engine::Rect PictureBox(const engine::Graphic& g);
// The world box of a label's visible letters; none for a label that shows nothing.
std::optional<engine::Rect> InkBox(const engine::Text& text);

// "path \"text\" 2.1:1 (needs 4.5)" lines, and "a / b" lines.
std::string Describe(const std::vector<LabelContrast>& labels);
std::string Describe(const std::vector<Overlap>& overlaps);

}  // namespace qmtest
