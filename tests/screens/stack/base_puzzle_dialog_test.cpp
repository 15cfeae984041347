/*
 * Checks the common puzzle screen through a probe mode whose hooks write their names into a
 * journal, so that call order can be compared as a list of strings. In the board fixtures, Push
 * puts the probe on the dialog stack and hands it the journal, and Route then delivers the request
 * that runs the set-up; a test sets the probe's switches between the two. A derived fixture adds
 * the combo layer, tutorial overlay and effects, while the praise fixture works from the record of
 * played clips. The fixtures reset the engine before they unregister their templates.
 */
#include "screens/base/base_puzzle_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/scene_events.h"
#include "core/template_kit.h"
#include "core/ui_manager.h"
#include "data/game_settings.h"
#include "data/puzzle_manager.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "runtime/audio_manager.h"
#include "runtime/base_effect.h"
#include "runtime/effect_templates.h"
#include "runtime/effects_manager.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "screens/stack/board_fixture.h"
#include "screens/stack/encourage_display_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "support/log_recorder.h"
#include "support/scoped_template.h"
#include "support/silent_wav.h"
#include "ui/combo_layer.h"
#include "ui/combo_layer_template.h"
#include "ui/guide_layer.h"
#include "ui/guide_layer_template.h"
#include "ui/guider.h"
#include "ui/widget_fixture.h"

namespace {

constexpr const char* kDialog = "Probe_Puzzle_Dialog";

// A mode that writes each hook the template calls into the test's journal, with switches for the
// answers the template asks of it.
class ProbePuzzleDialog : public BasePuzzleDialog {
 public:
  // Belongs to the fixture and must outlive the dialog. It stays null in the praise fixture, where
  // Note then drops its entries.
  std::vector<std::string>* journal = nullptr;
  // Read by TryResumePuzzleData during the set-up, so it has an effect only when set before Route.
  bool resumes = false;
  bool savesSnapshot = false;
  bool opensCombo = false;
  // Route sets this once OnSceneRouted has returned, so a completion that arrives afterwards is
  // journalled with " late" at its end.
  bool initReturned = false;
  // A desk block of the pool, taken by InitDesk and given back by RecycleAllReusable.
  engine::Ref<StackLetterSelectView> block;

 protected:
  int GetInitSmallLevel() override {
    Note("GetInitSmallLevel");
    return 0;
  }
  bool TryResumePuzzleData(int level, int smallLevel) override {
    Note("TryResumePuzzleData " + std::to_string(level));
    // A resumed level has to fill puzzleData here, because the template then skips InitPuzzleData.
    if (resumes) puzzleData = PlayState(level);
    return resumes;
  }
  void InitPuzzleData(int level, int smallLevel) override {
    Note("InitPuzzleData " + std::to_string(level));
    puzzleData = PlayState(level);
  }
  void InitModel() override { Note("InitModel"); }
  void InitDesk(bool resumed) override {
    Note(std::string("InitDesk ") + (resumed ? "resumed" : "new"));
    // The block hangs under the fly root, inside the screen's own object tree, so it would be
    // destroyed with the screen unless it is recycled first.
    block = StackLetterSelectView::Create(0, View()->flyRoot.Get(), {});
  }
  void InitUI() override { Note("InitUI"); }
  void InitButtons() override { Note("InitButtons"); }
  void InitSounds() override { Note("InitSounds"); }
  bool CanOpenComboSystem() override {
    Note("CanOpenComboSystem");
    return opensCombo;
  }
  void PlayPuzzleEnterAnim(bool resumed, Action onComplete) override {
    Note(std::string("PlayPuzzleEnterAnim ") + (resumed ? "resumed" : "new"));
    // The callback is moved on to the base version, whose finished animation leads to
    // OnInitCompleted; a probe that kept the callback would never complete its set-up.
    BasePuzzleDialog::PlayPuzzleEnterAnim(resumed, std::move(onComplete));
  }
  void OnInitCompleted(bool isFirst) override {
    Note(std::string("OnInitCompleted ") + (isFirst ? "first" : "again") + (initReturned ? " late" : ""));
  }
  bool CanSaveSnapshot() override { return savesSnapshot; }
  void RecycleAllReusable() override {
    Note("RecycleAllReusable");
    // The reference is empty until InitDesk has run, so a screen that was never routed has nothing
    // to give back.
    if (StackLetterSelectView* view = block.Get()) view->Recycle();
  }

