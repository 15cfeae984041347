/*
 * Runs the dictionary pop-up against a small HTTP server inside the test, from the request for a
 * word to the text on its page. One word uses a single page; several use a pager that opens on the
 * last word and turns by arrow or swipe. The server answers in real time, so the tests step frames
 * until a page drops its loading mark instead of counting frames, and requests counts the calls
 * that reach it. The extra-word list, which leads to this pop-up, is tested at the end.
 */
#include "screens/meta/dictonary_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/netwrok_manager.h"
#include "core/scene_events.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"
#include "screens/meta/extra_word_dialog.h"
#include "support/game_server_stand_in.h"
#include "support/loopback_http_server.h"

namespace {

using Json = nlohmann::ordered_json;

// A definition server: "tide" is answered as "Tide" (the server's own spelling), "zzzq" is not a
// word, and a definition may carry markup and written escapes.
class DictonaryDialogTest : public qmtest::MetaScreenTest {
 protected:
  DictonaryDialogTest() {
    NetwrokManager::Instance();
    // The handler runs on the server's own thread while the test steps frames, which is why
    // requests is atomic. It is registered before Start, so no call finds the route missing.
    server.server().Post(R"(/api/quillmoor/get_word_df)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      const auto body = qmtest::GameServerCallBody(req);
      const std::string word = body["word"].get<std::string>();
      if (word == "zzzq") {
        res.set_content(R"({"code":3,"data":null})", "application/json");
        return;
      }
      // Replies that name the word and carry no text to read.
      if (word == "hollow")
        return res.set_content(R"({"code":0,"data":{"word":"hollow","df":[]}})", "application/json");
      if (word == "blank") {
        // Nothing here can be read: an empty string, white space only, and a number where text is
        // expected.
        return res.set_content(R"({"code":0,"data":{"word":"blank","df":["", " \n\t", 7]}})", "application/json");
      }
      if (word == "long") {
        // Forty sentences make a text taller than its page, which the wheel test needs.
        Json many = Json::array();
        for (int i = 0; i < 40; ++i) many.push_back("Meaning number " + std::to_string(i) + " of a word of many senses.");
        return res.set_content(Json({{"code", 0}, {"data", {{"word", "long"}, {"df", many}}}}).dump(), "application/json");
      }
      std::string shown = word;
      if (word == "tide") shown = "Tide";
      // In the second definition the tab is a backslash and a t, and it is still so after JSON
      // parsing; the dialog must turn it into a real tab.
      Json reply = {{"code", 0},
                    {"data", {{"word", shown}, {"df", {"The <b>rise</b> of the sea.", "A trend.\\tNow"}}}}};
      res.set_content(reply.dump(), "application/json");
    });
    server.Start();
    route.To(server.Url(""));
  }

  // Returns without stepping a frame, so a test can still see the loading mark.
  DictonaryDialog* Open(std::vector<std::string> words, DictionaryType type) {
    auto* d = Push<DictonaryDialog>(DictonaryDialog::TEMPLATE_NAME);
    if (d) d->OnSceneRouted(*SceneEvents::OpenDictionaryDialog::Create(std::move(words), type));
    return d;
  }
  // Steps frames (replies arrive in real time) until the condition holds.
  void WaitFor(const std::function<bool()>& done) {
    EXPECT_TRUE(qmtest::PollUntil(done, [this] { Step(); }));
  }
  static bool Loaded(DictionaryItemView* page) { return page && !page->waiting->activeInHierarchy(); }
  // Null while the list has no item shown at that index. Loaded takes null as not loaded, so the
  // two can be polled together.
  static DictionaryItemView* Page(DictonaryDialog* d, int index) {
    engine::ListViewItem* item = d->dictionaryView()->listView->GetShownItem(index);
    return item ? item->gameObject()->GetComponent<DictionaryItemView>() : nullptr;
  }

  qmtest::LoopbackHttpServer server;
  qmtest::GameServerRoute route;
  std::atomic<int> requests{0};
};

TEST_F(DictonaryDialogTest, DefinitionTextSpacesEachDefinitionAndUnescapes) {
  const Json def = {{"word", "a"}, {"df", {"A", "B\\nC"}}};
  // Two newlines stand before each definition and four after the last; the written escape between
  // B and C becomes a real line break.
  EXPECT_EQ(DictonaryDialog::JsonToString(&def), "\n\nA\n\nB\nC\n\n\n\n");
  const Json noDf = {{"word", "a"}};
  EXPECT_FALSE(DictonaryDialog::JsonToString(&noDf).has_value());
  EXPECT_FALSE(DictonaryDialog::JsonToString(nullptr).has_value());
}

