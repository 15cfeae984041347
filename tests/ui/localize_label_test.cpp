/*
 * Checks that a label tied to a string key shows the translation and follows changes of language.
 * The fixture loads a small table, with English and Chinese texts side by side, and hands it to
 * the shared LocalizationManager. A label keeps its key and arguments and listens to the manager,
 * so SetCurrentLang rewrites the text without another SetText.
 */
#include "ui/localize_label.h"

#include <gtest/gtest.h>

#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/core_scene_test.h"

namespace {

class LocalizeLabelTest : public qmtest::CoreSceneTest {
 protected:
  LocalizeLabelTest() {
    EXPECT_TRUE(tables_
                    .LoadOneTable("string",
                                  "TID_LANGUAGE_AVAILABLE\tswitch\t1\t1\n"
                                  "TID_LEVEL\tlevel\tLevel {0}\t第{0}关\n"
                                  "TID_PAIR\tpair\t{0} of {1}\t{1}中的{0}\n"
                                  "TID_OK\tok\tOK\t好\n")
                    .ok);
    LocalizationManager* m = LocalizationManager::Instance();
    m->SetStringTable(&tables_.GetString());
    m->Init();
    Step(3);
    canvas_ = engine::Canvas::CreateCanvasObject("Canvas", 0);
  }

  engine::Text* MakeText(const std::string& preset = "") {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Label", canvas_->transform());
    auto* text = go->AddComponent<engine::Text>();
    text->SetText(preset);
    return text;
  }

  TableManager tables_;
  engine::GameObject* canvas_ = nullptr;
};

TEST_F(LocalizeLabelTest, SetTextAddsALabelAndShowsTheTranslationAtOnce) {
  engine::Text* text = MakeText();
  LocalizeLabel* label = LocalizeLabel::SetText(text, "TID_OK");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(text->gameObject()->GetComponent<LocalizeLabel>(), label);
  EXPECT_EQ(text->text(), "OK");
  // Words that match no key in the table are shown as they stand.
  EXPECT_EQ(LocalizeLabel::SetText(text, "Plain words")->orgText, "Plain words");
  EXPECT_EQ(text->text(), "Plain words");
}

TEST_F(LocalizeLabelTest, ArgumentsSurviveALanguageChange) {
  engine::Text* level = MakeText();
  engine::Text* pair = MakeText();
  LocalizeLabel::SetText(level, "TID_LEVEL", 12);
  // The placeholders are numbered, so a translation may reorder them: the Chinese row names {1}
  // first and turns 3 and 5 into 5中的3.
  LocalizeLabel::SetText(pair, "TID_PAIR", std::vector<FormatArg>{3, 5});
  EXPECT_EQ(level->text(), "Level 12");
  EXPECT_EQ(pair->text(), "3 of 5");
  LocalizationManager::Instance()->SetCurrentLang("CHS");
  EXPECT_EQ(level->text(), "第12关");
  EXPECT_EQ(pair->text(), "5中的3");
  // The language is still Chinese, so the new argument goes straight into that row. The fraction
  // is kept, and the string below goes in unchanged.
  LocalizeLabel::SetText(level, "TID_LEVEL", 1.5f);
  EXPECT_EQ(level->text(), "第1.5关");
  LocalizeLabel::SetText(level, "TID_LEVEL", std::string("X"));
  EXPECT_EQ(level->text(), "第X关");
}

TEST_F(LocalizeLabelTest, PresetKeyIsTrimmedAndAnEmptyKeyNeverWrites) {
  auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Preset", canvas_->transform());
  // Kept inactive while the key is filled in, so that the label first wakes with its key in place.
  // Activation then trims the key and writes the translation at once, with no frame in between.
  go->SetActive(false);
  auto* text = go->AddComponent<engine::Text>();
  text->SetText("untouched");
  auto* label = go->AddComponent<LocalizeLabel>();
  label->orgText = "  TID_OK ";
  go->SetActive(true);
  EXPECT_EQ(label->orgText, "TID_OK");
  EXPECT_EQ(text->text(), "OK");

  engine::Text* empty = MakeText("keep me");
  auto* blank = empty->gameObject()->AddComponent<LocalizeLabel>();
  // Neither a direct update nor a change of language may overwrite the text while the key is
  // empty.
  blank->UpdateText();
  LocalizationManager::Instance()->SetCurrentLang("CHS");
  EXPECT_EQ(empty->text(), "keep me");
}

TEST_F(LocalizeLabelTest, DestroyedLabelHearsNoMoreLanguageChanges) {
  engine::Text* text = MakeText();
  LocalizeLabel::SetText(text, "TID_OK");
  engine::DestroyImmediate(text->gameObject());
  LocalizationManager::Instance()->SetCurrentLang("CHS");
  // A label has to remove its listener when it is destroyed, or the event would call into a dead
  // component.
  EXPECT_EQ(LocalizationManager::Instance()->LanguangeChangeEvent.listenerCount(), 0);
}

}  // namespace
