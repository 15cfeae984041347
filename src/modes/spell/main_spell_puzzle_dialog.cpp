/*
 * Plays one level as a sentence with blanks, each blank being a small board of its own. Init
 * prepares the record and level data, and the overrides below supply the starting board and the
 * UI. The solved count in passedSmallLevel drives both the blank views and the progress bar.
 * OnPuzzleClear raises it, then either brings in the next board through NextSmallLevel or ends the
 * level in OnAllSmallLevelClear, which pays and saves before the closing animation. Delayed and
 * tweened callbacks hold a Ref to the dialog and check it before use.
 */
#include "modes/spell/main_spell_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/string_format.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "modes/spell/blank_view.h"
#include "modes/spell/rules/spell_levels.h"
#include "modes/spell/rules/spell_puzzle_model.h"
#include "runtime/game_runtime.h"
#include "runtime/level_clear_rewards.h"
#include "ui/common_top_layer.h"

namespace {

constexpr const char* TAG = "SpellPuzzle";
// Drawn fully transparent: the answer keeps its width in the sentence while the blank view shows.
constexpr const char* HIDDEN_COLOUR = "00000000";

// A refused write stays due in the file layer and is written again on the next tick; the player
// hears of it through the save-failed message.
void SaveSpellRecord() {
  // The outcome is logged but not returned, so callers carry on with the record in memory either
  // way.
  if (const RecordWrite write = SpellLevels::SaveRecord(); write != RecordWrite::Written)
    engine::Log::Warning(TAG, "the Spell record " + std::string(RecordWriteNote(write)));
}

// Blank ranges are counted in characters, not bytes, because they index the text's character
// quads.
int CharCount(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) {
    // UTF-8 continuation bytes have 10 as their top two bits and are skipped: "é" is the bytes C3
    // A9 and counts once.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

void MainSpellPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  InitTopBar();
  levelData = SpellLevels::GetBinaryLevelData(lv);
  PuzzleRecord& record = SpellLevels::Record();
  // The record's level may already be this one (scene routing sets it first), so the solved-blank
  // count is worked out for this level afresh rather than kept from whichever level it was counted on.
  record.SetLevel(lv);
  record.SetPassSmallCount(SolvedBlanksOf(record, lv));
  record.SetLastPlayLevel(lv);
  SaveSpellRecord();
  // GetInitSmallLevel and InitUI read levelData and the record's solved count, so both must be in
  // place before the base set-up starts.
  BaseSpellPuzzleDialog::Init(lv, theme, squareColor);
  if (levelData && Model()) return;
  engine::Log::Error(TAG, "level " + std::to_string(lv) + " cannot be played: back to the hall");
  // CanSaveSnapshot accepts the Play state alone, so Finish also keeps an unplayable level from
  // leaving a snapshot.
  state = State::Finish;
  SetTouchEnabledAll(false);
  ShowPrompt("TID_CODE_LEVEL_UNAVAILABLE");
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
}

void MainSpellPuzzleDialog::InitTopBar() {
  CommonTopLayer::SwitchState(DialogName(), TOP_BAR_STATE, false);
  EventRegistrar events = GetEventComp();
  events->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    // Top-bar events are sent with a dialog's name as their tag; one meant for another dialog, or
    // arriving while this one is not operable, is dropped.
    if (e.tag != DialogName() || !IsOperable()) return;
    TrySaveSnapshot();
    EventManager::GlobalSend(SceneEvents::OpenGameMenuDialog::Create(PuzzleType::MainSpell, level));
  });
  events->Listen<TopButtonEvents::HelpButtonClick>([this](const TopButtonEvents::HelpButtonClick& e) {
    if (e.tag != DialogName() || !IsOperable()) return;
    EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(PuzzleType::MainSpell));
  });
}

// With a furthest level of 12 and level 11 cleared, level 12 gives its stored count, while levels
// 5 and 13 give 0.
int MainSpellPuzzleDialog::SolvedBlanksOf(const PuzzleRecord& record, int lv) {
  // Only the furthest level holds blanks solved on the way; a cleared level is replayed from its
  // first blank, and its replay never touches the furthest level's count (kept as the maximum).
  if (lv <= record.MaxClearLevel() || lv != record.MaxLevel()) return 0;
  return record.MaxPassSmallCount();
}

