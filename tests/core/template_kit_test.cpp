/*
 * Checks the helpers that build UI from code: theme lookups, rectangles placed by anchor, the
 * popup frame, scrolling text and lists. The tests build a small object tree under a root of 1080
 * by 1920, read back the resulting rectangles and components, and destroy the root at the end.
 * Colours and text styles are looked up by name in one shared theme.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/log_recorder.h"

namespace {

TEST(TemplateKitTest, ThemeNamesColoursAndStylesFromTheStyleSheet) {
  const kit::Theme& theme = kit::Theme::Get();
  EXPECT_EQ(theme.color("ink"), engine::Color::FromHex(0x3B2A4A));
  // A name that starts with a hash is read as hex digits instead of being looked up.
  EXPECT_EQ(theme.color("#10203040"), engine::Color::FromHex(0x10203040, true));
  EXPECT_EQ(theme.style("title").size, 72);
  EXPECT_TRUE(theme.style("title").hasOutline);

  qmtest::LogRecorder log;
  EXPECT_EQ(theme.color("noSuchColour"), (engine::Color{1, 0, 1, 1}));
  EXPECT_EQ(theme.color("noSuchColour"), (engine::Color{1, 0, 1, 1}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);  // once, not every frame
  EXPECT_EQ(theme.style("noSuchStyle").size, theme.style("body").size);
}

TEST(TemplateKitTest, RectanglesArePlacedFromTheirAnchor) {
  engine::GameObject* root = kit::Rect("Root", nullptr, {0, 0}, {1080, 1920});
  // The anchor serves as the pivot too. With y at 1, the height of 200 runs from -200 to 0 in the
  // object's own space.
  auto* top =
      kit::Pinned("Top", root->transform(), {0.5f, 1}, {0, -100}, {400, 200})->transformAs<engine::RectTransform>();
  EXPECT_FLOAT_EQ(top->rect().yMax(), 0.0f);  // the pivot sits on the anchor: the top edge is at -100 from the top
  auto* fill = kit::Stretch("Fill", root->transform(), 20)->transformAs<engine::RectTransform>();
  // The margin is taken off both sides: 1080 - 2 * 20 = 1040.
  EXPECT_FLOAT_EQ(fill->rect().width, 1040.0f);
  engine::Text* label = kit::Label(kit::Rect("Label", root->transform(), {0, 0}, {300, 80}), "caption", "hi", "sun");
  EXPECT_EQ(label->color(), kit::Theme::Get().color("sun"));
  EXPECT_EQ(label->fontSize(), 32);
  engine::DestroyImmediate(root);
}

TEST(TemplateKitTest, PopupFrameAndScrollingTextFitTheirContent) {
  engine::GameObject* root = kit::Rect("Box", nullptr, {0, 0}, {1080, 1920});
  kit::Popup popup = kit::PopupFrame(root, {900, 800}, "Title");
  ASSERT_NE(popup.close, nullptr);
  EXPECT_EQ(popup.title->text(), "Title");
  auto* player = root->GetComponent<engine::Animation>();
  ASSERT_NE(player, nullptr);
  // The clip names carry the name of the root object, so renaming "Box" changes the states to look
  // for.
  EXPECT_NE(player->GetState("Box_open"), nullptr);
  EXPECT_NE(player->GetState("Box_close"), nullptr);

  kit::ScrollingText area = kit::ScrollText(kit::Rect("Area", popup.panel->transform(), {0, 0}, {600, 300}), "body");
  // The content is reached as the direct parent of the text, so this line depends on that nesting.
  auto* content = area.text->gameObject()->transform()->parent()->gameObject()->transformAs<engine::RectTransform>();
  area.text->SetText("short");
  kit::FitContentToText(area.scroll, area.text);
  EXPECT_FLOAT_EQ(content->rect().height, 300.0f);  // never shorter than the viewport
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line\n";
  area.text->SetText(lines);
  kit::FitContentToText(area.scroll, area.text);
  // Thirty lines have to take more than 30 units each, which is three times the viewport's 300 in
  // all.
  EXPECT_GT(content->rect().height, 900.0f);

  engine::ListView* list = kit::List(kit::Rect("List", popup.panel->transform(), {0, 0}, {600, 300}), false);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->vertical);
  engine::DestroyImmediate(root);
}

}  // namespace