 private:
  // The puzzle content is an empty JSON object, since the probe is never played; the type and
  // level are what the snapshot test reads back.
  static std::unique_ptr<BasePuzzleData> PlayState(int level) {
    auto data = std::make_unique<BasePuzzleData>();
    data->Init(PuzzleType::MainStack, level, 0, Nivra::Json::object());
    return data;
  }
  void Note(std::string what) {
    if (journal) journal->push_back(std::move(what));
  }
};

// "Dialogs/Probe_Puzzle_Dialog": a screen with only the puzzle view and its fly layer.
void RegisterProbeDialog() {
  // The key is the "Dialogs/" folder plus the same name that Push gives to PushDialog, and the
  // destructors unregister exactly this string.
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + kDialog, [](engine::Transform* parent) {
    engine::GameObject* root = kit::Stretch(kDialog, parent);
    auto* view = root->AddComponent<BasePuzzleView>();
    view->openSound.clear();
    view->closeSound.clear();
    // Needed by InitDesk, which parents its block here, and by the praise effects, which are
    // looked for among this object's children.
    view->flyRoot = PuzzleFrameTemplates::FlyRoot(root->transform())->transformAs<engine::RectTransform>();
    return root;
  });
}

class BasePuzzleDialogTest : public qmtest::BoardTest {
 protected:
  BasePuzzleDialogTest() { RegisterProbeDialog(); }
  ~BasePuzzleDialogTest() override {
    // Screens still open are torn down here, while their template is registered and the journal
    // they may write to is alive; the members go only after this body ends.
    engine::Engine::Get().Reset();
    engine::Resources::UnregisterTemplate(std::string("Dialogs/") + kDialog);
  }

  ProbePuzzleDialog* Push() {
    auto* dialog = UIManager::Instance()->PushDialog<ProbePuzzleDialog>(kDialog);
    // Attached after the push returns, so hooks are recorded from this point on; a failed push
    // gives null, which the caller has to check.
    if (dialog) dialog->journal = &journal;
    return dialog;
  }

  // The request scene routing opens a puzzle screen with.
  static void Route(ProbePuzzleDialog* dialog, int level) {
    auto request = SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, level,
                                                             engine::Color(0.2f, 0.4f, 0.6f, 1.0f), 2);
    dialog->OnSceneRouted(*request);
    // Set only after the call, which lets the journal tell a completion inside the set-up from a
    // later one.
    dialog->initReturned = true;
  }

  std::vector<std::string> journal;
};

// The journal is compared as a whole, so a missing, extra or swapped hook fails the test.
// "OnInitCompleted first" without " late" also proves that the completion came before
// OnSceneRouted returned.
TEST_F(BasePuzzleDialogTest, SetUpHooksRunInTheirOrderAndANewLevelBuildsItsData) {
  ProbePuzzleDialog* dialog = Push();
  ASSERT_NE(dialog, nullptr);
  Route(dialog, 7);
  // The template's enter animation ends at once, so the first completion comes inside Init.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"GetInitSmallLevel", "TryResumePuzzleData 7", "InitPuzzleData 7", "InitModel",
                                      "InitDesk new", "InitUI", "InitButtons", "InitSounds", "CanOpenComboSystem",
                                      "PlayPuzzleEnterAnim new", "OnInitCompleted first"}));
  EXPECT_EQ(dialog->level, 7);
  EXPECT_EQ(dialog->squareColorIndex, 2);
  EXPECT_FLOAT_EQ(dialog->themeColor.b, 0.6f);
  EXPECT_FALSE(dialog->isComboSystemOpened);
}

// Compared with a new level, the list lacks InitPuzzleData, and both InitDesk and
// PlayPuzzleEnterAnim receive resumed as true.
TEST_F(BasePuzzleDialogTest, AResumedLevelSkipsBuildingItsDataAndSaysSoToTheDeskAndTheEnterAnimation) {
  ProbePuzzleDialog* dialog = Push();
  dialog->resumes = true;
  Route(dialog, 3);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"GetInitSmallLevel", "TryResumePuzzleData 3", "InitModel", "InitDesk resumed",
                                      "InitUI", "InitButtons", "InitSounds", "CanOpenComboSystem",
                                      "PlayPuzzleEnterAnim resumed", "OnInitCompleted first"}));
}

TEST_F(BasePuzzleDialogTest, ARequestOfAnotherKindStartsNothing) {
  ProbePuzzleDialog* dialog = Push();
  // The request carries a puzzle type and a number much like the right one does, so it is the kind
  // of event that must decide. An empty journal means that not even the first hook,
  // GetInitSmallLevel, ran.
  dialog->OnSceneRouted(*SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, 4));
  EXPECT_TRUE(journal.empty());
}