// Looked up by level number on each call. A level without data counts as 0, which leaves the bar
// empty and HasNextSmallLevel false.
int MainSpellPuzzleDialog::SmallLevelCount() const {
  const SentenceSpellBinaryLevelData* data = SpellLevels::GetBinaryLevelData(level);
  return data ? static_cast<int>(data->smallLevels.size()) : 0;
}

// Besides returning the index of the first board, this sets passedSmallLevel, which InitUI needs
// for the sentence and the bar.
int MainSpellPuzzleDialog::GetInitSmallLevel() {
  const PuzzleRecord& record = SpellLevels::Record();
  const int count = levelData ? static_cast<int>(levelData->smallLevels.size()) : 0;
  // The index stops at the last board, so a stored count of 4 in a level of 4 blanks starts at
  // index 3. The inner max keeps the upper bound from falling to -1 when there are no boards, as
  // std::clamp needs its bounds in order.
  passedSmallLevel = std::clamp(record.PassSmallCount(), 0, std::max(0, count - 1));
  return passedSmallLevel;
}

// Returns true only with puzzleData set. On false puzzleData is null, and InitPuzzleData is the
// way to get a fresh board.
bool MainSpellPuzzleDialog::TryResumePuzzleData(int lv, int small) {
  PuzzleManager* manager = PuzzleManager::Instance();
  std::unique_ptr<SpellPuzzleData> resumed =
      manager->TryResumeSnapshot<SpellPuzzleData>(PuzzleType::MainSpell, lv, small);
  // A snapshot is read at most once, whichever level it belonged to.
  manager->ClearSnapshot(PuzzleType::MainSpell);
  if (resumed) {
    // Mended where it is damaged; a board no mending makes playable gives way to a fresh one.
    SpellPuzzleModel probe;
    // The probe is a throwaway model that lives only for this check; just the changes it makes to
    // the resumed data itself can outlast the block.
    probe.Init(resumed.get());
    if (!probe.CanBeFinished()) {
      engine::Log::Warning(TAG,
                           "the saved board of level " + std::to_string(lv) + " cannot be finished: it starts afresh");
      resumed.reset();
    }
  }
  // Assigned even when null, so no earlier board stays behind a false result.
  puzzleData = std::move(resumed);
  return puzzleData != nullptr;
}

void MainSpellPuzzleDialog::InitPuzzleData(int lv, int small) { puzzleData = SpellLevels::GetPuzzleData(lv, small); }

void MainSpellPuzzleDialog::InitUI() {
  BaseSpellPuzzleDialog::InitUI();
  MainSpellPuzzleView* v = PuzzleView();
  if (!v || !levelData) return;
  if (v->nameText) v->nameText->SetText(LocalizationManager::Instance()->TranslateFormat("TID_CODE_LEVEL", {level}));
  InitSentence(levelData->sentence);
  InitAuthor(levelData->symbol, levelData->type);
  // Must follow InitSentence, which fills blankViews. The immediate form shows the blanks solved
  // earlier as they stand, without replaying their animations.
  RefreshSentenceUI(passedSmallLevel, true);
  RefreshLevelProgressUI(true);
}

// ---- the sentence ----------------------------------------------------------------------------------

bool MainSpellPuzzleDialog::MatchSharps(const std::string& str, int start, int count) {
  // The bounds test comes first, so a caller may probe any index: for a pair at the last
  // character, start + count passes the size and the answer is false.
  if (start < 0 || count <= 0 || start + count > static_cast<int>(str.size())) return false;
  return std::all_of(str.begin() + start, str.begin() + start + count, [](char c) { return c == '#'; });
}

void MainSpellPuzzleDialog::ConsumeSharps(const std::string& str, int& start, int count) {
  // Capped at the size, so the position stays valid for the reads that follow.
  start = std::min(start + count, static_cast<int>(str.size()));
}

