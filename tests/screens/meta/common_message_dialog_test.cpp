/*
 * Opens the common message box the way scene routing does and checks which buttons its state
 * number shows, which answer each way out gives, and that the box is gone afterwards. Open routes
 * a request whose three callbacks append to answers and then lets the box settle, so a test reads
 * the outcome from that vector once it has pressed something. Answers arrive only after the close
 * clip has run, which is why the tests settle before they compare.
 */
#include "screens/meta/common_message_dialog.h"

#include <gtest/gtest.h>

#include "core/scene_events.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"

namespace {

class CommonMessageDialogTest : public qmtest::MetaScreenTest {
 protected:
  // Opened as scene routing opens it: pushed, then handed the request.
  CommonMessageDialog* Open(int buttons) {
    auto* box = Push<CommonMessageDialog>(CommonMessageDialog::TEMPLATE_NAME);
    if (!box) return nullptr;
    auto request = SceneEvents::OpenCommonMessageDialog::Create(
        "Unlink?", "Your progress stays on this device.", buttons, "Yes", [this] { answers.push_back("confirm"); },
        "No", [this] { answers.push_back("cancel"); }, [this] { answers.push_back("close"); });
    box->OnSceneRouted(*request);
    Settle();
    return box;
  }
  // Filled by the callbacks that Open hands over. It outlives a single box, so a loop that opens
  // several must clear it.
  std::vector<std::string> answers;
};

TEST_F(CommonMessageDialogTest, ButtonsShowByTheirBitsOnly) {
  struct Case {
    int state;
    bool confirm, cancel, close;
  };
  // The state is a set of bits: 7 shows all three buttons, 3 shows confirm and close, 6 shows
  // confirm and cancel, so close is 1, confirm is 2 and cancel is 4. The icon values show no
  // button by themselves.
  for (const Case& c : {Case{7, true, true, true}, Case{3, true, false, true}, Case{6, true, true, false},
                        Case{0, false, false, false}, Case{CommonMessageDialog::FBICON, false, false, false},
                        Case{CommonMessageDialog::APPLEICON, false, false, false}}) {
    CommonMessageDialog* box = Open(c.state);
    ASSERT_NE(box, nullptr);
    CommonMessageView* v = box->messageView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Shown(v->confirmButton.Get()), c.confirm) << c.state;
    EXPECT_EQ(Shown(v->cancelButton.Get()), c.cancel) << c.state;
    EXPECT_EQ(Shown(v->closeButon.Get()), c.close) << c.state;
    EXPECT_EQ(v->titleText->text(), "Unlink?");
    EXPECT_EQ(v->confirmText->text(), "Yes");
    EXPECT_EQ(v->cancelText->text(), "No");
    box->CloseDialog();
    Settle();
  }
}

TEST_F(CommonMessageDialogTest, EachButtonAnswersOnceAfterTheBoxHasGone) {
  struct Case {
    const char* button;
    const char* answer;
  };
  for (const Case& c : {Case{"confirm", "confirm"}, Case{"cancel", "cancel"}, Case{"close", "close"}}) {
    answers.clear();
    sounds.clear();
    CommonMessageDialog* box = Open(CommonMessageDialog::CONFIRM_CANCEL_CLOSE);
    ASSERT_NE(box, nullptr);
    // The raw pointer says nothing once the box is destroyed; the reference turns null, which the
    // last check relies on.
    engine::Ref<CommonMessageDialog> ref(box);
    CommonMessageView* v = box->messageView();
    engine::Button* button = std::string(c.button) == "confirm"  ? v->confirmButton.Get()
                             : std::string(c.button) == "cancel" ? v->cancelButton.Get()
                                                                 : v->closeButon.Get();
    ASSERT_TRUE(Tap(button));
    EXPECT_TRUE(answers.empty()) << "the callback waits for the close clip";
    // A second press of any button, or the back key, while the box closes changes nothing.
    v->confirmButton->Press();
    v->cancelButton->Press();
    box->OnBackKey();
    box->CloseWithAnim([this] { answers.push_back("again"); });
    Settle();
    EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.button;
    // The later presses make no sound either: one click, for the tap that counted.
    EXPECT_EQ(Count("click"), 1);
    EXPECT_EQ(ref.Get(), nullptr) << "the box is destroyed after its close clip";
  }
}

TEST_F(CommonMessageDialogTest, BackKeyCancelsEvenWithNoButtonShown) {
  CommonMessageDialog* box = Open(0);
  ASSERT_NE(box, nullptr);
  driver.PressBack();
  Settle();
  EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);

  // Without callbacks every way out just closes the box.
  auto* bare = Push<CommonMessageDialog>(CommonMessageDialog::TEMPLATE_NAME);
  ASSERT_NE(bare, nullptr);
  // All three callbacks are null here, so the cancel tap must close the box without calling one.
  bare->Init("t", "c", CommonMessageDialog::CONFIRM_CANCEL, "", nullptr, "", nullptr, nullptr);
  Settle();
  ASSERT_TRUE(Tap(bare->messageView()->cancelButton.Get()));
  Settle();
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

TEST_F(CommonMessageDialogTest, MaskTapDoesNotCloseTheBox) {
  CommonMessageDialog* box = Open(CommonMessageDialog::CONFIRM_CLOSE);
  ASSERT_NE(box, nullptr);
  // The common rule dialog does close on such a tap; this box stays on top and gives no answer.
  driver.Tap({0, -880});  // outside the panel, on the mask
  Settle();
  EXPECT_EQ(UIManager::Instance()->GetTop(), box);
  EXPECT_TRUE(answers.empty());
}

}  // namespace