TEST_F(BasePuzzleDialogTest, PauseSavesTheSnapshotOnlyWhenTheModeAllowsAndClearDeletesIt) {
  ProbePuzzleDialog* dialog = Push();
  Route(dialog, 12);
  const auto file = PuzzleManager::SnapshotPath(PuzzleType::MainStack);

  // savesSnapshot is still false here, so neither pausing nor resuming may leave a file.
  engine::Engine::Get().SetPaused(true);
  engine::Engine::Get().SetPaused(false);
  EXPECT_FALSE(std::filesystem::exists(file)) << "a mode that does not allow it never writes one";

  dialog->savesSnapshot = true;
  engine::Engine::Get().SetPaused(true);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(PuzzleType::MainStack), 12);
  // Removed while the app is still paused, so that only a write made on resuming could bring the
  // file back.
  std::filesystem::remove(file);
  engine::Engine::Get().SetPaused(false);
  EXPECT_FALSE(std::filesystem::exists(file)) << "resuming the app writes nothing";

  // Writes without a pause, which works because savesSnapshot is still true, and gives
  // OnPuzzleClear a file to delete.
  dialog->TrySaveSnapshot();
  ASSERT_TRUE(std::filesystem::exists(file));
  dialog->OnPuzzleClear();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BasePuzzleDialogTest, ClosingTheScreenReturnsItsBoardObjectsToThePool) {
  // The two rounds leave by different routes: the first clears the whole stack, the second pops
  // just this dialog. Both must recycle the board exactly once.
  for (bool cleared : {true, false}) {
    ProbePuzzleDialog* dialog = Push();
    Route(dialog, 1);
    // Drops the set-up entries, so whatever is in the journal later comes from hiding, showing or
    // closing.
    journal.clear();
    // Hidden with the whole dialog root is not leaving: the board stays.
    UIManager::Instance()->Hide();
    UIManager::Instance()->Show();
    EXPECT_TRUE(journal.empty());
    // A raw pointer could not be tested after the screen is destroyed; this reference turns empty
    // instead.
    engine::Ref<ProbePuzzleDialog> ref(dialog);
    if (cleared) {
      UIManager::Instance()->ClearAllDialogs(false);
    } else {
      UIManager::Instance()->PopDialog(dialog);
    }
    StepSeconds(0.5);
    EXPECT_FALSE(ref.Get()) << cleared;
    EXPECT_EQ(journal, std::vector<std::string>{"RecycleAllReusable"}) << cleared;
    // The count is 1 in both rounds, not 1 and then 2, because the second screen's InitDesk takes
    // out the block that the first gave back.
    EXPECT_EQ(Idle(ReusableGameObjectType::StackLetterSelectView), 1)
        << "back in the pool, not destroyed with the screen; cleared " << cleared;
  }
}

// The shell's combo layer, tutorial overlay and praise effects loaded as the start-up loads them.
class PuzzleScreenShellTest : public BasePuzzleDialogTest {
 protected:
  // The templates are registered before the layers are loaded, as loading builds the layers from
  // them.
  PuzzleScreenShellTest() {
    EffectTemplates::Register();
    ComboLayerTemplate::Register();
    GuideLayerTemplate::Register();
    ComboLayer::Load();
    GuideLayer::Load();
    engine::Resources::RegisterTemplate("Dialogs/Cover_Dialog",
                                        [](engine::Transform* parent) { return kit::Stretch("Cover_Dialog", parent); });
  }
  ~PuzzleScreenShellTest() override {
    // This body runs before the base destructor, so the engine has to be reset here already, ahead
    // of removing the cover's template; the base then resets it once more.
    engine::Engine::Get().Reset();
    engine::Resources::UnregisterTemplate("Dialogs/Cover_Dialog");
  }
  // A layer that was never loaded counts as not showing.
  static bool ComboShows() { return ComboLayer::Instance() && ComboLayer::Instance()->IsShowing(); }
};

TEST_F(PuzzleScreenShellTest, ThePraiseEffectPlaysOnTheFlyLayerAndGoesBackToItsPool) {
  ProbePuzzleDialog* dialog = Push();
  Route(dialog, 1);
  engine::RectTransform* flyRoot = dialog->View()->flyRoot.Get();
  // The effects on the fly layer (the probe's desk block lives there too).
  auto effects = [flyRoot] {
    std::vector<BaseEffect*> found;
    for (int i = 0; i < flyRoot->childCount(); ++i) {
      if (auto* e = flyRoot->GetChild(i)->gameObject()->GetComponent<BaseEffect>()) found.push_back(e);
    }
    return found;
  };
  dialog->ShowEncourage(12);
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_EQ(effects()[0]->type, ReusableGameObjectType::EffectIncredible) << "clamped to the last praise";
  // The extra 0.1 s carries the time past the end of the effect, when it must have left the fly
  // layer for its pool.
  StepSeconds(EffectTemplates::ENCOURAGE_LENGTH + 0.1);
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(Idle(ReusableGameObjectType::EffectIncredible), 1);
}