// Reads the half-open range from start to end and moves start to its end. An end before start
// gives an empty string, and out-of-range values are clamped.
std::string MainSpellPuzzleDialog::ReadString(const std::string& str, int& start, int end) {
  const int from = std::clamp(start, 0, static_cast<int>(str.size()));
  const int to = std::clamp(end, from, static_cast<int>(str.size()));
  start = to;
  return str.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void MainSpellPuzzleDialog::ProcessSentence(SentenceData& data) {
  data.blankDataList.clear();
  const std::string& stored = data.sentenceWithTag;
  int pos = 0;
  std::string plain;
  std::string format;
  std::vector<std::string> args;
  bool inBlank = false;
  for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
    // Scanning bytes is enough here: '#' is a single byte that never occurs inside a multi-byte
    // UTF-8 character, so no piece is cut in mid-character.
    if (!MatchSharps(stored, i, 2)) continue;
    const std::string piece = ReadString(stored, pos, i);
    ConsumeSharps(stored, pos, 2);
    if (inBlank) {
      BlankData blank;
      // Taken before the piece joins the plain text, so it is the index of the answer's first
      // character. endIndex is inclusive, hence the - 1.
      blank.startIndex = CharCount(plain);
      blank.endIndex = blank.startIndex + CharCount(piece) - 1;
      blank.answer = piece;
      data.blankDataList.push_back(blank);
      plain += piece;
      args.push_back(HIDDEN_COLOUR);
      args.push_back(piece);
    } else {
      // Each blank uses two arguments, colour then answer: the first takes {0} and {1}, the second
      // {2} and {3}. The placeholder is written when the blank opens, and its arguments are added
      // when it closes, in the same order.
      const int k = static_cast<int>(data.blankDataList.size());
      plain += piece;
      format += piece + "<color=#{" + std::to_string(2 * k) + "}>{" + std::to_string(2 * k + 1) + "}</color>";
    }
    inBlank = !inBlank;
    // The pair is consumed: the loop goes on after it.
    i = pos - 1;
  }
  const std::string tail = stored.substr(static_cast<std::size_t>(std::min(pos, static_cast<int>(stored.size()))));
  plain += tail;
  format += tail;
  data.sentence = plain;
  data.sentenceWithBlanks = format;

  MainSpellPuzzleView* v = PuzzleView();
  engine::Text* text = v ? v->sentenceText.Get() : nullptr;
  if (!text) return;
  // The plain sentence is laid out first because the blank indices count its characters; the
  // colour tags would add characters and shift them. The tagged text replaces it once the blanks
  // are measured.
  text->SetText(plain);
  CalcBlankInfo(data);
  text->SetText(StringFormat(format, args));
}

void MainSpellPuzzleDialog::CalcBlankInfo(SentenceData& data) {
  MainSpellPuzzleView* v = PuzzleView();
  engine::Text* text = v ? v->sentenceText.Get() : nullptr;
  if (!text) return;
  for (BlankData& blank : data.blankDataList) {
    blank.position = GetStringPosition(text, blank.startIndex, blank.endIndex, blank.width, blank.fontSize);
  }
}

engine::Vector3 MainSpellPuzzleDialog::GetStringPosition(engine::Text* text, int start, int end, float& width,
                                                         int& fontSizeUsedForBestFit) {
  if (!text) return {};
  // Set before the range check, so a range outside the text still reports the nominal font size.
  fontSizeUsedForBestFit = text->fontSize();
  const std::vector<engine::CharacterQuad> quads = text->characterQuads();
  const int length = CharCount(text->text());
  // The quads are checked apart from the character count, since the two need not agree and both
  // indices go into the quads.
  if (start < 0 || end < 0 || start >= length || end >= length || end >= static_cast<int>(quads.size())) return {};
  // With best fit on, the size really used may differ from the nominal one, and the answer has to
  // be drawn at the size seen in the sentence.
  if (text->resizeTextForBestFit()) fontSizeUsedForBestFit = text->fontSizeUsedForBestFit();
  auto centre = [](const engine::CharacterQuad& q) {
    engine::Vector3 sum{};
    for (const engine::Vector3& c : q.corners) sum = sum + c;
    return sum * 0.25f;
  };
  const engine::CharacterQuad& first = quads[static_cast<std::size_t>(start)];
  const engine::CharacterQuad& last = quads[static_cast<std::size_t>(end)];
  // Corner 0 gives the left edge of the first character and corner 2 the right edge of the last.
  // Edges at 5 and 45 make a width of 40; for a single character it is that character's own width.
  width = last.corners[2].x - first.corners[0].x;
  return (centre(first) + centre(last)) * 0.5f;
}