TEST_F(DictonaryDialogTest, OneWordWhoseReplyNamesItInAnotherCaseShowsItsDefinitionAsPlainText) {
  DictonaryDialog* d = Open({"tide"}, DictionaryType::One);
  ASSERT_NE(d, nullptr);
  DictionaryView* v = d->dictionaryView();
  EXPECT_FALSE(v->bottom->activeInHierarchy());
  DictionaryItemView* page = v->itemView.Get();
  // No frame has been stepped since routing, so the page must still be waiting.
  EXPECT_TRUE(page->waiting->activeInHierarchy());
  WaitFor([&] { return Loaded(page); });
  EXPECT_FALSE(page->waiting->activeInHierarchy()) << "the reply for \"Tide\" fills the page asked for \"tide\"";
  EXPECT_TRUE(page->logo->activeInHierarchy());
  EXPECT_EQ(page->title->text(), "TIDE");
  EXPECT_EQ(page->content->text(), "\n\nThe <b>rise</b> of the sea.\n\nA trend.\tNow\n\n\n\n");
  EXPECT_FALSE(page->content->supportRichText());
}

// A page made outside the pager takes a loaded definition by the word's index; any other index,
// or a word not loaded, leaves the pages alone.
TEST_F(DictonaryDialogTest, RefreshFillsAHandMadePageFromTheLoadedDefinition) {
  DictonaryDialog* d = Open({"tide"}, DictionaryType::One);
  ASSERT_NE(d, nullptr);
  WaitFor([&] { return Loaded(d->dictionaryView()->itemView.Get()); });
  auto* page = engine::GameObject::Create("Page", d->gameObject()->transform());
  auto* content =
      engine::GameObject::Create("Content", engine::GameObject::Create("Viewport", page->transform())->transform());
  engine::Text* text = content->AddComponent<engine::Text>();
  engine::GameObject* waiting = engine::GameObject::Create("Waiting", page->transform());
  d->ScrollViews.emplace_back(page);
  // There is one word, so 0 is the only valid index: 1 is past the end and -1 before the start,
  // and both must leave the new page waiting.
  d->Refresh(1);
  d->Refresh(-1);
  EXPECT_EQ(text->text(), "");
  EXPECT_TRUE(waiting->activeSelf());
  d->Refresh(0);
  EXPECT_EQ(text->text(), "\n\nThe <b>rise</b> of the sea.\n\nA trend.\tNow\n\n\n\n");
  EXPECT_FALSE(waiting->activeSelf());
}

TEST_F(DictonaryDialogTest, PagerOverTheAnswersOpensOnTheLastAndOneFailureSaysSo) {
  DictonaryDialog* d = Open({"cat", "zzzq", "tide"}, DictionaryType::One);  // three words: the pager
  ASSERT_NE(d, nullptr);
  DictionaryView* v = d->dictionaryView();
  Step(2);
  EXPECT_TRUE(v->bottom->activeInHierarchy());
  EXPECT_EQ(v->PagText->text(), "3/3");
  EXPECT_FALSE(v->nextButton->gameObject()->activeSelf());
  EXPECT_TRUE(v->prevButton->gameObject()->activeSelf());
  WaitFor([&] { return Loaded(Page(d, 2)); });
  ASSERT_NE(Page(d, 2), nullptr);
  EXPECT_EQ(Page(d, 2)->title->text(), "TIDE");

  // Back through the pages with the arrow: each page asks once, the failing one stops loading.
  Settle();
  // From page 3 the arrow leads to 2 and then 1. The second given to each step lets the turn
  // finish before the label is read and the arrow pressed again.
  for (int expected : {2, 1}) {
    ASSERT_TRUE(Tap(v->prevButton.Get()));
    StepSeconds(1.0);
    EXPECT_EQ(v->PagText->text(), std::to_string(expected) + "/3");
  }
  // Page 0 gets a definition and page 1 a refusal (code 3); both must drop the loading mark.
  WaitFor([&] { return Loaded(Page(d, 0)) && Loaded(Page(d, 1)); });
  EXPECT_FALSE(v->prevButton->gameObject()->activeSelf());
  EXPECT_TRUE(v->nextButton->gameObject()->activeSelf());
  DictionaryItemView* cat = Page(d, 0);
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->title->text(), "CAT");
  DictionaryItemView* failed = Page(d, 1);
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->waiting->activeInHierarchy());
  EXPECT_EQ(failed->content->text(), Tr("TID_UI_NO_DEFINITION"));
  // The walk forward passes zzzq, which has no definition, and tide, which has one; the limit
  // below leaves room for one further call.
  const int asked = requests.load();
  ASSERT_TRUE(Tap(v->nextButton.Get()));
  StepSeconds(1.0);
  ASSERT_TRUE(Tap(v->nextButton.Get()));
  StepSeconds(1.0);
  EXPECT_EQ(v->PagText->text(), "3/3");
  EXPECT_LE(requests.load(), asked + 1) << "a known definition is not asked again";
}

