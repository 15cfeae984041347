/*
 * Builds the game's interface in code: a style sheet with colours, fonts, text styles and radii,
 * and helpers that create scene objects and dress them from it. Theme::Reload merges style.json
 * over the built-in sheet and publishes the result as one shared block, which the Theme lookups
 * read. The small helpers (rectangles, images, labels, buttons, layout groups) are the parts from
 * which pop-ups, scrolling text and lists are put together. Names that the sheet lacks do not stop
 * anything: the lookups give a fallback value. Styles are copied into the components when these
 * are built, so a later Reload does not restyle them.
 */
#include "core/template_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/hex_color.h"
#include "engine/log.h"
#include "engine/render/sprite_atlas.h"
#include "engine/storage.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font_library.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace kit {

namespace {

constexpr std::string_view kTag = "kit";
// Stands in for a colour that cannot be resolved, so the gap is plain to see on screen.
const Color kMagenta{1.0f, 0.0f, 1.0f, 1.0f};

// Names asked for that the style sheet lacks, so each is logged once and not every frame.
void WarnOnce(const std::string& what) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  std::lock_guard lock(mutex);
  // insert reports true only for a new entry. The set is never emptied, so the same message stays
  // silent after a Reload too.
  if (warned.insert(what).second) engine::Log::Warning(kTag, what);
}

// What the game draws with when the style sheet is missing: the sheet's own values, so a test run
// without built art looks the same as a real one.
constexpr const char* kBuiltInStyle = R"({
  "palette": {"ink": "#3B2A4A", "inkSoft": "#6E5C7E", "cream": "#FFF8EC", "white": "#FFFFFF",
    "shadow": "#2B1D3A40", "night": "#2A2340",
    "sun": "#FF9F1C", "sunLight": "#FFC15E", "sunDark": "#E07B00",
    "leaf": "#4CC26A", "leafLight": "#7EDC8F", "leafDark": "#2E9A4C",
    "sky": "#3BA7F0", "skyLight": "#7CC8FA", "skyDark": "#1F7FC4",
    "berry": "#FF5C8A", "berryLight": "#FF8FB0", "berryDark": "#D93A68",
    "grape": "#8A5CF6", "grapeLight": "#B08CFF", "grapeDark": "#6A3BD6",
    "gold": "#FFD23F", "goldLight": "#FFE88A", "goldDark": "#F0A500",
    "slate": "#8A91A3", "slateLight": "#B7BDCB", "slateDark": "#5B6275"},
  "fonts": {"display": "Comfortaa:bold", "text": "Lato", "textBold": "Lato:bold"},
  "textStyles": {
    "blockLetter": {"font": "display", "size": 84, "color": "ink"},
    "title": {"font": "display", "size": 72, "color": "white", "outline": "ink", "shadow": "shadow"},
    "button": {"font": "display", "size": 52, "color": "white", "outline": "ink"},
    "body": {"font": "text", "size": 40, "color": "ink"},
    "caption": {"font": "text", "size": 32, "color": "inkSoft"},
    "counter": {"font": "textBold", "size": 44, "color": "white", "outline": "ink"},
    "badge": {"font": "textBold", "size": 32, "color": "night"}},
  "radii": {"block": 30, "cell": 18, "button": 44, "panel": 56, "pill": 40}
})";

}  // namespace

// One loaded style sheet, filled by Reload and read-only once published. The std::less<> maps can
// be searched with a string_view without building a string first.
struct Theme::Data {
  std::map<std::string, Color, std::less<>> palette;
  std::map<std::string, std::string, std::less<>> fonts;
  std::map<std::string, TextStyle, std::less<>> styles;
  std::map<std::string, float, std::less<>> radii;
  TextStyle fallbackStyle;
};

