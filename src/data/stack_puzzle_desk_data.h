#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jsd_utils.h"
#include "data/change_count.h"
#include "data/letter_block.h"

class WordsDFA;

// The Stack board: columns of letter tiles standing on a common floor, the level's answers with
// their letter states, and the Hint1 line in progress.
//
// Coordinates: x is the column from the left (0 first), y the row from the floor (0) upward.
// Tile y of a column sits directly on tile y - 1; only while a spelled line is being removed may a
// slot hold no tile, until AdjustBlockPositions closes the column up.
//
// Tiles are shared objects (see LetterBlock); every operation that reports tiles reports the
// objects themselves, so the screen's tile-to-view map stays valid through falls and reshuffles.
// Aligned to a cache line: judging reads the head of the desk and nothing else of it.
class alignas(64) StackPuzzleDeskData {
 public:
  enum class InsertDir { Undefined = 0, Horizontal = 1, Vertical = 2 };
  enum class AnswerDir { NotDetermined = 0, LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 };
  enum class LetterState { Empty = 0, Hinted = 1, Spelled = 2 };

  using Column = std::vector<LetterBlockPtr>;
  using Json = Nivra::Json;

  // Horizontal: the letters go into columns x .. x+len-1 at row y. Vertical: the word goes into
  // column x with its lowest letter at row y.
  struct InsertablePosition {
    InsertDir dir = InsertDir::Undefined;
    int x = 0;
    int y = 0;
    bool operator==(const InsertablePosition&) const = default;
  };

  // A straight line on the desk: reading starts at tile (x, y). The default value means no line.
  struct AnswerPosition {
    AnswerDir dir = AnswerDir::NotDetermined;
    int x = 0;
    int y = 0;
    int count = 0;
    bool operator==(const AnswerPosition&) const = default;
  };

  // One tile's move, for the board animation.
  struct BlockMoveData {
    LetterBlockPtr block;
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
  };

  struct GridPos {
    int x = 0;
    int y = 0;
    bool operator==(const GridPos&) const = default;
  };

  // One answer of the level: its text, one state per letter, and the answer row's own tiles
  // (never the desk's).
  class AnswerData {
   public:
    // Raised by every change of any answer's text or states anywhere, copies and assignments
    // included: a desk's judging block, which packs its answers, is made anew when it moved.
    static std::uint64_t Changes() { return Count::Now(); }

    AnswerData() = default;
    explicit AnswerData(std::string answer);

    const std::string& Answer() const { return answer; }
    int GetLettersCount() const { return static_cast<int>(states.size()); }
    // Kept beside the states: judging asks it of every answer on every line drawn.
    bool IsSpelled() const { return spelled; }
    bool IsSolved() const;
    void BeSpelled();
    LetterState GetLetterState(int i) const { return static_cast<LetterState>(states[i]); }
    void SetLetterState(int i, LetterState s) {
      states[i] = static_cast<int>(s);
      spelled = AllSpelled();
      Changed();
    }
    const LetterBlockPtr& GetLetterBlock(int i) const { return blocks[i]; }
    const std::vector<LetterBlockPtr>& GetLetterBlocks() const { return blocks; }
    const std::vector<int>& States() const { return states; }

    template <class V>
    void VisitJSD(V& v) {
      JSD(v, answer);
      JSD(v, states);
    }
    Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
    // Reads "answer" and "states" (a missing key keeps the current value) and remakes the row's
    // tiles from the answer text.
    bool FromJSON(const Json* json);

   private:
    bool AllSpelled() const;
    using Count = ChangeCount<AnswerData>;
    static void Changed() { Count::Raise(); }

    [[no_unique_address]] Count::Mark mark;
    // Every state Spelled (so an answer of no letters counts as spelled). Beside the text: judging
    // reads the two together.
    bool spelled = true;
    std::string answer;
    std::vector<int> states;
    std::vector<LetterBlockPtr> blocks;
  };

  // The Hint1 line in progress: dir 0 means none; hintedCount tiles of it are already shown.
  class HintData {
   public:
    int dir = 0;
    int x = 0;
    int y = 0;
    int count = 0;
    int hintedCount = 0;

    void Clear() { dir = x = y = count = hintedCount = 0; }
    bool IsDetermined() const { return dir != 0; }
    AnswerDir Dir() const { return static_cast<AnswerDir>(dir); }
    void SetDir(AnswerDir d) { dir = static_cast<int>(d); }
    // The position of the next tile to show, counting it as shown; nothing once all are shown.
    std::optional<GridPos> HintNext();
    bool IsSolved() const { return IsDetermined() && count > 0 && count == hintedCount; }
    AnswerPosition Position() const { return {Dir(), x, y, count}; }

    template <class V>
    void VisitJSD(V& v) {
      JSD(v, dir);
      JSD(v, x);
      JSD(v, y);
      JSD(v, count);
      JSD(v, hintedCount);
    }
    Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
    bool FromJSON(const Json* json) { return Nivra::JSDUtils::Load(json, *this); }
  };