// Rebuilds the sentence data and the list of blank views. The template itself serves as the first
// blank, and the others are copied from it before the second loop moves it or fills in its answer.
void MainSpellPuzzleDialog::InitSentence(const std::string& rawSen) {
  sentenceData = SentenceData{};
  sentenceData.sentenceWithTag = rawSen;
  ProcessSentence(sentenceData);
  MainSpellPuzzleView* v = PuzzleView();
  BlankView* temp = v ? v->blankViewTemp.Get() : nullptr;
  blankViews.clear();
  if (!temp) return;
  blankViews.push_back(temp);
  engine::Transform* parent = temp->transform()->parent();
  // Starts at 1 because the template already stands for blank 0. A sentence without blanks still
  // leaves the template in the list.
  for (std::size_t k = 1; k < sentenceData.blankDataList.size(); ++k) {
    engine::GameObject* copy = engine::Resources::Instantiate(*temp->gameObject(), parent);
    BlankView* view = copy ? copy->GetComponent<BlankView>() : nullptr;
    if (!view) {
      engine::Log::Error(TAG, "the blank view does not copy: blanks after the first show no box");
      // Stopping, rather than skipping one, keeps each view at the same index as its blank.
      break;
    }
    blankViews.push_back(view);
  }
  // Either list can be the shorter: views when a copy failed, blanks when the sentence has none.
  for (std::size_t k = 0; k < blankViews.size() && k < sentenceData.blankDataList.size(); ++k) {
    BlankView* view = blankViews[k].Get();
    const BlankData& blank = sentenceData.blankDataList[k];
    if (!view) continue;
    engine::Vector3 offset{};
    if (engine::Text* answer = view->answerText.Get()) {
      // Font size and text come before the measuring, as the quads depend on both.
      answer->SetFontSize(blank.fontSize);
      answer->SetText(blank.answer);
      float ignoredWidth = 0;
      int ignoredSize = 0;
      // This is the centre of the answer within its own text. SetAnswer subtracts it so the
      // letters land on the gap: a gap centred at x = 120 and an answer centred at 15 put the view
      // at 105.
      offset = GetStringPosition(answer, 0, CharCount(blank.answer) - 1, ignoredWidth, ignoredSize);
    }
    // View ids count from 1, list indices from 0.
    view->SetAnswer(static_cast<int>(k) + 1, blank.position, offset, blank.width, blank.answer);
    view->SetUnderlineState(true);
    view->SetRectState(false, true);
    view->SetAnswerState(true, true);
  }
}

// Here p is the number of solved blanks and so the index of the current one. With p = 2, blank 0
// shows its answer at once, blank 1 is the one just solved and may animate, blank 2 gets the box
// and blank 3 an underline. With p equal to the number of blanks no box is left open.
void MainSpellPuzzleDialog::RefreshSentenceUI(int p, bool immediately) {
  for (int i = 0; i < static_cast<int>(blankViews.size()); ++i) {
    BlankView* view = blankViews[static_cast<std::size_t>(i)].Get();
    if (!view) continue;
    if (i < p - 1) {
      view->SetAnswerState(true, true);
      view->SetUnderlineState(false);
      view->SetRectState(false, true);
    } else if (i == p - 1) {
      view->SetAnswerState(true, immediately);
      view->SetUnderlineState(false);
      view->SetRectState(false, immediately);
    } else if (i == p) {
      view->SetAnswerState(false, true);
      view->SetUnderlineState(false);
      view->SetRectState(true, immediately);
    } else {
      view->SetAnswerState(false, true);
      view->SetUnderlineState(true);
      view->SetRectState(false, true);
    }
  }
}

void MainSpellPuzzleDialog::InitAuthor(const std::string& author, int type) {
  MainSpellPuzzleView* v = PuzzleView();
  if (!v || !v->authorText) return;
  v->authorText->SetText(author);
  // The hiding below is one-way: no branch switches the line or the text back on, so a later call
  // with another type would not bring them back.
  if (type == 1) {
    v->authorText->SetFontStyle(engine::FontStyle::Normal);
  } else if (type == 2) {
    if (v->authorLine) v->authorLine->SetActive(false);
    v->authorText->SetFontStyle(engine::FontStyle::Italic);
  } else {
    v->authorText->gameObject()->SetActive(false);
  }
}

// ---- progress -----------------------------------------------------------------------------------------

