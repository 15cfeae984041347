/*
 * Checks the overlap finder that the screen tests rely on, by giving it small layouts with a known
 * answer. Each case builds objects under a fresh root canvas, some with a second canvas of a
 * higher order on top, then turns the result of Overlaps into text with Describe. A case either
 * expects a certain pair in that text or expects the text to be empty. The engine is reset between
 * cases, so the layouts do not mix.
 */
#include "support/screen_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "support/scene_fixture.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeImage;
using qmtest::MakeRect;

class ScreenChecksTest : public qmtest::SceneTest {
 protected:
  // Sets only the size and the text; wrapping and alignment stay at the component's defaults
  // unless a case changes them on the returned label.
  static Text* Label(const std::string& name, Transform* parent, const std::string& text, Vector2 size,
                     Vector2 at = {}) {
    auto* label = MakeRect(name, parent, size, at)->gameObject()->AddComponent<Text>();
    label->SetFontSize(40);
    label->SetText(text);
    return label;
  }
  // The face is both the picture that the check sees and the button's target graphic.
  static Button* RoundButton(const std::string& name, Transform* parent, Vector2 at) {
    Image* face = MakeImage(name, parent, {130, 130}, at);
    auto* button = face->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(face);
    return button;
  }
};

// Which pictures are in the way of what: each case lays out a few things on a canvas (in that order,
// so later ones are drawn over earlier ones) and says whether the check must name a pair.
TEST_F(ScreenChecksTest, PicturesInTheWayAreNamedAndBackdropsAreNot) {
  struct Case {
    const char* name;
    // Receives the root canvas's transform; a case that needs a higher layer creates that canvas
    // itself.
    std::function<void(Transform*)> build;
    const char* named;  // a part of the line the check must write; null: none
  };
  const Case cases[] = {
      {"a lock under a button laid over it",
       [](Transform* root) {
         // The lock spans x 394 to 446 and y -626 to -574, wholly inside the button's 375 to 505
         // and -685 to -555. Being covered completely does not excuse the pair.
         MakeImage("Lock", root, {52, 52}, {420, -600});
         RoundButton("LocateButton", root, {440, -620});
       },
       "Root/Lock [fill] / Root/LocateButton"},
      {"a title under a toast of a higher layer",
       [](Transform* root) {
         Label("Title", root, "Backgrounds", {600, 80}, {0, 700});
         // Order 10 against the root's 0 draws the toast over the title, although the two share no
         // parent.
         GameObject* layer = Canvas::CreateCanvasObject("Prompt", 10);
         MakeImage("Toast", layer->transform(), {940, 115}, {0, 690});
       },
       "Root/Title \"Backgrounds\" / Prompt/Toast [fill]"},
      {"a label laid half over an icon",
       [](Transform* root) {
         MakeImage("Icon", root, {80, 80}, {0, 0});
         // The label's box starts at x = -20, so it lies across part of the icon, which spans -40
         // to 40, and runs on past it.
         Label("Count", root, "12345", {300, 60}, {130, 0});
       },
       "Root/Icon [fill] / Root/Count \"12345\""},
      {"an icon on the panel under it",
       [](Transform* root) {
         // The icon lies wholly inside the panel and is drawn after it, so the panel counts as its
         // backdrop.
         MakeImage("Panel", root, {400, 200});
         MakeImage("Icon", root, {80, 80}, {-120, 0});
       },
       nullptr},
      {"a title on its ribbon",
       [](Transform* root) {
         MakeImage("Ribbon", root, {700, 132});
         Label("Text", root, "Level Clear!", {520, 96});
       },
       nullptr},
      {"a label on the full-screen background",
       [](Transform* root) {
         MakeImage("Background", root, {1080, 1920});
         Label("Text", root, "Level 3", {520, 96});
       },
       nullptr},
      {"a check badge under a toast of a higher layer",
       [](Transform* root) {
         MakeImage("Card", root, {320, 580}, {0, 400});
         // The badge reaches y 698 and x 168, 8 units past the card's top and right edges, while
         // the toast covers y 602.5 to 717.5.
         MakeImage("InUse", root, {96, 96}, {120, 650});
         GameObject* layer = Canvas::CreateCanvasObject("Prompt", 10);
         MakeImage("Toast", layer->transform(), {940, 115}, {0, 660});
       },
       "Root/InUse [fill] / Prompt/Toast [fill]"},
      {"a spinner over a price a see-through shade dims",
       [](Transform* root) {
         MakeImage("Pill", root, {260, 80}, {0, 60});
         Label("More", root, "17% More", {240, 60}, {0, 60});
         GameObject* layer = Canvas::CreateCanvasObject("Waiting", 10);
         // At 0.55 alpha the price still shows through, so the shade does not separate it from the
         // dot above.
         MakeImage("Shade", layer->transform(), {1080, 1920})->SetColor(Color(0, 0, 0, 0.55f));
         MakeImage("Dot", layer->transform(), {30, 30}, {-40, 60});
       },
       "Root/More \"17% More\" / Waiting/Dot [fill]"},
      {"a spinner on its own card over the price",
       [](Transform* root) {
         Label("More", root, "17% More", {240, 60}, {0, 60});
         GameObject* layer = Canvas::CreateCanvasObject("Waiting", 10);
         MakeImage("Shade", layer->transform(), {1080, 1920})->SetColor(Color(0, 0, 0, 0.55f));
         Image* card = MakeImage("Card", layer->transform(), {640, 460}, {0, 120});
         // Relative to the card at y = 120 this is the same spot as in the case before, (-40, 60).
         // Here the card hides the price and becomes the dot's backdrop.
         MakeImage("Dot", card->transform(), {30, 30}, {-40, -60});
       },
       nullptr},
      {"a number clear of its pill's round ends",
       [](Transform* root) {
         Image* pill = MakeImage("Pill", root, {300, 90});
         // The box leaves 50 units free on each side, more than half the pill's height of 90.
         Label("Count", pill->transform(), "1234", {200, 60});
       },
       nullptr},
      {"a number running onto its pill's round ends",
       [](Transform* root) {
         Image* pill = MakeImage("Pill", root, {170, 90});
         // Overflow keeps the text on one line, so it runs towards the ends instead of wrapping at
         // its space.
         Label("Count", pill->transform(), "Level 100", {170, 60})->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
       },
       "Root/Pill/Count \"Level 100\" / (past the ends of Root/Pill [fill])"},
      {"a number broken over two lines on its pill",
       [](Transform* root) {
         Image* pill = MakeImage("Pill", root, {170, 120});
         // Too narrow for the whole text, which wraps at its space; the pill is tall enough for
         // both lines, so the break itself is what gets reported.
         Text* count = Label("Count", pill->transform(), "Level 3000", {110, 110});
         count->SetFontSize(28);
       },
       "Root/Pill/Count \"Level 3000\" / (broken over 2 lines on Root/Pill [fill])"},
      {"a caption beside the button it belongs to",
       [](Transform* root) {
         Button* video = RoundButton("VideoButton", root, {300, 0});
         // Centred at x = 190, the caption's box ends at 245, 10 units inside the button's left
         // edge at 235, and this must not be reported.
         Label("Plus", video->transform(), "+25", {110, 44}, {-110, 0});
       },
       nullptr},
      {"a lock under a pop-up's panel",
       [](Transform* root) {
         MakeImage("Lock", root, {52, 52});
         // The panel comes between the lock and the close button, so those two make no pair even
         // though their boxes overlap.
         Image* panel = MakeImage("Panel", root, {800, 1200});
         RoundButton("Close", panel->transform(), {20, 20});
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    c.build(root->transform());
    const std::string found = qmtest::Describe(qmtest::Overlaps());
    if (c.named) {
      // Looks for a part of the text only, so a case may report further pairs as well.
      EXPECT_NE(found.find(c.named), std::string::npos) << found;
    } else {
      EXPECT_EQ(found, "");
    }
    // Removes this case's canvases, including any higher layer, which is not a child of the root
    // and would otherwise show up in the next case.
    engine::Engine::Get().Reset();
  }
}

}  // namespace
}  // namespace engine
