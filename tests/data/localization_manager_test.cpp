/*
 * Checks text lookup by key, language switching, unescaping and number formatting, all against a
 * small table built in memory. The fixture loads that table, hands it to the LocalizationManager
 * instance and runs Init, which finishes only after the scene has been stepped. Log lines are part
 * of what is checked, so where a LogRecorder is created relative to Prepared decides whether
 * messages from Init are seen.
 */
#include "data/localization_manager.h"

#include <gtest/gtest.h>

#include "data/tables/table_manager.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

// Cells hold what the table files hold: a backslash and an "n", or two backslashes and an "n".
std::string StringTable(const std::string& chsAvailable) {
  // The cells are key, description, English and Chinese, so the languages sit in columns 2 and 3
  // counted from 0. The first row holds a switch per language: English is fixed at 1 and
  // chsAvailable sets the Chinese one.
  return "TID_LANGUAGE_AVAILABLE\tlanguage switch\t1\t" + chsAvailable + "\n" +
         "TID_HELLO_WORLD\tgreeting\tHello\t你好\n"
         "TID_TWO_LINES\tsplit\tFirst\\nSecond\t\n"
         "TID_ESCAPED\tescaped\tA\\\\nB \\\"quoted\\\"\t\n"
         "TID_EMPTY\tempty\t\t\n"
         "TID_BACKSLASHES\tbackslashes before a quote\ta\\\\\\\"b\t\n"
         "TID_COINS\tcoins\t{0} coins\t{0} 金币\n"
         "TID_PRICE\tprice\t{0:N2} for {1}\t\n"
         "TID_BAD\tbad\t{1}\t\n";
}

class LocalizationManagerTest : public qmtest::CoreSceneTest {
 protected:
  // Init reports completion through its callback, so the scene is stepped before the flag is
  // checked. The failures here are EXPECTs because ASSERT cannot be used in a function that
  // returns a value.
  LocalizationManager* Prepared(const std::string& chsAvailable = "0") {
    EXPECT_TRUE(tables_.LoadOneTable("string", StringTable(chsAvailable)).ok);
    LocalizationManager* m = LocalizationManager::Instance();
    m->SetStringTable(&tables_.GetString());
    bool finished = false;
    m->Init([&] { finished = true; });
    Step(3);
    EXPECT_TRUE(finished);
    return m;
  }

  TableManager tables_;
};

TEST_F(LocalizationManagerTest, TranslatesKeysAndPassesPlainTextThrough) {
  LocalizationManager* m = Prepared();
  // Created after Prepared, so the emptiness check below does not trip over lines logged during
  // Init.
  qmtest::LogRecorder log;
  EXPECT_EQ(m->Translate("TID_HELLO_WORLD"), "Hello");
  // Spaces in a key count as underscores, but the prefix is case-sensitive. A key with an empty
  // cell comes back as itself without a log line, while an unknown one is logged.
  EXPECT_EQ(m->Translate("TID HELLO WORLD"), "Hello");
  EXPECT_EQ(m->Translate("Hello there"), "Hello there");
  EXPECT_EQ(m->Translate("tid_hello_world"), "tid_hello_world");
  EXPECT_EQ(m->Translate("TID_EMPTY"), "TID_EMPTY");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(m->Translate("TID NOT THERE"), "TID_NOT_THERE");
  EXPECT_TRUE(log.Contains("tid not found TID_NOT_THERE"));
}

TEST_F(LocalizationManagerTest, LineBreaksBeforeAndAfterPreparation) {
  ASSERT_TRUE(tables_.LoadOneTable("string", StringTable("0")).ok);
  LocalizationManager* m = LocalizationManager::Instance();
  m->SetStringTable(&tables_.GetString());
  // The raw table already breaks lines written as backslash-n.
  EXPECT_EQ(m->Translate("TID_TWO_LINES"), "First\nSecond");
  EXPECT_FALSE(LocalizationManager::IsInited());
  m->Init();
  Step(3);
  EXPECT_TRUE(LocalizationManager::IsInited());
  EXPECT_EQ(m->Translate("TID_TWO_LINES"), "First\nSecond");
  EXPECT_EQ(m->Translate("TID_ESCAPED"), "A\nB \"quoted\"");
}