// A reply that names the word but holds no definition to read shows the no-definition line, never a
// blank page or a loading mark that stays.
TEST_F(DictonaryDialogTest, AReplyWithNoTextShowsTheNoDefinitionLine) {
  for (const char* word : {"hollow", "blank"}) {
    SCOPED_TRACE(word);
    DictonaryDialog* d = Open({word}, DictionaryType::One);
    ASSERT_NE(d, nullptr);
    DictionaryItemView* page = d->dictionaryView()->itemView.Get();
    WaitFor([&] { return Loaded(page); });
    EXPECT_EQ(page->content->text(), Tr("TID_UI_NO_DEFINITION"));
    EXPECT_TRUE(page->content->gameObject()->activeInHierarchy());
    d->CloseDialog();
    Settle();
  }
}

TEST_F(DictonaryDialogTest, SwipesTurnOnePagePerDragAndVerticalDragsOnlyScroll) {
  DictonaryDialog* d = Open({"a", "b", "c"}, DictionaryType::Multi);
  ASSERT_NE(d, nullptr);
  DictionaryView* v = d->dictionaryView();
  WaitFor([&] { return requests.load() >= 1; });
  const engine::Vector2 c = qmtest::UIDriver::CenterOf(v->listView->gameObject());
  ASSERT_EQ(v->PagText->text(), "3/3");
  // Each swipe is followed by a second of frames, so the label is read after the page has come to
  // rest. The page carries over to the next swipe: starting at 3, the four swipes end on 3, 2, 2
  // and 3.
  auto swipe = [&](std::vector<engine::Vector2> path) {
    driver.Drag(path);
    StepSeconds(1.0);
    return v->PagText->text();
  };
  EXPECT_EQ(swipe({c, {c.x + 40, c.y}, {c.x + 80, c.y}}), "3/3") << "80 units do not turn";
  EXPECT_EQ(swipe({c, {c.x + 60, c.y}, {c.x + 120, c.y}, {c.x + 300, c.y}, {c.x + 500, c.y}}), "2/3")
      << "one page per drag";
  // The first 120 units are vertical, so the drag belongs to scrolling; the 200 units sideways
  // that follow come too late to turn the page.
  EXPECT_EQ(swipe({c, {c.x, c.y + 60}, {c.x, c.y + 120}, {c.x + 200, c.y + 120}}), "2/3") << "vertical first: no turn";
  // 130 units to the left are enough to go forward, where 80 to the right were too few to go back.
  EXPECT_EQ(swipe({c, {c.x - 60, c.y}, {c.x - 130, c.y}}), "3/3");
}

// A definition longer than its page moves under the mouse wheel, and goes back to its top; the
// pager around the page does not turn.
TEST_F(DictonaryDialogTest, TheWheelScrollsALongDefinition) {
  DictonaryDialog* d = Open({"tide", "long"}, DictionaryType::Multi);
  ASSERT_NE(d, nullptr);
  DictionaryItemView* page = nullptr;
  // The item may not exist in the first frames, so the page is looked up on every poll. The last
  // of the forty sentences shows that the whole text is in.
  WaitFor([&] {
    page = Page(d, 1);
    return Loaded(page) && page->content->text().find("Meaning number 39") != std::string::npos;
  });
  ASSERT_NE(page, nullptr);
  // The pop-up takes no input while it opens.
  StepSeconds(1.0);
  engine::RectTransform* text = page->scroll->content();
  ASSERT_NE(text, nullptr);
  const float top = text->anchoredPosition().y;
  const engine::Vector2 middle = qmtest::UIDriver::CenterOf(page->scroll->gameObject());
  // A wheel value below 0 moves on through the text by raising its y. The 5 back is more than the
  // 2 forward, so the text must stop at its top and not run past it.
  driver.Wheel(middle, {0, -2});
  EXPECT_GT(text->anchoredPosition().y, top + 100);
  driver.Wheel(middle, {0, 5});
  EXPECT_FLOAT_EQ(text->anchoredPosition().y, top);
  EXPECT_EQ(d->dictionaryView()->PagText->text(), "2/2");
}