TEST_F(PuzzleScreenShellTest, OnlyAModeWithTheComboSystemShowsTheComboLayerAndHidesItWhileCovered) {
  ProbePuzzleDialog* plain = Push();
  Route(plain, 1);
  EXPECT_FALSE(ComboShows());
  // The cover goes on top of the probe without closing it, and the 0.6 s steps let each opening or
  // closing finish before the layer is checked.
  UIManager::Instance()->PushDialog<GameDialogBase>("Cover_Dialog");
  StepSeconds(0.6);
  UIManager::Instance()->PopDialog(UIManager::Instance()->GetTop(0));
  StepSeconds(0.6);
  EXPECT_FALSE(ComboShows()) << "a screen without the combo system leaves the layer alone";
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);

  ProbePuzzleDialog* combo = Push();
  // Set before Route, because CanOpenComboSystem is asked once during the set-up and its answer is
  // kept in isComboSystemOpened.
  combo->opensCombo = true;
  Route(combo, 2);
  EXPECT_TRUE(combo->isComboSystemOpened);
  StepSeconds(0.6);
  EXPECT_TRUE(ComboShows());
  EXPECT_FALSE(ComboLayer::Instance()->IsPullOut()) << "the drawer starts closed";
  UIManager::Instance()->PushDialog<GameDialogBase>("Cover_Dialog");
  StepSeconds(0.6);
  EXPECT_FALSE(ComboShows());
  UIManager::Instance()->PopDialog(UIManager::Instance()->GetTop(0));
  StepSeconds(0.6);
  EXPECT_TRUE(ComboShows());
}

TEST_F(PuzzleScreenShellTest, AScreenClearsOnlyTheTutorialItStartedWhenItGoes) {
  // Shown by the test and not by any screen, so closing the plain screen has to leave it up.
  GuideLayer::Show();
  ProbePuzzleDialog* plain = Push();
  Route(plain, 1);
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  EXPECT_TRUE(GuideLayer::IsShowing()) << "a screen without a tutorial does not touch the overlay";

  ProbePuzzleDialog* guided = Push();
  Route(guided, 1);
  // The overlay is still up from the first half; what differs is that this screen owns a guider
  // with a begun step. The step's second callback does nothing, so the hiding has to come from the
  // closing screen.
  guided->guider = std::make_unique<Guider>();
  guided->guider->CreateGuideStep(
      "coin", [](GuideStep&) { GuideLayer::Show(); }, [](GuideStep&) {});
  guided->guider->TriggerGuideBegin("coin");
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  EXPECT_FALSE(GuideLayer::IsShowing()) << "the cut-short tutorial went with its screen";
}

// Calls the static name function without any fixture. By the table, -2, 0 and 1 all give "good", 2
// gives "great", 5 "amazing", and 8, 9 and 40 all give "incredible"; the flag picks the "m" or "f"
// in the name.
TEST(BasePuzzleDialogPraise, VoiceNamesFollowTheClampedPraiseLevel) {
  struct Case {
    int encIndex;
    bool male;
    const char* voice;
  } cases[] = {{-2, true, "e_m_good"},      {0, false, "e_f_good"},       {1, true, "e_m_good"},
               {2, false, "e_f_great"},     {5, true, "e_m_amazing"},     {8, false, "e_f_incredible"},
               {9, true, "e_m_incredible"}, {40, false, "e_f_incredible"}};
  for (const Case& c : cases) {
    EXPECT_EQ(BasePuzzleDialog::EncourageVoiceName(c.encIndex, c.male), c.voice) << c.encIndex;
  }
}

// The probe dialog over the widgets' audio set-up, with the clips of one praise level on disk.
class PuzzlePraiseTest : public qmtest::WidgetTest {
 protected:
  PuzzlePraiseTest() {
    // Registered again here because this fixture does not derive from BasePuzzleDialogTest.
    RegisterProbeDialog();
    for (const char* name : {"e_m_great", "e_f_great"})
      qmtest::WriteSilentWav(AssetsPath() / "Audio" / (std::string(name) + ".wav"), 0.5);
  }
  ~PuzzlePraiseTest() override {
    engine::Engine::Get().Reset();
    engine::Resources::UnregisterTemplate(std::string("Dialogs/") + kDialog);
  }
  static std::vector<std::string> Voices() {
    std::vector<std::string> out;
    for (const auto& p : engine::Audio::Recorder()->played()) {
      // rfind with position 0 is a starts-with test: it keeps the voice clips and leaves out other
      // sounds that were played.
      if (p.clip.rfind("Audio/e_", 0) == 0) out.push_back(p.clip);
    }
    return out;
  }
  // Pushes and routes in one go and attaches no journal, so the switches stay at their defaults
  // during the set-up.
  ProbePuzzleDialog* Push() {
    auto* dialog = UIManager::Instance()->PushDialog<ProbePuzzleDialog>(kDialog);
    if (dialog) dialog->OnSceneRouted(*SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 1, {}, 1));
    return dialog;
  }
};

