/*
 * Opens the dictionary pop-up against a game server held by the fixture and checks the definition
 * it finally shows. ShownDefinition pushes the dialog, routes one word to it and steps frames
 * until the loading mark goes, then returns title and text as one string that a test can search.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/netwrok_manager.h"
#include "core/scene_events.h"
#include "engine/ui/text.h"
#include "engine/web/web_client.h"
#include "meta_screen_fixture.h"
#include "runtime/game_server_calls.h"
#include "screens/meta/dictonary_dialog.h"
#include "server/server_fixture.h"
#include "support/loopback_http_server.h"

namespace {

// The dictionary pop-up against our own game server: an answer shows our definition, an extra word
// of the list (one the levels never ask for) WordNet's gloss of its base form.
class DictonaryDialogServerTest : public qmtest::MetaScreenTest {
 protected:
  DictonaryDialogServerTest() {
    NetwrokManager::Instance();
    // The address override is static, so the destructor clears it again for the tests that follow.
    GameServerCalls::baseUrlForTesting = "http://127.0.0.1:" + std::to_string(fx.server->port()) + "/api/quillmoor/";
  }
  ~DictonaryDialogServerTest() override {
    // Runs before the member server is destroyed, so no request is left waiting on it.
    engine::WebClient::Get().AbortAll();
    GameServerCalls::baseUrlForTesting.clear();
  }
  std::string ShownDefinition(const std::string& word) {
    auto* d = Push<DictonaryDialog>(DictonaryDialog::TEMPLATE_NAME);
    if (!d) return "no dialog";
    d->OnSceneRouted(*SceneEvents::OpenDictionaryDialog::Create({word}, DictionaryType::One));
    DictionaryItemView* page = d->dictionaryView()->itemView.Get();
    EXPECT_TRUE(qmtest::PollUntil([&] { return !page->waiting->activeInHierarchy(); }, [this] { Step(); })) << word;
    return page->title->text() + ": " + page->content->text();
  }

  qmtest::ThreadSafeLogRecorder log;
  qmtest::ServerFixture fx;
};

TEST_F(DictonaryDialogServerTest, AnExtraWordShowsWordNetsGloss) {
  ASSERT_TRUE(fx.ok);
  // The second ShownDefinition call runs only when the check fails, to print what was shown.
  EXPECT_NE(ShownDefinition("AARDVARKS").find("AARDVARKS: \n\nNocturnal burrowing mammal"), std::string::npos)
      << ShownDefinition("AARDVARKS");
  EXPECT_NE(ShownDefinition("TREE").find("A woody perennial plant"), std::string::npos);
}

}  // namespace