// An empty word list, of either kind, shows the single page saying there is nothing to look up: no
// loading mark, no "0/0" and no arrow to press.
TEST_F(DictonaryDialogTest, AnEmptyWordListSaysThereIsNothingToLookUp) {
  // The text must differ from its key, or the comparison below could pass with a raw key on the
  // page.
  ASSERT_NE(Tr("TID_UI_NO_WORDS"), "TID_UI_NO_WORDS");
  for (DictionaryType type : {DictionaryType::One, DictionaryType::Multi}) {
    SCOPED_TRACE(type == DictionaryType::One ? "one" : "multi");
    DictonaryDialog* d = Open({}, type);
    ASSERT_NE(d, nullptr);
    Step(2);
    DictionaryView* v = d->dictionaryView();
    EXPECT_FALSE(v->bottom->activeInHierarchy());
    EXPECT_FALSE(v->prevButton->IsInteractable());
    EXPECT_FALSE(v->nextButton->IsInteractable());
    DictionaryItemView* page = v->itemView.Get();
    ASSERT_TRUE(page->gameObject()->activeInHierarchy());
    EXPECT_FALSE(page->waiting->activeInHierarchy());
    EXPECT_EQ(page->content->text(), Tr("TID_UI_NO_WORDS"));
    // Leaves no dialog for the second kind to open over.
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
  // Neither kind may ask the server: there was no word to send.
  EXPECT_EQ(requests.load(), 0);
}

// A level without extra words: the pop-up says so in a line instead of a blank panel.
TEST_F(DictonaryDialogTest, AnEmptyExtraWordListSaysSo) {
  auto* list = Push<ExtraWordDialog>(ExtraWordDialog::TEMPLATE_NAME);
  ASSERT_NE(list, nullptr);
  list->OnSceneRouted(*SceneEvents::OpenExtraWordDialog::Create({}));
  Settle();
  EXPECT_NE(driver.ReadText(list->gameObject()->Path() + "/Panel/Empty").find("No extra words yet"), std::string::npos);
}

TEST_F(DictonaryDialogTest, ExtraWordsListInUpperCaseAndOpenTheirDefinition) {
  auto* list = Push<ExtraWordDialog>(ExtraWordDialog::TEMPLATE_NAME);
  ASSERT_NE(list, nullptr);
  list->OnSceneRouted(*SceneEvents::OpenExtraWordDialog::Create({{"cat", 1}, {"tide", 2}}));
  Settle();
  ASSERT_EQ(list->Items().size(), 2u);
  EXPECT_EQ(list->Items()[0]->wordText->text(), "CAT");
  EXPECT_EQ(list->Items()[1]->wordText->text(), "TIDE");

  // The tap is judged by the events it raises: OpenDictionaryDialog with the word as it was given,
  // tide and not TIDE, and one LogTapBtn with the WORD_DIC reason.
  std::vector<std::vector<std::string>> opened;
  int taps = 0;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenDictionaryDialog>(
      [&](const SceneEvents::OpenDictionaryDialog& e) {
        EXPECT_EQ(e.type, DictionaryType::One);
        opened.push_back(e.words);
      }));
  listeners.push_back(EventManager::Instance()->Listen<BIEvents::LogTapBtn>(
      [&](const BIEvents::LogTapBtn& e) { taps += e.reason == BIEvents::LogTapBtn::Reason::WORD_DIC ? 1 : 0; }));
  ASSERT_TRUE(Tap(list->Items()[1]->button.Get()));
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"tide"}}));
  EXPECT_EQ(taps, 1);

  driver.PressBack();
  Settle();
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

}  // namespace