namespace {

// The block that Reload replaces as a whole. A Theme still holding the old pointer keeps the old
// block alive.
std::shared_ptr<const Theme::Data>& Current() {
  static std::shared_ptr<const Theme::Data> data;
  return data;
}

nlohmann::json ReadSheet() {
  const auto path = std::filesystem::path(engine::Storage::StreamingAssetsPath()) / "Sprites" / "style.json";
  std::ifstream in(path, std::ios::binary);
  // A missing file goes to the built-in sheet without a warning; only a file that is there but
  // unusable is logged.
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so takes the same way out as a wrong top-level type.
    auto sheet = nlohmann::json::parse(text.str(), nullptr, false);
    if (sheet.is_object()) return sheet;
    engine::Log::Warning(kTag, path.string() + " is not a JSON object; using the built-in style");
  }
  return nlohmann::json::parse(kBuiltInStyle);
}

}  // namespace

Theme::Theme() {
  // Only the first Theme has to load; later ones share the block already there.
  if (!Current()) Reload();
  data_ = Current();
}

const Theme& Theme::Get() {
  static Theme instance;
  // Picks up a Reload made since the last call. The old block can be freed here, so a TextStyle
  // reference taken from style() must not be kept across a Reload.
  if (instance.data_ != Current()) instance.data_ = Current();
  return instance;
}

void Theme::Reload() {
  const nlohmann::json sheet = ReadSheet();
  const nlohmann::json builtIn = nlohmann::json::parse(kBuiltInStyle);
  auto data = std::make_shared<Data>();
  auto section = [&](const char* name) {
    nlohmann::json merged = builtIn.value(name, nlohmann::json::object());
    // The merge goes by whole entries, not by fields. A sheet with "title": {"size": 80} replaces
    // the built-in title entirely: it gets the "text" font and the "ink" colour from the defaults
    // below, and neither outline nor shadow.
    if (auto it = sheet.find(name); it != sheet.end() && it->is_object()) merged.update(*it);
    return merged;
  };
  // The section needs a name of its own: items() only refers to the JSON, so looping over a
  // temporary would leave it dangling. Palette and fonts are read before the text styles, which
  // look names up in both.
  const nlohmann::json paletteSection = section("palette");
  for (const auto& [name, value] : paletteSection.items()) {
    auto colour = value.is_string() ? engine::ParseHexColor(value.get<std::string>()) : std::nullopt;
    // An unreadable value leaves the name out of the palette, even where the built-in sheet has
    // it, because the merge has already replaced that entry.
    if (colour) data->palette[name] = *colour;
    else WarnOnce("palette colour \"" + name + "\" is not #RRGGBB[AA]");
  }
  const nlohmann::json fontsSection = section("fonts");
  for (const auto& [role, value] : fontsSection.items()) {
    if (value.is_string()) data->fonts[role] = value.get<std::string>();
  }
  const nlohmann::json radiiSection = section("radii");
  for (const auto& [name, value] : radiiSection.items()) {
    if (value.is_number()) data->radii[name] = value.get<float>();
  }
  // Tries the palette first, then reads the name as a hex colour, so a style may give "#3B2A4A"
  // directly.
  auto paletteColour = [&](const std::string& name) {
    if (auto it = data->palette.find(name); it != data->palette.end()) return it->second;
    if (auto hex = engine::ParseHexColor(name)) return *hex;
    WarnOnce("text style colour \"" + name + "\" is not in the palette");
    return kMagenta;
  };
  const nlohmann::json textStylesSection = section("textStyles");
  for (const auto& [name, value] : textStylesSection.items()) {
    if (!value.is_object()) continue;
    TextStyle style;
    const std::string role = value.value("font", "text");
    auto font = data->fonts.find(role);
    // A role that the fonts section lacks is taken as the font name itself, so a style can name
    // "Lato:bold" without a role.
    style.font = font != data->fonts.end() ? font->second : role;
    style.size = value.value("size", 40);
    style.color = paletteColour(value.value("color", "ink"));
    if (value.contains("outline") && value["outline"].is_string()) {
      // The width depends on style.size, which must be set by now. Size 72 gives 4.5; size 52
      // would give 3.25 and is raised to 3.5. An outlineWidth in the sheet wins over both.
      style.hasOutline = true;
      style.outline = paletteColour(value["outline"].get<std::string>());
      // A ring of about a sixteenth of the size reads at every size the styles use; never under 3.5
      // units, which is still a whole pixel in the smallest canvas a window fits (1000 x 600).
      style.outlineWidth = value.value("outlineWidth", std::max(3.5f, static_cast<float>(style.size) / 16.0f));
    }
    if (value.contains("shadow") && value["shadow"].is_string()) {
      style.hasShadow = true;
      style.shadow = paletteColour(value["shadow"].get<std::string>());
      // Size 72 drops the shadow by 6 units; sizes under 24 get the minimum of 2.
      const float drop = value.value("shadowOffset", std::max(2.0f, static_cast<float>(style.size) / 12.0f));
      // The sheet gives the drop as a positive number. Up is positive y, so the sign is turned to
      // put the shadow below the letters.
      style.shadowOffset = Vector2(0.0f, -drop);
    }
    data->styles[name] = style;
  }
  // The built-in sheet has a "body", so it is absent only if the sheet replaces it with something
  // that is not an object.
  data->fallbackStyle = data->styles.count("body") ? data->styles.at("body") : TextStyle{};
  // Published last, when everything is filled in, so no lookup meets a half-built block and an
  // exception on the way leaves the old one in use.
  Current() = std::move(data);
}