  struct HintSelectResult {
    bool shown = false;
    LetterBlockPtr tile;
    bool solved = false;
  };

  // The widest desk a level may ask for: far beyond any level, and narrow enough that the layout's
  // height cap (LimitRow) cannot overflow.
  static constexpr int MAX_COLS = 100;

  virtual ~StackPuzzleDeskData() = default;

  // --- Setting up -------------------------------------------------------------------------------
  // A limit outside 1..MAX_COLS (a damaged level record) is logged and brought into that range: no
  // column would leave the level unplayable.
  virtual void InitStackList(int maxCols);
  // One answer per text, all letters Empty, shortest first (equal lengths keep their order).
  virtual void SetAnswers(const std::vector<std::string>& answers);
  void Clear();

  // --- Reading the desk -------------------------------------------------------------------------
  const std::vector<Column>& GetStackList() const { return stackList; }
  int GetMaxCols() const { return maxCols; }
  std::vector<AnswerData>& GetAnswersData() { return answersData; }
  const std::vector<AnswerData>& GetAnswersData() const { return answersData; }
  HintData& GetHintData() { return hintData; }
  const HintData& GetHintData() const { return hintData; }
  int Cols() const { return static_cast<int>(stackList.size()); }
  int Rows() const;
  int MaxRows() const { return Rows(); }
  // 0 while the desk has fewer than maxCols columns, else its shortest column's length.
  int MinRows() const;
  // The first tallest column, 0 for an empty desk.
  int HighestCol() const;

  bool HasLetterBlock(int x, int y) const;
  // The tile at (x, y); none outside the desk or in an emptied slot.
  LetterBlockPtr GetLetterBlock(int x, int y) const;
  const LetterBlock* PeekLetterBlock(int x, int y) const;
  std::string GetLetterBlockValue(int x, int y) const;
  std::optional<GridPos> FindLetterBlockPosition(const LetterBlock* tile) const;

  // An empty column at x (clamped to 0..Cols); the columns from x on move one place right.
  void AddCol(int x);
  // Takes every column off the desk (the reshuffle re-lays their tiles); maxCols stays.
  std::vector<Column> TakeStackList();
  // Puts columns taken off with TakeStackList back in place of the desk's own.
  void PutStackList(std::vector<Column> columns);

  AnswerData* FoundAnswerData(const std::string& word);
  std::vector<AnswerData*> GetLeftAnswers();
  std::vector<std::string> GetLeftAnswersWord() const;

  // --- Layout -----------------------------------------------------------------------------------
  // ceil(maxCols * 1.2) in single precision: the height cap of the layout (maxCols taken within
  // 0..MAX_COLS).
  static int LimitRow(int maxCols);
  // The vertical and horizontal candidates for a word of answerLen letters; inner (a free answer)
  // also offers raised and inner spots. False only when no candidate scan could run.
  bool GetAvaliablePosition(int answerLen, InsertDir dir, bool inner, std::vector<InsertablePosition>& vPos,
                            std::vector<InsertablePosition>& hPos) const;
  bool CanInsertOnTop(int row, int start, int count, int limitRow) const;
  // Lays the tiles (one per letter, in answer order) at the position; false (and logged) when a
  // horizontal word would pass the column limit.
  bool InsertAnswer(const std::vector<LetterBlockPtr>& blocks, const InsertablePosition& position, bool reverse);

  // --- Play -------------------------------------------------------------------------------------
  // A line is a run of adjacent tiles: one that crosses a slot without a tile (a gap in a short
  // column, the edge of the desk) reads as nothing, so tiles that do not touch never make a word.
  // The tiles of the line in reading order; with remove, each slot read is emptied for the
  // gravity step.
  std::vector<LetterBlockPtr> GetLetterBlocks(const AnswerPosition& position, bool remove);
  std::string GetWord(const AnswerPosition& position) const;
  // Judging a released line: word gets what the line reads (nothing when it reads nothing), and
  // the index of the first unspelled answer that equals it is returned, -1 when none does. With
  // markedFound, it tells whether that answer bears the found mark (see MarkAnswerFound).
  int ReadLeftAnswer(const AnswerPosition& position, std::string& word, bool* markedFound = nullptr) const;
  // A mark kept in the judging block: the answer's text is among the found words of the level that
  // holds this desk. Marks are dropped whenever any answer or any level's found words change (or
  // the block is remade), so a mark that stands is true; without one the found words must be asked.
  void MarkAnswerFound(int answer);
  // Some line reading one of the words, chosen at random among all readable lines (one draw of
  // the global generator when there is any); none when nothing reads.
  std::optional<AnswerPosition> FindOneAnswer(const std::vector<std::string>& answers) const;
  std::optional<AnswerPosition> FindOneAnswer(const std::vector<std::u16string>& answers) const;
  bool CanSpellAnswer(const std::string& answer) const;
  std::optional<AnswerPosition> FindOneLeftAnswer() const;
  // Gravity and column collapse after a removal: emptied slots close up toward the floor and
  // emptied columns right of a non-empty one close up. Reports only the tiles that move.
  std::vector<BlockMoveData> AdjustBlockPositions();
  // Some tile of line p1 also lies on line p2.
  static bool IsAnswerCross(const AnswerPosition& p1, const AnswerPosition& p2);
  static GridPos LinePos(const AnswerPosition& position, int i);