TEST_F(PuzzlePraiseTest, ThePraiseSpeaksInTheChosenVoiceOnlyWhenVoicesAreOn) {
  ProbePuzzleDialog* dialog = Push();
  GameSettings::Instance()->SetVoiceEnabled(false);
  dialog->ShowEncourage(2);
  EXPECT_TRUE(Voices().empty());

  GameSettings::Instance()->SetVoiceEnabled(true);
  GameSettings::Instance()->SetIsMaleVoice(false);
  dialog->ShowEncourage(2);
  GameSettings::Instance()->SetIsMaleVoice(true);
  dialog->ShowEncourage(2);
  // The recorder keeps adding up, so two entries after three calls show that the first call was
  // silent. Index 2 stands for "great", the level whose clips the constructor wrote, and the voice
  // setting is read anew on each call.
  EXPECT_EQ(Voices(), (std::vector<std::string>{"Audio/e_f_great", "Audio/e_m_great"}));
}

// The older praise display: a copy of the praise object plays over the others and goes 0.1 s after
// its clip; the index is clamped to the objects there are.
TEST_F(PuzzlePraiseTest, ThePraiseDisplayPlaysACopyOfItsObjectAndDropsItAfterTheClip) {
  engine::GameObject* root = engine::GameObject::Create("Praise");
  auto* display = root->AddComponent<EncourageDisplayView>();
  for (const char* name : {"Good", "Great", "Brilliant"}) {
    engine::GameObject* go = engine::GameObject::Create(name, root->transform());
    go->AddComponent<engine::Animation>()->SetClip(std::make_shared<engine::AnimationClip>(name, 0.5f));
    display->encourageGos.emplace_back(go);
  }
  display->Init();
  for (auto& go : display->encourageGos) EXPECT_FALSE(go->activeSelf());

  GameSettings::Instance()->SetVoiceEnabled(true);
  GameSettings::Instance()->SetIsMaleVoice(false);
  // The display counts its objects from 0, so index 1 is "Great"; the dialog's own ShowEncourage
  // reaches the same voice with index 2.
  display->ShowEncourage(1);
  EXPECT_EQ(Voices(), std::vector<std::string>{"Audio/e_f_great"});
  ASSERT_EQ(root->childCount(), 4);
  // The three originals fill places 0 to 2, so the copy is the last child, at 3.
  engine::Ref<engine::GameObject> copy(root->GetChild(3));
  EXPECT_EQ(copy->name(), "Great");
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_TRUE(copy->GetComponent<engine::Animation>()->isPlaying());
  // The clip lasts 0.5 s and the copy goes at about 0.6 s, so it must still exist at 0.5 s and be
  // gone at 0.7 s.
  StepSeconds(0.5);
  EXPECT_TRUE(copy) << "kept for 0.1 s after its clip";
  StepSeconds(0.2);
  EXPECT_FALSE(copy);
  EXPECT_EQ(root->childCount(), 3);

  // Only three objects exist, so 40 is clamped to index 2, "Brilliant".
  display->ShowEncourage(40);
  ASSERT_EQ(root->childCount(), 4);
  EXPECT_EQ(root->GetChild(3)->name(), "Brilliant");
  // The root was created by the test outside the dialog stack, so the test destroys it itself.
  engine::Destroy(root);
}

TEST_F(PuzzlePraiseTest, APraiseWithoutItsEffectIsTheVoiceAloneAndSaysSo) {
  qmtest::ScopedTemplate missing(std::string(EffectsManager::EFFECTS_PATH) + "Encourage/Great");
  ProbePuzzleDialog* dialog = Push();
  GameSettings::Instance()->SetVoiceEnabled(true);
  // Starts after the dialog is set up, so the message it finds was logged by the praise call.
  qmtest::LogRecorder log;
  dialog->ShowEncourage(2);
  EXPECT_EQ(Voices().size(), 1u);
  EXPECT_TRUE(log.Contains("no praise effect"));
  EXPECT_EQ(dialog->View()->flyRoot->childCount(), 0);
}

}  // namespace