// Accepts a palette name or a hex colour, so every helper that takes a colour name takes both.
Color Theme::color(std::string_view name) const {
  if (auto it = data_->palette.find(name); it != data_->palette.end()) return it->second;
  if (auto hex = engine::ParseHexColor(name)) return *hex;
  WarnOnce("no colour \"" + std::string(name) + "\" in the style sheet");
  return kMagenta;
}

// The reference points into the block this Theme holds and lasts only as long as that block. An
// unknown name gives the fallback style.
const TextStyle& Theme::style(std::string_view name) const {
  if (auto it = data_->styles.find(name); it != data_->styles.end()) return it->second;
  WarnOnce("no text style \"" + std::string(name) + "\" in the style sheet");
  return data_->fallbackStyle;
}

std::string Theme::font(std::string_view role) const {
  if (auto it = data_->fonts.find(role); it != data_->fonts.end()) return it->second;
  WarnOnce("no font role \"" + std::string(role) + "\" in the style sheet");
  return "Lato";
}

float Theme::radius(std::string_view name) const {
  auto it = data_->radii.find(name);
  // Unlike the other lookups, an unknown radius is not logged; it just means square corners.
  return it != data_->radii.end() ? it->second : 0.0f;
}

// ---- Rectangles ----

namespace {

// Creates the object with a RectTransform as its transform from the start, and hands back both:
// the object through out, the rectangle as the result.
engine::RectTransform* NewRect(GameObject*& out, std::string name, Transform* parent) {
  out = GameObject::CreateWith<engine::RectTransform>(std::move(name), parent);
  return out->transformAs<engine::RectTransform>();
}

}  // namespace

GameObject* Rect(std::string name, Transform* parent, Vector2 position, Vector2 size) {
  return Pinned(std::move(name), parent, {0.5f, 0.5f}, position, size);
}