// Each cell is unescaped once, whether prepared in place, prepared twice, or reloaded raw after
// preparation: backslashes before a quote lose only the one escaping the quote.
TEST_F(LocalizationManagerTest, EveryCellIsUnescapedOnce) {
  LocalizationManager* m = Prepared();
  // The cell has three backslashes before the quote and the result has two. A second pass over the
  // result would take another and leave one.
  EXPECT_EQ(m->Translate("TID_BACKSLASHES"), "a\\\\\"b");
  m->Init();
  Step(3);
  EXPECT_EQ(m->Translate("TID_BACKSLASHES"), "a\\\\\"b") << "prepared again";
  ASSERT_TRUE(tables_.LoadOneTable("string", StringTable("0")).ok);
  EXPECT_EQ(m->Translate("TID_BACKSLASHES"), "a\\\\\"b") << "reloaded raw";
  EXPECT_EQ(m->Translate("TID_ESCAPED"), "A\nB \"quoted\"");
  EXPECT_EQ(m->Translate("TID_TWO_LINES"), "First\nSecond");
}

TEST_F(LocalizationManagerTest, UnavailableLanguageFallsBackToEnglish) {
  qmtest::LogRecorder log;
  LocalizationManager* m = Prepared("0");
  EXPECT_TRUE(log.Contains("EN: 2: valid"));
  EXPECT_TRUE(log.Contains("CHS: 3: invalid"));
  std::vector<std::string> heard;
  m->LanguangeChangeEvent.AddListener([&](const std::string& lang) { heard.push_back(lang); });
  EXPECT_FALSE(m->IsLanguageSupported("CHS"));
  // CHS has a column but is switched off, and FR has no column. Both end up as EN, and the event
  // fires each time even though the language was EN already.
  m->SetCurrentLang("CHS");
  m->SetCurrentLang("FR");
  EXPECT_EQ(heard, (std::vector<std::string>{"EN", "EN"}));
  EXPECT_EQ(m->CurrentLang(), "EN");
  EXPECT_EQ(m->Translate("TID_HELLO_WORLD"), "Hello");
  ASSERT_TRUE(m->CurrentCulture().has_value());
  EXPECT_EQ(m->CurrentCulture()->name, "en");
}

TEST_F(LocalizationManagerTest, AvailableLanguageSwitchesTheColumn) {
  qmtest::LogRecorder log;
  LocalizationManager* m = Prepared("1");
  // The device code of CHS names no culture: a warning, and English numbers.
  EXPECT_TRUE(log.Contains("zhs"));
  m->SetCurrentLang("CHS");
  EXPECT_EQ(m->CurrentLang(), "CHS");
  EXPECT_EQ(m->Translate("TID_HELLO_WORLD"), "你好");
  EXPECT_EQ(m->Translate("TID_COINS", 7), "7 金币");
  // An empty cell gives the key, not the English text.
  EXPECT_EQ(m->Translate("TID_TWO_LINES"), "TID_TWO_LINES");  // no text in that language
  EXPECT_EQ(m->CurrentCulture()->name, "en");
}

TEST_F(LocalizationManagerTest, FormattedFormsAndTheirFailures) {
  LocalizationManager* m = Prepared();
  qmtest::LogRecorder log;
  EXPECT_EQ(m->Translate("TID_COINS", 12), "12 coins");
  EXPECT_EQ(m->Translate("TID_COINS", std::string("many")), "many coins");
  EXPECT_EQ(m->TranslateFormat("TID_PRICE", {1234.5f, "a hint"}), "1,234.50 for a hint");
  EXPECT_TRUE(log.Lines().empty());
  // The one-argument form warns; the list forms err. Each failure is one line of its own level.
  EXPECT_EQ(m->Translate("TID_BAD", 5), "{1}");
  // With a single argument only {0} can be filled, so {1} is out of range and the raw text is
  // returned.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].first, engine::LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].second.find("translate tid:TID_BAD ex:Index"), std::string::npos) << log.Lines()[0].second;
  EXPECT_NE(log.Lines()[0].second.find("text:{1}"), std::string::npos);
  // The explicit vector selects the list form. One value for two placeholders returns the text
  // untouched, not half filled with "1.00".
  EXPECT_EQ(m->Translate("TID_PRICE", std::vector<FormatArg>{1.0}), "{0:N2} for {1}");
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].first, engine::LogLevel::Error);
  EXPECT_NE(log.Lines()[1].second.find("translate tid:TID_PRICE ex:"), std::string::npos) << log.Lines()[1].second;
  EXPECT_EQ(m->TranslateFormat("TID_BAD", {1}), "{1}");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[2].first, engine::LogLevel::Error);
  // FormatInt rounds instead of cutting off, since 2.6 gives 3.
  EXPECT_EQ(m->FormatInt(2.6), "3");
  EXPECT_EQ(m->FormatDecimal(2.5), "2.50");
}

}  // namespace
