/*
 * Draws the meta screens in a real window, saves pictures of them and, for the extra words and the
 * skin preview, measures what was drawn. ShotWindow is handed a callback that steps the fixture's
 * frames, and a test is skipped where no such window can be had. The tests push a dialog, give it
 * its request or Init data, step enough frames for it to open, and only then take a picture or
 * read text geometry and pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scene_events.h"
#include "data/base_puzzle_data.h"
#include "data/tables/table_manager.h"
#include "engine/ui/text.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "meta_screen_fixture.h"
#include "runtime/bg_manager.h"
#include "runtime/runtime_dialogs.h"
#include "runtime/word_dictionary_manager.h"
#include "screens/meta/daily_bonus_dialog.h"
#include "screens/meta/dictonary_dialog.h"
#include "screens/meta/extra_word_dialog.h"
#include "screens/meta/main_skin_dialog.h"
#include "screens/meta/main_skin_display_dialog.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"
#include "support/source_files.h"
#include "support/ui_driver.h"

namespace {

// The meta screens drawn by the real window over a background picture, written to
// shots/skins/ in the build folder to be looked at.
class MetaScreensWindowTest : public qmtest::MetaScreenTest {
 protected:
  // The game's own background tables.
  void LoadGameTables() {
    for (const char* table : {"background", "free_bg", "level_bg_reward", "daily_gift"}) {
      ASSERT_TRUE(TableManager::Instance().LoadOneTable(table, qmtest::ShippedTable(table)).ok) << table;
    }
  }
  // The two frames after the clear let the removal take effect before the next dialog is pushed.
  void Clear() {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
};

TEST_F(MetaScreensWindowTest, SkinsTabDailyBonusAndDictionary) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("skins"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  qmtest::BackdropPicture("Map_BG_MEADOW_1");

  // A few skins earned.
  LoadGameTables();
  data->GetSkinRecord().AddSkin(3);
  data->GetSkinRecord().UseSkin(2);
  data->GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(34);

  auto* skins = Push<MainSkinDialog>(MainSkinDialog::TEMPLATE_NAME);
  ASSERT_NE(skins, nullptr);
  // Push only creates the dialog; the request that routing would deliver is handed over here by
  // hand.
  skins->OnSceneRouted(*SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None));
  Step(90);
  ASSERT_TRUE(shots.Take("skins_tab"));
  Clear();

  auto* bonus = Push<DailyBonusDialog>(DailyBonusDialog::TEMPLATE_NAME);
  ASSERT_NE(bonus, nullptr);
  // This dialog and the dictionary take their data through Init instead of a routed request.
  bonus->Init();
  Step(60);
  ASSERT_TRUE(shots.Take("daily_bonus_choose"));
  // Calls the button's handler directly, so the picture does not depend on where a touch lands.
  // The longer run of 150 frames leaves time for the opening to play.
  bonus->OnReward2ButtonClick();
  Step(150);
  ASSERT_TRUE(shots.Take("daily_bonus_open"));
  Clear();

  // Puts a definition of "quill" with three meanings in the cache before the dictionary opens, so
  // that the word has text to show without a lookup.
  WordDictionaryManager::Instance()->TryCacheWordDF(
      {{"word", "quill"},
       {"df",
        {"A pen made from a main wing or tail feather of a large bird.", "The hollow shaft of a feather.",
         "One of the long sharp spines of a porcupine."}}});
  auto* dictionary = Push<DictonaryDialog>(DictonaryDialog::TEMPLATE_NAME);
  ASSERT_NE(dictionary, nullptr);
  dictionary->Init({"moor", "ink", "quill"}, DictionaryType::Multi);
  Step(60);
  ASSERT_TRUE(shots.Take("dictionary"));
}

// The extra words read on their rows as the other lists' rows do: by their letters' own colour, not
// only by the ring round them (white on the cream row was 1.04:1 under its outline).
TEST_F(MetaScreensWindowTest, ExtraWordsReadOnTheirRowsByTheirLetters) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("skins"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  qmtest::BackdropPicture("Map_BG_MEADOW_1");
  auto* words = Push<ExtraWordDialog>(ExtraWordDialog::TEMPLATE_NAME);
  ASSERT_NE(words, nullptr);
  words->Init({"ran", "tide", "moorland"});
  Step(60);
  // The pointers gathered here are used again after each resize, which holds only as long as the
  // dialog stays open and keeps its rows.
  std::vector<engine::Text*> rows;
  for (engine::Text* text : words->gameObject()->GetComponentsInChildren<engine::Text>()) {
    if (text->gameObject()->Path().find("Extra_Word_Item") != std::string::npos) rows.push_back(text);
  }
  ASSERT_EQ(rows.size(), 3u);
  // In a window of every shape each word stands apart letter by letter, as tall as its row allows
  // (RAN read 47 x 13 pixels in a wide row at 540 x 960, its A and N touching).
  for (auto [width, height] : {std::pair{540, 960}, {338, 600}, {1000, 600}, {1920, 1080}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    shots.window().Resize(width, height);
    // The layout has to follow the new window size before the glyph quads are read; otherwise the
    // old shape would be measured.
    Step(5);
    ASSERT_TRUE(shots.Take("extra_words_" + size));
    for (engine::Text* text : rows) {
      // The length on screen of one unit of the text's own x axis. It turns gaps between glyphs
      // into window pixels.
      const float pixels = text->transform()->LocalToWorld().Vector({1, 0, 0}).x;
      const float row = text->rectTransform()->parent()->asRectTransform()->rect().height;
      std::vector<engine::CharacterQuad> letters = text->characterQuads();
      // Quads that are not drawn are dropped, so the neighbours compared below are letters the
      // player sees.
      std::erase_if(letters, [](const engine::CharacterQuad& q) { return !q.visible; });
      // The extremes start reversed, so the first letter replaces both. A text with no visible
      // letter keeps them and fails the height check, as top minus bottom is then hugely negative.
      float top = -1e9f, bottom = 1e9f;
      for (std::size_t i = 0; i < letters.size(); ++i) {
        top = std::max(top, letters[i].corners[0].y), bottom = std::min(bottom, letters[i].corners[3].y);
        if (i == 0) continue;
        // From the right edge of the letter before to the left edge of this one. A gap of 3 units
        // at 0.5 pixels a unit is 1.5 pixels and fails; at 1 pixel a unit it is 3 and passes.
        const float gap = (letters[i].corners[0].x - letters[i - 1].corners[1].x) * pixels;
        EXPECT_GE(gap, 2.0f) << text->text() << " letters " << i - 1 << " and " << i;
      }
      // Height is compared in layout units, without the pixel factor: a row 50 high asks for
      // letters spanning at least 20.
      EXPECT_GE(top - bottom, row * 0.4f) << text->text() << " stands " << top - bottom << " of a row of " << row;
    }
  }
  shots.window().Resize(540, 960);
  Step(5);
  ASSERT_TRUE(shots.Take("extra_words"));
  // A width of 0 takes the outline away, so the contrast found next is that of the letters alone.
  // This comes after the last picture, which therefore still shows the outline.
  for (engine::Text* text : rows) text->SetOutline(text->outline().color, 0);
  std::vector<qmtest::LabelContrast> low = qmtest::LowContrastLabels(shots.window());
  // The scan covers the whole window; labels outside the word rows are not this test's concern.
  std::erase_if(low, [](const qmtest::LabelContrast& l) { return l.path.find("Extra_Word_Item") == std::string::npos; });
  EXPECT_TRUE(low.empty()) << qmtest::Describe(low);
}

TEST_F(MetaScreensWindowTest, SkinPreviewOverTheSkinsTab) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("skins"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  RuntimeDialogs::Register();
  BGManager* bg = BGManager::Instance();
  // The four callbacks are matched by position: is a change running, make a change, show a
  // preview, hide the preview. Swapping entries would change which one the dialog calls.
  MainSkinDisplayDialog::SetBackgroundService(
      {[bg] { return bg->IsChanging(); },
       [bg](const BGInfo& to, std::function<void(int)> done) {
         // The manager reports the background it ended up with as a BGInfo, while the dialog's
         // callback wants only its id.
         bg->ChangeToBackgroud(to, BGChangeAnimType::Immediately, [done](const BGInfo& shown) { done(shown.id); });
       },
       [bg](const BGInfo& info, std::function<void(std::shared_ptr<engine::RenderTexture>)> onPreview) {
         bg->ShowPreviewBg(info, std::move(onPreview));
       },
       [bg] { bg->HidePreviewBG(); }});
  LoadGameTables();
  data->GetSkinRecord().UseSkin(2);
  // Puts the background in use on screen before the dialogs open, and does nothing if the table
  // has no entry for 2.
  if (auto used = runtime->GetBackgroundInfo(2)) bg->ChangeToBackgroud(*used, BGChangeAnimType::Immediately);
  Step(5);

  auto* skins = Push<MainSkinDialog>(MainSkinDialog::TEMPLATE_NAME);
  ASSERT_NE(skins, nullptr);
  skins->OnSceneRouted(*SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None));
  Step(60);
  auto* preview = Push<MainSkinDisplayDialog>(MainSkinDisplayDialog::TEMPLATE_NAME);
  ASSERT_NE(preview, nullptr);
  preview->OnSceneRouted(*SceneEvents::OpenMainSkinDisplayDialog::Create(3));
  Step(60);
  engine::RawImage* picture = preview->View()->previewImage.Get();
  ASSERT_NE(picture->texture(), nullptr);
  // Only a reference to the preview's texture, so the preview has to stay open until the last
  // pixel is compared.
  const engine::RenderTexture& rendered = *picture->texture();
  ASSERT_FALSE(rendered.pixels().empty()) << "the preview camera never rendered into its texture";
  qmtest::WindowCapture shot;
  ASSERT_TRUE(shots.Take("skin_preview", shot));
  // The window shows the rendered background inside the frame: points of the picture, from its sky
  // to its ground, in the colours the preview camera drew there.
  const engine::Vector2 centre = qmtest::UIDriver::CenterOf(picture->gameObject());
  const engine::Rect frame = picture->rectTransform()->rect();
  // The same fraction picks a texture row and a window height. In a texture 400 high, 0.1 reads
  // row 40 and the window point 0.4 of the frame below the centre; 0.5 is the centre itself.
  for (float v : {0.1f, 0.5f, 0.9f}) {
    const int x = rendered.width() / 2, y = static_cast<int>(v * static_cast<float>(rendered.height()));
    // Pixels lie row after row, so the index is y times the width plus x.
    const engine::Color drawn =
        engine::UnpackColor(rendered.pixels()[static_cast<std::size_t>(y) * rendered.width() + x]);
    const engine::Color shown = shot.At(centre.x, centre.y + (v - 0.5f) * frame.height);
    EXPECT_TRUE(qmtest::ColorsNear(shown, drawn, 0.1f)) << "at " << v << " of the picture's height";
  }
  // The service is static and would otherwise carry these callbacks into later tests.
  MainSkinDisplayDialog::SetBackgroundService({});
}

}  // namespace