void MainSpellPuzzleDialog::SetLevelProgress(int p, int n) {
  MainSpellPuzzleView* v = PuzzleView();
  if (!v) return;
  if (v->progressBarText) v->progressBarText->SetText(StringFormatArgs("{0}/{1}", p, n));
  // For 2 of 5 the fill is 0.4; a level with no blanks shows 0 instead of dividing by zero.
  if (v->progressBarFg) v->progressBarFg->SetFillAmount(n > 0 ? static_cast<float>(p) / static_cast<float>(n) : 0.0f);
}

void MainSpellPuzzleDialog::RefreshLevelProgressUI(bool immediately) {
  const int n = SmallLevelCount();
  const int p = passedSmallLevel;
  MainSpellPuzzleView* v = PuzzleView();
  // An earlier growth is stopped first, or two tweens would write to the same fill.
  GameUtils::SafeKillTween(progressTween_, false);
  if (immediately || !v || !v->progressBarFg) {
    SetLevelProgress(p, n);
    return;
  }
  // Starts from what the bar shows now, so a growth cut short goes on from there without a jump.
  levelProgress = v->progressBarFg->fillAmount();
  engine::Ref<MainSpellPuzzleDialog> self(this);
  progressTween_ = engine::Tweens::Float(
                       this, [self] { return self ? self->levelProgress : 0.0f; },
                       [self](float value) {
                         MainSpellPuzzleDialog* d = self.Get();
                         if (!d) return;
                         d->levelProgress = value;
                         MainSpellPuzzleView* view = d->PuzzleView();
                         if (view && view->progressBarFg) view->progressBarFg->SetFillAmount(value);
                       },
                       n > 0 ? static_cast<float>(p) / static_cast<float>(n) : 0.0f, PROGRESS_TIME)
                       .OnComplete([self, p, n] {
                         // While the tween runs only the fill moves. The "p/n" text changes here
                         // at the end, along with the exact final fill.
                         if (MainSpellPuzzleDialog* d = self.Get()) d->SetLevelProgress(p, n);
                       });
  PlaySound("e_ui_progressbar_growth");
}

// ---- small levels --------------------------------------------------------------------------------------

bool MainSpellPuzzleDialog::HasNextSmallLevel() const { return passedSmallLevel < SmallLevelCount(); }

void MainSpellPuzzleDialog::CompleteSmallLevel() {
  // Raised first, because the record, the bar and the sentence below all take the new count.
  ++passedSmallLevel;
  SpellLevels::Record().UnlockTill(level, passedSmallLevel);
  SaveSpellRecord();
  RefreshLevelProgressUI(false);
  RefreshSentenceUI(passedSmallLevel, false);
}

void MainSpellPuzzleDialog::OnPuzzleClear() {
  BaseSpellPuzzleDialog::OnPuzzleClear();
  if (SpellPuzzleData* data = PuzzleData()) {
    // Added up per board, since NextSmallLevel replaces the puzzle data. The totals go into the
    // pass event.
    totalCostHint1 += data->Hint1();
    totalCostHint2 += data->Hint2();
  }
  CompleteSmallLevel();
  // Relies on CompleteSmallLevel having raised the count: after the third of three blanks, 3 < 3
  // is false and the level ends.
  if (!HasNextSmallLevel()) {
    OnAllSmallLevelClear();
    return;
  }
  engine::Ref<MainSpellPuzzleDialog> self(this);
  PlayPuzzleExitAnim([self] {
    if (MainSpellPuzzleDialog* d = self.Get()) d->NextSmallLevel();
  });
}

void MainSpellPuzzleDialog::NextSmallLevel() {
  SpellPuzzleData* current = PuzzleData();
  // Both lists are copied by value, because the board data they come from is replaced below.
  const std::map<std::string, int> extra = current ? current->ExtraFound() : std::map<std::string, int>{};
  const std::vector<std::string> found = current ? current->WordFound() : std::vector<std::string>{};
  ClearPuzzle();
  ++smallLevel;
  InitPuzzleData(level, smallLevel);
  InitModel();
  if (SpellPuzzleModel* m = Model()) {
    // Extra words travel from board to board, so the last board's list covers the whole level when
    // OnAllSmallLevelClear pays for it.
    m->MergeExtraWords(extra);
    m->MergeFoundWords(found);
  } else {
    engine::Log::Error(TAG, "level " + std::to_string(level) + " has no small level " + std::to_string(smallLevel));
  }
  InitDesk(false);
  InitSounds();
  engine::Ref<MainSpellPuzzleDialog> self(this);
  PlayPuzzleEnterAnim(false, [self] {
    if (MainSpellPuzzleDialog* d = self.Get()) d->OnInitCompleted(false);
  });
}

