#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/ui/text_generator.h"

namespace engine {
class AnimationClip;
class Button;
class GameObject;
class GridLayoutGroup;
class HorizontalLayoutGroup;
class Image;
class ListView;
class RectTransform;
class ScrollRect;
class Text;
class Transform;
class VerticalLayoutGroup;
}  // namespace engine

// The one kit every screen template is built with: rectangles placed on the 1080 x 1920 reference
// canvas (origin at the parent's centre), images by sprite name, texts by style name, buttons with
// their press clip, layout groups and clips from a few keys. Colours, faces and text styles come by
// name from the theme, which reads the art style sheet ("Sprites/style.json" in the streaming
// assets), so a colour has one name everywhere.
namespace kit {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

struct TextStyle {
  std::string font;  // a fontconfig pattern ("Comfortaa:bold")
  int size = 40;
  Color color;
  bool hasOutline = false;
  Color outline;
  float outlineWidth = 0.0f;  // canvas units
  bool hasShadow = false;
  Color shadow;
  Vector2 shadowOffset;  // canvas units, y up
};

class Theme {
 public:
  // The theme of the current streaming assets, read on first use; Reload() after they change.
  static const Theme& Get();
  static void Reload();

  // A palette colour by name ("ink", "sun", "sunDark"), or "#RRGGBB" / "#RRGGBBAA" spelt out.
  // An unknown name is logged once and answered with magenta, so it shows on screen.
  Color color(std::string_view name) const;
  Color color(std::string_view name, float alpha) const { return color(name).WithAlpha(alpha); }
  // A text style by name ("title", "button", "body", "caption", "counter", "blockLetter"); an
  // unknown name is logged once and answered with "body".
  const TextStyle& style(std::string_view name) const;
  // A face role ("display", "text", "textBold") as a fontconfig pattern.
  std::string font(std::string_view role) const;
  // A corner radius by name ("block", "button", "panel", ...); 0 when unknown.
  float radius(std::string_view name) const;

  struct Data;