// One point serves as both anchors and the pivot, so position is measured from that point of the
// parent to the same point of the child. Anchor {1, 1} with position {-20, -20} puts the top right
// corner 20 units inside the parent's. As the anchors coincide, the size delta is the size itself.
GameObject* Pinned(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* go = nullptr;
  auto* rt = NewRect(go, std::move(name), parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

GameObject* Stretch(std::string name, Transform* parent, float inset) {
  GameObject* go = nullptr;
  auto* rt = NewRect(go, std::move(name), parent);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetAnchoredPosition({0, 0});
  // With the anchors in the parent's corners the size is relative to the parent: an inset of 10
  // makes it 20 smaller each way.
  rt->SetSizeDelta({-2.0f * inset, -2.0f * inset});
  return go;
}

GameObject* Band(std::string name, Transform* parent, float anchorY, float offsetY, float height) {
  GameObject* go = nullptr;
  auto* rt = NewRect(go, std::move(name), parent);
  rt->SetAnchors({0, anchorY}, {1, anchorY});
  // The pivot follows the anchor, so a band with anchorY 1 hangs down from the top edge and one
  // with 0 stands on the bottom edge, both fully inside at offset 0.
  rt->SetPivot({0.5f, anchorY});
  rt->SetAnchoredPosition({0, offsetY});
  rt->SetSizeDelta({0, height});
  return go;
}

// ---- Graphics ----

engine::Image* Sprite(GameObject* go, std::string_view sprite, Color tint, bool raycast) {
  auto* image = go->AddComponent<engine::Image>();
  auto found = engine::SpriteAtlas::Find(sprite);
  // Must come before the move below, which empties found. A sprite with a border is drawn sliced,
  // so its corners keep their shape at any size.
  if (!found->border().IsZero()) image->SetType(engine::Image::Type::Sliced);
  image->SetSprite(std::move(found));
  image->SetColor(tint);
  image->SetRaycastTarget(raycast);
  return image;
}

engine::Image* Fill(GameObject* go, std::string_view colour, float alpha, bool raycast) {
  auto* image = go->AddComponent<engine::Image>();
  // The alpha scales the colour's own instead of replacing it: "shadow" has about 0.25, so 0.5
  // gives about 0.125. Alpha 0 with raycast on makes an invisible area that still takes touches.
  image->SetColor(Theme::Get().color(colour).WithAlpha(Theme::Get().color(colour).a * alpha));
  image->SetRaycastTarget(raycast);
  return image;
}

engine::Image* Backdrop(GameObject* go, std::string_view colour, float alpha) {
  // Takes touches, so they do not reach what lies behind it.
  engine::Image* image = Fill(go, colour, alpha, true);
  image->SetFillsWindow(true);
  return image;
}

// Overwrites font, size, colour, outline and shadow, so a caller's own changes to these have to
// come after it.
void ApplyStyle(engine::Text* text, std::string_view style) {
  const TextStyle& s = Theme::Get().style(style);
  text->SetFont(engine::FontLibrary::Get(s.font));
  text->SetFontSize(s.size);
  text->SetColor(s.color);
  // A style without a ring sets a transparent one, so restyling a label removes the ring it had
  // before. The shadow works the same way.
  text->SetOutline(s.hasOutline ? s.outline : Color(0, 0, 0, 0), s.outlineWidth);
  text->SetShadow(s.hasShadow ? s.shadow : Color(0, 0, 0, 0), s.shadowOffset);
}

engine::Text* Label(GameObject* go, std::string_view style, std::string text, engine::TextAnchor align, bool fit) {
  auto* label = go->AddComponent<engine::Text>();
  ApplyStyle(label, style);
  label->SetAlignment(align);
  label->SetRaycastTarget(false);
  if (fit) {
    label->SetResizeTextForBestFit(true);
    // The style's size is the upper limit, so fitting only shrinks: size 40 may go down to 20.
    // Below size 16 the lower limit stays at 8.
    label->SetResizeTextMaxSize(label->fontSize());
    label->SetResizeTextMinSize(std::max(8, label->fontSize() / 2));
  }
  label->SetText(std::move(text));
  return label;
}

engine::Text* Label(GameObject* go, std::string_view style, std::string text, std::string_view colour,
                    engine::TextAnchor align, bool fit) {
  engine::Text* label = Label(go, style, std::move(text), align, fit);
  // Only the letters change colour; ring and shadow stay as the style has them.
  label->SetColor(Theme::Get().color(colour));
  return label;
}

// ---- Buttons ----

engine::Button* Button(GameObject* go) {
  auto* button = go->AddComponent<engine::Button>();
  button->SetTransition(engine::Selectable::Transition::Scale);
  button->SetPressedScale(0.94f);
  return button;
}

engine::Button* SpriteButton(std::string name, Transform* parent, Vector2 position, Vector2 size,
                             std::string_view sprite, std::string caption) {
  GameObject* go = Rect(std::move(name), parent, position, size);
  engine::Image* face = Sprite(go, sprite, Color{}, true);
  engine::Button* button = Button(go);
  // The face is the graphic that takes the touches: it is the raycast target here, while Label
  // turns raycasts off for the caption above it.
  button->SetTargetGraphic(face);
  if (!caption.empty()) {
    // The caption sits a little above the centre: the face's lip takes the bottom of the sprite.
    GameObject* text = Rect("Text", go->transform(), {0, 6}, {size.x - 48, size.y - 24});
    // The box leaves 24 units free at each side and 24 of the height: a 400 x 120 button gives its
    // caption 352 x 96.
    Label(text, "button", std::move(caption));
  }
  return button;
}

engine::Button* IconButton(std::string name, Transform* parent, Vector2 position, float diameter, std::string_view icon,
                           std::string_view face) {
  engine::Button* button = SpriteButton(std::move(name), parent, position, {diameter, diameter}, face);
  // The glyph takes 62 percent of the face, so a diameter of 110 gives 68.2, and it is raised 4
  // units from the centre.
  GameObject* glyph = Rect("Icon", button->gameObject()->transform(), {0, 4}, {diameter * 0.62f, diameter * 0.62f});
  Sprite(glyph, icon)->SetPreserveAspect(true);
  return button;
}

// ---- Layout ----

engine::HorizontalLayoutGroup* Row(GameObject* go, float spacing, engine::TextAnchor align) {
  auto* group = go->AddComponent<engine::HorizontalLayoutGroup>();
  group->SetSpacing(spacing);
  group->SetChildAlignment(align);
  // With control and expansion both off, the group only places its children; each keeps the size
  // it was made with.
  group->SetChildControlWidth(false);
  group->SetChildControlHeight(false);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  return group;
}

engine::HorizontalLayoutGroup* FigureRow(GameObject* go, float spacing) {
  engine::HorizontalLayoutGroup* row = Row(go, spacing);
  // Here the row sets the widths, so a number's label gets the room its text asks for. A child
  // without a layout width of its own, such as an icon, needs a LayoutElement.
  row->SetChildControlWidth(true);
  return row;
}

engine::Text* CashFigure(GameObject* go, float iconSize, std::string_view style, int size, std::string_view colour) {
  FigureRow(go, 10);
  GameObject* icon = Rect("Icon", go->transform(), {0, 0}, {iconSize, iconSize});
  Sprite(icon, "icon_cash")->SetPreserveAspect(true);
  // The icon's own width would be its sprite's pixels.
  auto* fixed = icon->AddComponent<engine::LayoutElement>();
  fixed->minWidth = fixed->preferredWidth = iconSize;
  // Read while building, so go must already have its final height when this is called.
  const float height = go->transformAs<engine::RectTransform>()->rect().height;
  // The width of 0 is only a start: the row gives the label its width.
  engine::Text* amount = Label(Rect("Amount", go->transform(), {0, 0}, {0, height}), style, "0.00", colour,
                               engine::TextAnchor::MiddleLeft);
  // Fitted down from its own size: a label measured at one size and drawn at its style's would leave
  // the figure off the middle.
  amount->SetFontSize(size);
  // Label took its upper limit from the style's size, so the limit has to be moved along with the
  // font size.
  amount->SetResizeTextMaxSize(size);
  return amount;
}

engine::VerticalLayoutGroup* Column(GameObject* go, float spacing, engine::TextAnchor align) {
  // The upright counterpart of Row, with the same rule that children keep their own sizes.
  auto* group = go->AddComponent<engine::VerticalLayoutGroup>();
  group->SetSpacing(spacing);
  group->SetChildAlignment(align);
  group->SetChildControlWidth(false);
  group->SetChildControlHeight(false);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  return group;
}

// ---- Pop-ups ----

namespace {
// The one hook that all pop-ups share. It is empty until SetPopupBackdrop fills it, so PopupFrame
// tests it before calling.
PopupBackdrop& Backdrop() {
  static PopupBackdrop backdrop;
  return backdrop;
}
}  // namespace

// Replaces the earlier hook. Pop-ups already built keep what they have, since the hook runs only
// while a frame is being built.
void SetPopupBackdrop(PopupBackdrop backdrop) { Backdrop() = std::move(backdrop); }

Popup PopupFrame(GameObject* root, Vector2 size, std::string title) {
  // The clips find the panel by name, so this name must match the object created below. It need
  // not exist yet.
  AddPopClips(root, "Panel");
  // Runs before the panel is created, so what the hook adds under root comes earlier among the
  // children and lies behind the panel.
  if (Backdrop()) Backdrop()(root);

  Popup popup;
  popup.panel = Rect("Panel", root->transform(), {0, 0}, size);
  // The panel takes the touches that miss its buttons, so they do not reach the mask behind it.
  Sprite(popup.panel, "panel", Color{}, true);
  GameObject* ribbon =
      Rect("Ribbon", popup.panel->transform(), {0, size.y / 2.0f - 8.0f}, {std::min(size.x - 40.0f, 720.0f), 150});
  Sprite(ribbon, "ribbon");
  // The title box is 220 narrower than the ribbon: a panel 900 wide has a 720 ribbon and a 500
  // title, one 600 wide has 560 and 340.
  popup.title = Label(Rect("Title", ribbon->transform(), {0, 14}, {std::min(size.x - 40.0f, 720.0f) - 220.0f, 84}),
                      "title", std::move(title));
  // Tags in a title are shown as written instead of being interpreted.
  popup.title->SetSupportRichText(false);
  // The title reads on the berry ribbon by its ring: an ink ring falls just under 4.5:1 there, which
  // small letters need (a pop-up in the smallest window); night reads at 5:1.
  popup.title->SetOutline(Theme::Get().color("night"), popup.title->outline().width);
  // The button's centre lies 30 units in from the panel's top right corner. With a radius of 55 it
  // sticks out 25 units past both edges.
  popup.close = IconButton("CloseButton", popup.panel->transform(), {size.x / 2.0f - 30.0f, size.y / 2.0f - 30.0f}, 110,
                           "icon_close", "button_round_pink");
  return popup;
}

// ---- Scrolling text ----

ScrollingText ScrollText(GameObject* go, std::string_view style) {
  // The viewport catches drags in the gaps between the lines.
  Fill(go, "white", 0.0f, true);
  // Cuts off the lines that have scrolled out of the viewport.
  go->AddComponent<engine::RectMask2D>();
  GameObject* content = nullptr;
  auto* contentRt = NewRect(content, "Content", go->transform());
  contentRt->SetAnchors({0, 1}, {1, 1});
  // With the pivot on the top edge, a taller content grows downwards and the first line stays in
  // place.
  contentRt->SetPivot({0.5f, 1});
  contentRt->SetAnchoredPosition({0, 0});
  contentRt->SetSizeDelta({0, go->transformAs<engine::RectTransform>()->rect().height});

  ScrollingText made;
  // Stretched over the content, so the text's box follows when FitContentToText changes the
  // content's height.
  GameObject* textGo = Stretch("Text", content->transform());
  // A margin at the sides, so lines never touch the viewport's edges.
  textGo->transformAs<engine::RectTransform>()->SetSizeDelta({-48, 0});
  // Fitting is off: a long text has to scroll, not shrink.
  made.text = Label(textGo, style, "", engine::TextAnchor::UpperLeft, false);
  made.text->SetSupportRichText(false);
  made.scroll = go->AddComponent<engine::ScrollRect>();
  made.scroll->SetHorizontal(false);
  made.scroll->SetViewport(go->transformAs<engine::RectTransform>());
  made.scroll->SetContent(contentRt);
  return made;
}

// Call this after each change of the text; nothing here does it by itself. Null arguments are
// ignored.
void FitContentToText(engine::ScrollRect* scroll, engine::Text* text) {
  if (!scroll || !text) return;
  auto* viewport = scroll->gameObject()->transformAs<engine::RectTransform>();
  // Takes the text's direct parent as the content, which is how ScrollText nests them.
  auto* content = text->gameObject()->transform()->parent()->gameObject()->transformAs<engine::RectTransform>();
  if (!viewport || !content) return;
  // Never shorter than the viewport. In a viewport 600 high, a text of 812.3 makes the content 813
  // high and one of 200 leaves it at 600. Rounding up keeps the last line from being cut.
  const float height = std::max(viewport->rect().height, std::ceil(text->preferredHeight()));
  content->SetSizeDelta({content->sizeDelta().x, height});
}

// ---- Lists ----

engine::ListView* List(GameObject* go, bool vertical) {
  // Invisible, but it lets a drag start in the gaps between the items.
  Fill(go, "white", 0.0f, true);
  go->AddComponent<engine::RectMask2D>();
  GameObject* content = nullptr;
  auto* contentRt = NewRect(content, "Content", go->transform());
  auto* scroll = go->AddComponent<engine::ScrollRect>();
  scroll->SetViewport(go->transformAs<engine::RectTransform>());
  scroll->SetContent(contentRt);
  // Just one axis scrolls, the same one that the list runs along.
  scroll->SetHorizontal(!vertical);
  scroll->SetVertical(vertical);
  auto* list = go->AddComponent<engine::ListView>();
  list->vertical = vertical;
  return list;
}

engine::RectTransform* ScrollView(std::string name, Transform* parent, Vector2 position, Vector2 size) {
  GameObject* viewport = Rect(std::move(name), parent, position, size);
  Fill(viewport, "white", 0.0f, true);  // drags anywhere in the view scroll it
  viewport->AddComponent<engine::RectMask2D>();
  // Pinned to the middle of the top edge, so it grows downwards. It starts at the size of the
  // view; the caller gets it back to fill it and set its height, for example with FitHeight.
  GameObject* content = Pinned("Content", viewport->transform(), {0.5f, 1.0f}, {0, 0}, {size.x, size.y});
  auto* scroll = viewport->AddComponent<engine::ScrollRect>();
  scroll->SetContent(content->transformAs<engine::RectTransform>());
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);
  return content->transformAs<engine::RectTransform>();
}

engine::GridLayoutGroup* Grid(GameObject* go, Vector2 cell, int columns, float spacing) {
  auto* grid = go->AddComponent<engine::GridLayoutGroup>();
  grid->SetCellSize(cell);
  // The column count is fixed, so more cells add rows: seven cells in three columns take three
  // rows.
  grid->SetColumns(columns);
  grid->SetSpacing(spacing);
  grid->SetChildAlignment(engine::TextAnchor::UpperCenter);
  return grid;
}

void FitHeight(engine::RectTransform* group) {
  if (!group) return;
  // Axis 1 is the height. The children must be in place by now, as the group's preferred height
  // comes from them.
  const float height = engine::LayoutSizesOf(group, 1).preferred;
  group->SetSizeDelta({group->sizeDelta().x, height});
  // Lays the children out at once, so their positions can be used right after this call.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
}

// ---- Clips ----

std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length) {
  return std::make_shared<engine::AnimationClip>(std::move(name), length);
}