// ---- the level clear ------------------------------------------------------------------------------------

void MainSpellPuzzleDialog::OnAllSmallLevelClear() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // Without a runtime the exit time equals the entry time, and the level is logged as taking 0
  // seconds.
  exitTime = runtime ? runtime->GetServerTimeUTC() : enterTime;
  totalCostTime = static_cast<float>(exitTime.SecondsSince(enterTime));

  // Recorded, paid and saved before anything is shown, so a run that ends now loses nothing.
  EventManager::GlobalSend(
      BIEvents::LogSpellPassLevel::Create(level, static_cast<int>(totalCostTime), totalCostHint1, totalCostHint2));
  // The result is kept for both the rewards and the settlement screen.
  firstPass = SpellLevels::Record().PassLevel(level);
  SpellPuzzleData* data = PuzzleData();
  // Counts map entries, so each distinct word is paid once whatever its stored number. Three words
  // at 2 coins each pay 6; a missing config row pays nothing.
  const int words = data ? static_cast<int>(data->ExtraFound().size()) : 0;
  auto row = TableManager::Instance().GetGameConfigByID(1);
  const int coins = words * (row ? row->LevelExtraCoinGp() : 0);
  if (runtime && coins > 0) {
    UserData& user = runtime->GetUserData();
    // The balances on both sides of the payment are kept, because the coin flight starts later and
    // works from their difference.
    extraCoinsFrom_ = user.Coin();
    extraCoinsTo_ = user.AddCoin(coins, "extra");
    EventManager::GlobalSend(BIEvents::LogCoinGet::Create(coins, BIEvents::LogCoinGet::Reason::EXTRA_WORD));
  }
  // The next level's unlock and the clear's rewards go with the pass, as the Stack level's do; after
  // the extra coins, so the section's flight starts from the balance the first one ends at.
  LevelClearRewards::Grant(PuzzleType::MainSpell, level, firstPass);
  // The player data first, the record only once it is kept: a pass the record missed is put back from
  // the player data's mark of this clear (LevelClearRewards).
  if (runtime) runtime->GetUserData().MarkDirty();
  (void)LevelClearRewards::SaveClear(PuzzleType::MainSpell, level);

  PlaySound("e_level_clear");
  engine::Ref<MainSpellPuzzleDialog> self(this);
  // The dialog is checked again at each stage, since it may close during the delay or while the
  // coins fly.
  Delay(CLEAR_COINS_DELAY, [self] {
    if (MainSpellPuzzleDialog* d = self.Get())
      d->CheckFlyExtraFoundCoin([self] {
        if (MainSpellPuzzleDialog* dd = self.Get()) dd->FinishClear();
      });
  });
}

void MainSpellPuzzleDialog::CheckFlyExtraFoundCoin(std::function<void()> onCompleted) {
  // The callback is shared by the copies of done held by the timer and the flight. The first call
  // empties it before running it, so a later or nested call does nothing.
  auto once = std::make_shared<std::function<void()>>(std::move(onCompleted));
  auto done = [once] {
    if (auto f = std::exchange(*once, nullptr)) f();
  };
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const int coins = extraCoinsTo_ - extraCoinsFrom_;
  if (!runtime || coins <= 0) {
    done();
    return;
  }
  MainSpellPuzzleView* v = PuzzleView();
  const engine::Vector3 from = WorldPositionOf(v ? v->extraWordButton.Get() : nullptr);
  // The timer is armed before the flight starts, so the clear goes on even if the flight never
  // reports back.
  Delay(CLEAR_COINS_TIMEOUT, done);
  // The number passed on is capped at 10: 4 coins pass 4, 25 coins pass 10.
  runtime->FlyCoinCommon(extraCoinsFrom_, extraCoinsTo_, std::min(10, coins), from, done, false);
}

void MainSpellPuzzleDialog::FinishClear() {
  // A second call must not pop the dialog or open the settlement screen again.
  if (clearFinished_) return;
  clearFinished_ = true;
  // Copied to locals so the callback needs nothing from the dialog, which is being closed when it
  // runs.
  const int lv = level;
  const bool first = firstPass;
  UIManager::Instance()->PopDialog(this, [lv, first] {
    EventManager::GlobalSend(SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainSpell, lv, first, 0));
  });
}