 private:
  Theme();
  std::shared_ptr<const Data> data_;
};

// ---- Rectangles ----
// A rectangle anchored at the parent's centre, its centre `position` away.
GameObject* Rect(std::string name, Transform* parent, Vector2 position, Vector2 size);
// A rectangle anchored at a point of the parent (0..1 each way; {0.5, 1} is the top centre) with its
// pivot there too, so `position` is measured from that edge or corner.
GameObject* Pinned(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size);
// A rectangle that fills the parent, less `inset` on every side.
GameObject* Stretch(std::string name, Transform* parent, float inset = 0.0f);
// A band across the parent's width at `anchorY` (0 bottom, 1 top), `height` tall.
GameObject* Band(std::string name, Transform* parent, float anchorY, float offsetY, float height);

// ---- Graphics ----
// An image showing the named sprite (sliced when it has a nine-slice border), tinted by `tint`.
engine::Image* Sprite(GameObject* go, std::string_view sprite, Color tint = Color{}, bool raycast = false);
// A plain rectangle of a theme colour.
engine::Image* Fill(GameObject* go, std::string_view colour, float alpha = 1.0f, bool raycast = false);
// The fill behind a whole screen (its shade, tint or page), over the whole canvas on `go`: it goes on
// past the canvas to the window's edges, so the world beside dims with the screen in a window of
// any shape, and it takes the touches that miss the screen's controls.
engine::Image* Backdrop(GameObject* go, std::string_view colour, float alpha = 1.0f);
// A text in a theme style; `align` defaults to centred, `fit` shrinks it to its box (down to half).
engine::Text* Label(GameObject* go, std::string_view style, std::string text,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool fit = true);
// The same text styled in another colour of the theme.
engine::Text* Label(GameObject* go, std::string_view style, std::string text, std::string_view colour,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool fit = true);
// Applies a style to a text made elsewhere (font, size, colour, outline and shadow).
void ApplyStyle(engine::Text* text, std::string_view style);

// ---- Buttons ----
// A button on `go` whose press shrinks it a little (the press clip of every button in the game).
engine::Button* Button(GameObject* go);
// A sprite button with an optional centred caption (style "button"): "button", "button_green", ...
engine::Button* SpriteButton(std::string name, Transform* parent, Vector2 position, Vector2 size,
                             std::string_view sprite, std::string caption = {});
// A round icon button: the round face with the icon centred on it.
engine::Button* IconButton(std::string name, Transform* parent, Vector2 position, float diameter, std::string_view icon,
                           std::string_view face = "button_round_orange");

// ---- Layout ----
engine::HorizontalLayoutGroup* Row(GameObject* go, float spacing,
                                   engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
engine::VerticalLayoutGroup* Column(GameObject* go, float spacing,
                                    engine::TextAnchor align = engine::TextAnchor::UpperCenter);
// An amount and what stands before it (an icon, a sign) read as one figure, centred in `go` whatever
// the amount's width: the children of `go` sit side by side, each as wide as its content at its own
// size, and a figure wider than `go` shrinks the parts that may shrink.
engine::HorizontalLayoutGroup* FigureRow(GameObject* go, float spacing);
// The cash icon, `iconSize` square and never shrunk, before an amount label in `style` at `size`, as
// one figure (a FigureRow) in `go`; returns the amount's label.
engine::Text* CashFigure(GameObject* go, float iconSize, std::string_view style, int size, std::string_view colour);

// ---- Pop-ups ----
// The frame of a pop-up dialog on `root`: a canvas group, the clip player with the open and close
// clips ("<root name>_open" / "_close", PopClips on the panel), a panel of `size` at the centre with
// a ribbon title over its top edge and a close button on its top-right corner.
struct Popup {
  GameObject* panel = nullptr;
  engine::Text* title = nullptr;
  engine::Button* close = nullptr;
};
Popup PopupFrame(GameObject* root, Vector2 size, std::string title = {});
// What every pop-up frame puts behind its panel, first of its children (the shell's blur of the
// screen under it); none puts nothing.
using PopupBackdrop = std::function<void(GameObject* root)>;
void SetPopupBackdrop(PopupBackdrop backdrop);

// ---- Scrolling text ----
// A vertical scroll view on `go` (the clipped viewport) over a wrapped, top-aligned plain text.
struct ScrollingText {
  engine::ScrollRect* scroll = nullptr;
  engine::Text* text = nullptr;
};
ScrollingText ScrollText(GameObject* go, std::string_view style);
// Makes the scroll content as tall as the text needs (never shorter than the viewport); call it after
// the text changed.
void FitContentToText(engine::ScrollRect* scroll, engine::Text* text);
// A vertical scroll view: a masked viewport with a content rectangle pinned to its top. Returns the
// content; give it a Column or a Grid, and call FitHeight after filling it at run time.
engine::RectTransform* ScrollView(std::string name, Transform* parent, Vector2 position, Vector2 size);
// Cells of `cell` size, `columns` to a row, `spacing` apart, the block centred.
engine::GridLayoutGroup* Grid(GameObject* go, Vector2 cell, int columns, float spacing);
// Sets the height of a group's rectangle to what its children need (a list filled at run time).
void FitHeight(engine::RectTransform* group);

// ---- Lists ----
// A virtualised list on `go` (the clipped viewport, which takes the drags) over a content rectangle;
// add its templates and Init it from the screen.
engine::ListView* List(GameObject* go, bool vertical);

// ---- Clips ----
// A clip of `length` seconds; add tracks with its own builder calls (Alpha, Scale, LocalPosition ...).
std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length);
// The two clips of a pop-up: "<prefix>_open" scales `panel` up from 0.8 with the root fading in,
// "<prefix>_close" the reverse.
std::pair<std::shared_ptr<engine::AnimationClip>, std::shared_ptr<engine::AnimationClip>> PopClips(
    const std::string& openName, const std::string& closeName, const std::string& panel, float length = 0.25f);
// Gives a pop-up root its clip player with the pop clips ("<root name>_open" / "_close") over the
// child `panel`, and the canvas group the fade needs. Add it before the dialog component.
void AddPopClips(GameObject* root, const std::string& panel, float length = 0.25f);

}  // namespace kit