std::pair<std::shared_ptr<engine::AnimationClip>, std::shared_ptr<engine::AnimationClip>> PopClips(
    const std::string& openName, const std::string& closeName, const std::string& panel, float length) {
  auto open = Clip(openName, length);
  // The empty path is the root itself, whose whole content fades in. With a length of 0.3 it is
  // fully visible at 0.18, while the panel swells to 1.04 at 0.21 and settles at 1 by 0.3.
  open->Alpha("", {{0.0f, 0.0f}, {length * 0.6f, 1.0f}});
  open->Scale(panel, {{0.0f, {0.8f, 0.8f, 1}}, {length * 0.7f, {1.04f, 1.04f, 1}}, {length, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  auto close = Clip(closeName, length);
  close->Alpha("", {{0.0f, 1.0f}, {length, 0.0f}});
  // Starts from the pose in which the open clip ends, so closing an opened pop-up does not jump.
  close->Scale(panel, {{0.0f, {1, 1, 1}}, {length, {0.85f, 0.85f, 1}}}, engine::KeyInterpolation::Smooth);
  return {open, close};
}

void AddPopClips(GameObject* root, const std::string& panel, float length) {
  // The fade in the clips needs a CanvasGroup on the root. A group or player already there is
  // reused, so the root does not get a second one.
  if (!root->GetComponent<engine::CanvasGroup>()) root->AddComponent<engine::CanvasGroup>();
  auto* player = root->GetComponent<engine::Animation>();
  if (!player) player = root->AddComponent<engine::Animation>();
  // Nothing plays until it is asked for.
  player->playAutomatically = false;
  // The names are fixed here from the root's present name: "Shop" gives "Shop_open" and
  // "Shop_close". Code that plays them must use these names, even if the object is renamed later.
  auto [open, close] = PopClips(root->name() + "_open", root->name() + "_close", panel, length);
  player->AddClip(open);
  player->AddClip(close);
}

}  // namespace kit