  // --- Hint1 line -------------------------------------------------------------------------------
  // Shows the next tile of the line in progress, starting a line on a readable answer when none is.
  HintSelectResult HintSelectLetter();
  AnswerPosition GetHintSelectSolvedAnswerPosition(bool clear);
  std::vector<LetterBlockPtr> GetHintedBlocks() const;

  // --- Text and snapshot ------------------------------------------------------------------------
  // The desk drawn from the top row down, two blanks for a column too short for the row.
  std::string Dump() const;
  virtual Json ToJSON() const;
  // Restores a snapshot with new tiles. The snapshot must match itself: maxCols within
  // 1..MAX_COLS and no shorter than an unspelled answer, each answer's states one per letter, the
  // desk holding the letters of every unspelled answer, a hint line on the desk.
  // Otherwise the error is logged, false is reported and the desk is left as it was.
  virtual bool FromJSON(const Json& json);

 private:
  // Every slot of the line holds a tile (and the line has one at least).
  bool IsWholeLine(const AnswerPosition& position) const;
  // Whatever moves, adds or removes a tile calls this: the letter grid and the last search are
  // out of date.
  void TilesChanged();
  // Room for a judging block kept inside the desk: every shipped level's fits.
  static constexpr std::size_t JUDGE_INLINE_BYTES = 320;
  // The judging block's letter grid: the letter at (x, y), 0 outside the desk or in an emptied
  // slot.
  struct GridView {
    const std::uint8_t* cells = nullptr;
    int cols = 0;
    int rows = 0;
    bool wide = false;
    // The slot at x * rows + y.
    char16_t Cell(std::ptrdiff_t cell) const {
      if (!wide) return cells[cell];
      char16_t c = 0;
      std::memcpy(&c, cells + cell * static_cast<std::ptrdiff_t>(sizeof(char16_t)), sizeof c);
      return c;
    }
  };
  GridView Grid() const;
  // The letters the line reads, appended to word; false (word then partly written) where a slot
  // of the line holds no tile.
  bool AppendLine(const AnswerPosition& position, std::string& word) const;
  // The judging block, made anew when out of date.
  const std::uint8_t* JudgeBlock() const;
  void BuildJudgeBlock() const;
  bool JudgeBlockCurrent() const;
  // What the judging block was made from changes this count.
  static std::uint64_t JudgedChanges();
  const std::uint8_t* JudgeBytes() const {
    return judgeBlockSize <= JUDGE_INLINE_BYTES ? judgeInline.data() : judgeHeap.data();
  }
  // Every line reading a word that `alive` (by the automaton's word numbers) marks, in scan order.
  void ScanLines(const WordsDFA& words, const std::vector<char>& alive, int depth,
                 std::vector<AnswerPosition>& lines) const;
  const WordsDFA& LevelAutomaton() const;

  // Derived from the desk and the answers and rebuilt when out of date; never saved. Judging a
  // line reads only this block: the desk's size, a flat letter grid (column after column) and the
  // answers' texts and spelled marks, packed in a few adjacent cache lines at the head of the desk
  // (a larger desk's on the heap), so a level's judgement costs one trip to memory however many
  // levels are held. The answers' list sits between the marks and the block (judging checks its
  // length), so the marks, the list and the block's head share the desk's first cache line.
  mutable bool judgeBlockStale = true;
  mutable std::uint32_t judgeBlockSize = 0;
  mutable std::uint64_t judgeBlockChanges = 0;
  std::vector<AnswerData> answersData;
  mutable std::array<std::uint8_t, JUDGE_INLINE_BYTES> judgeInline{};
  mutable std::vector<std::uint8_t> judgeHeap;

  int maxCols = 0;
  std::vector<Column> stackList;
  HintData hintData;

  std::uint64_t tilesVersion = 0;
  // The level's answers in one trie, and each answer's word number in it. Copies share the
  // automaton, which is read-only once built.
  mutable std::shared_ptr<const WordsDFA> automaton;
  mutable std::vector<int> answerWords;
  // The readable lines of the last search for the unspelled answers, for the desk and answers it
  // saw: asking again before anything changes (the reshuffle check, then the next move) costs no
  // second scan.
  struct LeftAnswerLines {
    bool valid = false;
    std::uint64_t tilesVersion = 0;
    std::vector<char> alive;
    std::vector<AnswerPosition> lines;
    // The unspelled answers of the current call, by word number.
    std::vector<char> aliveNow;
  };
  mutable LeftAnswerLines leftLines;
  // Working room of the line search, kept from scan to scan.
  struct ScanScratch {
    std::vector<int> firsts;
  };
  mutable ScanScratch scanScratch;
};

std::string ToString(StackPuzzleDeskData::AnswerDir dir);
