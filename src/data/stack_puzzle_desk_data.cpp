#include "data/stack_puzzle_desk_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "data/base_puzzle_data.h"
#include "data/words_dfa.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

constexpr const char* kTag = "StackDesk";

using AnswerDir = StackPuzzleDeskData::AnswerDir;

// The judging block: five 32-bit numbers (columns, rows, answers, where the grid starts, the bytes
// of a slot) and padding to 24 bytes; each answer's first eight bytes as one number (Head); one
// mark an answer (its byte count up to 8, kLongText for a longer text, which is compared in full,
// kSpelled added once spelled, kFound once its text is known to be among the level's found
// words); then the letter grid, column after column, at one byte a slot while every letter fits
// in one and two otherwise. An answer of a few letters is then decided by one comparison of its
// number and one of its mark.
constexpr std::size_t kHeaderBytes = 24;
constexpr std::uint8_t kLongText = 0x3F;
constexpr std::uint8_t kFound = 0x40;
constexpr std::uint8_t kSpelled = 0x80;

// The first eight bytes of a text as a number, zero past its end.
std::uint64_t Head(const char* text, std::size_t size) {
  std::uint64_t head = 0;
  const std::size_t n = std::min<std::size_t>(size, 8);
  for (std::size_t i = 0; i < n; ++i) head |= std::uint64_t{static_cast<std::uint8_t>(text[i])} << (8 * i);
  return head;
}

// Where a line starts in a grid of cols x rows laid column after column, and the step from slot to
// slot; false when the line has no slot or one off the grid. A straight line with both ends on the
// grid lies on it whole, so its slots need no check each (the ends in 64 bits: a count may be
// anything).
bool LineCells(int cols, int rows, const StackPuzzleDeskData::AnswerPosition& position, std::ptrdiff_t& first,
               std::ptrdiff_t& stride) {
  if (position.count <= 0) return false;
  std::int64_t dx = 0, dy = 0;
  switch (position.dir) {
    case AnswerDir::LeftToRight: dx = 1, stride = rows; break;
    case AnswerDir::RightToLeft: dx = -1, stride = -static_cast<std::ptrdiff_t>(rows); break;
    case AnswerDir::BottomToTop: dy = 1, stride = 1; break;
    case AnswerDir::TopToBottom: dy = -1, stride = -1; break;
    case AnswerDir::NotDetermined: return false;
  }
  const std::int64_t lastX = position.x + dx * (position.count - 1);
  const std::int64_t lastY = position.y + dy * (position.count - 1);
  if (position.x < 0 || position.y < 0 || position.x >= cols || position.y >= rows || lastX < 0 || lastY < 0 ||
      lastX >= cols || lastY >= rows) {
    return false;
  }
  first = static_cast<std::ptrdiff_t>(position.x) * rows + position.y;
  return true;
}

std::int32_t ReadI32(const std::uint8_t* at) {
  std::int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteI32(std::uint8_t* at, std::size_t value) {
  const auto v = static_cast<std::int32_t>(value);
  std::memcpy(at, &v, sizeof v);
}

}  // namespace

// --- AnswerData ---------------------------------------------------------------------------------

StackPuzzleDeskData::AnswerData::AnswerData(std::string text) : answer(std::move(text)) {
  std::u16string units = ToLetterUnits(answer);
  states.assign(units.size(), static_cast<int>(LetterState::Empty));
  blocks.reserve(units.size());
  for (char16_t c : units) blocks.push_back(LetterBlock::CreateFromChar(c));
  spelled = AllSpelled();
}

bool StackPuzzleDeskData::AnswerData::AllSpelled() const {
  return std::all_of(states.begin(), states.end(), [](int s) { return s == static_cast<int>(LetterState::Spelled); });
}

bool StackPuzzleDeskData::AnswerData::IsSolved() const {
  return std::none_of(states.begin(), states.end(), [](int s) { return s == static_cast<int>(LetterState::Empty); });
}

void StackPuzzleDeskData::AnswerData::BeSpelled() {
  std::fill(states.begin(), states.end(), static_cast<int>(LetterState::Spelled));
  spelled = true;
  Changed();
}

bool StackPuzzleDeskData::AnswerData::FromJSON(const Json* json) {
  if (json == nullptr || !json->is_object()) return false;
  Nivra::JSDUtils::ParseFromJSON(*json, *this);
  spelled = AllSpelled();
  Changed();
  blocks.clear();
  for (char16_t c : ToLetterUnits(answer)) blocks.push_back(LetterBlock::CreateFromChar(c));
  return true;
}

// --- HintData -----------------------------------------------------------------------------------

std::optional<StackPuzzleDeskData::GridPos> StackPuzzleDeskData::HintData::HintNext() {
  if (hintedCount >= count) return std::nullopt;
  GridPos pos;
  if (dir >= 1 && dir <= 4) pos = LinePos(Position(), hintedCount);
  ++hintedCount;
  return pos;
}

// --- Setting up ---------------------------------------------------------------------------------

void StackPuzzleDeskData::InitStackList(int cols) {
  maxCols = std::clamp(cols, 1, MAX_COLS);
  if (maxCols != cols) {
    engine::Log::Error(kTag, "column limit " + std::to_string(cols) + " is out of range; laying the desk out with " +
                                 std::to_string(maxCols));
  }
  stackList.clear();
  stackList.reserve(static_cast<std::size_t>(maxCols));
  TilesChanged();
}

void StackPuzzleDeskData::SetAnswers(const std::vector<std::string>& answers) {
  answersData.clear();
  answersData.reserve(answers.size());
  for (const auto& a : answers) answersData.emplace_back(a);
  // A stable insertion sort: a level has a handful of answers, and std::stable_sort would take a
  // buffer from the heap for them every level.
  auto shorter = [](const AnswerData& a, const AnswerData& b) { return a.GetLettersCount() < b.GetLettersCount(); };
  for (auto it = answersData.begin(); it != answersData.end(); ++it) {
    std::rotate(std::upper_bound(answersData.begin(), it, *it, shorter), it, it + 1);
  }
  automaton.reset();
  judgeBlockStale = true;
}

void StackPuzzleDeskData::Clear() {
  stackList.clear();
  TilesChanged();
}

// --- Reading the desk ---------------------------------------------------------------------------

int StackPuzzleDeskData::Rows() const {
  size_t rows = 0;
  for (const auto& col : stackList) rows = std::max(rows, col.size());
  return static_cast<int>(rows);
}

int StackPuzzleDeskData::MinRows() const {
  if (Cols() < maxCols || stackList.empty()) return 0;
  size_t rows = stackList.front().size();
  for (const auto& col : stackList) rows = std::min(rows, col.size());
  return static_cast<int>(rows);
}

int StackPuzzleDeskData::HighestCol() const {
  int best = 0;
  for (int x = 1; x < Cols(); ++x) {
    if (stackList[x].size() > stackList[best].size()) best = x;
  }
  return best;
}

bool StackPuzzleDeskData::HasLetterBlock(int x, int y) const {
  return x >= 0 && y >= 0 && x < Cols() && y < static_cast<int>(stackList[x].size());
}

LetterBlockPtr StackPuzzleDeskData::GetLetterBlock(int x, int y) const {
  return HasLetterBlock(x, y) ? stackList[x][y] : nullptr;
}

const LetterBlock* StackPuzzleDeskData::PeekLetterBlock(int x, int y) const {
  return HasLetterBlock(x, y) ? stackList[x][y].get() : nullptr;
}

std::string StackPuzzleDeskData::GetLetterBlockValue(int x, int y) const {
  std::string out;
  if (const LetterBlock* tile = PeekLetterBlock(x, y)) AppendLetterUnit(out, tile->Char);
  return out;
}

std::optional<StackPuzzleDeskData::GridPos> StackPuzzleDeskData::FindLetterBlockPosition(
    const LetterBlock* tile) const {
  if (tile == nullptr) return std::nullopt;
  for (int x = 0; x < Cols(); ++x) {
    const Column& col = stackList[x];
    for (int y = 0; y < static_cast<int>(col.size()); ++y) {
      if (col[y].get() == tile) return GridPos{x, y};
    }
  }
  return std::nullopt;
}

void StackPuzzleDeskData::AddCol(int x) {
  x = std::clamp(x, 0, Cols());
  stackList.insert(stackList.begin() + x, Column{});
  // Room for a column as tall as the layout lets it grow: laying tiles one at a time would
  // otherwise grow it several times.
  stackList[x].reserve(static_cast<std::size_t>(LimitRow(maxCols)));
  TilesChanged();
}

std::vector<StackPuzzleDeskData::Column> StackPuzzleDeskData::TakeStackList() {
  std::vector<Column> taken = std::move(stackList);
  stackList.clear();
  TilesChanged();
  return taken;
}

void StackPuzzleDeskData::PutStackList(std::vector<Column> columns) {
  stackList = std::move(columns);
  TilesChanged();
}

StackPuzzleDeskData::AnswerData* StackPuzzleDeskData::FoundAnswerData(const std::string& word) {
  for (auto& a : answersData) {
    if (a.Answer() == word) return &a;
  }
  return nullptr;
}

std::vector<StackPuzzleDeskData::AnswerData*> StackPuzzleDeskData::GetLeftAnswers() {
  std::vector<AnswerData*> left;
  for (auto& a : answersData) {
    if (!a.IsSpelled()) left.push_back(&a);
  }
  return left;
}

std::vector<std::string> StackPuzzleDeskData::GetLeftAnswersWord() const {
  std::vector<std::string> left;
  for (const auto& a : answersData) {
    if (!a.IsSpelled()) left.push_back(a.Answer());
  }
  return left;
}

// --- Layout -------------------------------------------------------------------------------------

int StackPuzzleDeskData::LimitRow(int cols) {
  // Single precision on purpose: 25 * 1.2f lands just above 30.
  float limit = static_cast<float>(std::clamp(cols, 0, MAX_COLS)) * 1.2f;
  return static_cast<int>(std::ceil(limit));
}

bool StackPuzzleDeskData::GetAvaliablePosition(int len, InsertDir dir, bool inner,
                                               std::vector<InsertablePosition>& vPos,
                                               std::vector<InsertablePosition>& hPos) const {
  vPos.clear();
  hPos.clear();
  const int w = Cols();
  const int height = Rows();
  const int limitRow = LimitRow(maxCols);
  bool reported = false;

  if (dir != InsertDir::Horizontal) {
    const int cap = std::min(limitRow, height + 4);
    // A full desk offers no new column.
    const int lastX = w >= maxCols ? w - 1 : w;
    for (int x = 0; x <= lastX; ++x) {
      if (x == w) {
        vPos.push_back({InsertDir::Vertical, w, 0});
        continue;
      }
      const int colLen = static_cast<int>(stackList[x].size());
      if (colLen + len > cap) continue;
      if (inner) {
        for (int y = 0; y <= colLen; ++y) vPos.push_back({InsertDir::Vertical, x, y});
      } else {
        vPos.push_back({InsertDir::Vertical, x, 0});
      }
    }
    reported = !vPos.empty();
    if (dir == InsertDir::Vertical) return reported;
  }

  const int lastStart = inner ? std::min(maxCols - len, w) : 0;
  const int lastRow = std::max(height - 1, 0);
  for (int x = 0; x <= lastStart; ++x) {
    for (int row = 0; row <= lastRow; ++row) {
      if (CanInsertOnTop(row, x, len, limitRow)) hPos.push_back({InsertDir::Horizontal, x, row});
    }
    reported = true;
  }
  return reported;
}

bool StackPuzzleDeskData::CanInsertOnTop(int row, int start, int count, int limitRow) const {
  const int w = Cols();
  // A raised word must end at least one column before the right edge.
  if (row > 0 && start + count >= w) return false;
  for (int x = start; x < start + count && x < w; ++x) {
    const int colLen = static_cast<int>(stackList[x].size());
    if (colLen <= row || colLen >= limitRow) return false;
  }
  return true;
}

bool StackPuzzleDeskData::InsertAnswer(const std::vector<LetterBlockPtr>& blocks, const InsertablePosition& position,
                                       bool reverse) {
  const int len = static_cast<int>(blocks.size());
  TilesChanged();
  auto insertAt = [](Column& col, int y, const LetterBlockPtr& tile) {
    const int at = std::clamp(y, 0, static_cast<int>(col.size()));
    col.insert(col.begin() + at, tile);
  };

  switch (position.dir) {
    case InsertDir::Horizontal: {
      if (position.x + len > maxCols) {
        engine::Log::Error("单词长度超过了最大列数");
        return false;
      }
      const int x = std::max(position.x, 0);
      while (Cols() < x + len) AddCol(x);
      for (int i = 0; i < len; ++i) insertAt(stackList[x + i], position.y, blocks[reverse ? len - 1 - i : i]);
      return true;
    }
    case InsertDir::Vertical: {
      int x = std::clamp(position.x, 0, Cols());
      // The column must exist even on a desk whose limit leaves no room (a damaged level record).
      if (Cols() < maxCols || x == Cols()) AddCol(x);
      for (int i = 0; i < len; ++i) insertAt(stackList[x], position.y + i, blocks[reverse ? i : len - 1 - i]);
      return true;
    }
    case InsertDir::Undefined: break;
  }
  return true;
}

// --- Play ---------------------------------------------------------------------------------------

StackPuzzleDeskData::GridPos StackPuzzleDeskData::LinePos(const AnswerPosition& p, int i) {
  switch (p.dir) {
    case AnswerDir::LeftToRight: return {p.x + i, p.y};
    case AnswerDir::RightToLeft: return {p.x - i, p.y};
    case AnswerDir::TopToBottom: return {p.x, p.y - i};
    case AnswerDir::BottomToTop: return {p.x, p.y + i};
    case AnswerDir::NotDetermined: break;
  }
  return {p.x, p.y};
}

bool StackPuzzleDeskData::IsWholeLine(const AnswerPosition& position) const {
  if (position.dir == AnswerDir::NotDetermined || position.count <= 0) return false;
  for (int i = 0; i < position.count; ++i) {
    GridPos p = LinePos(position, i);
    if (PeekLetterBlock(p.x, p.y) == nullptr) return false;
  }
  return true;
}

std::vector<LetterBlockPtr> StackPuzzleDeskData::GetLetterBlocks(const AnswerPosition& position, bool remove) {
  std::vector<LetterBlockPtr> tiles;
  if (!IsWholeLine(position)) return tiles;
  if (remove) TilesChanged();
  tiles.reserve(position.count);
  for (int i = 0; i < position.count; ++i) {
    GridPos p = LinePos(position, i);
    LetterBlockPtr& slot = stackList[p.x][p.y];
    tiles.push_back(slot);
    if (remove) slot = nullptr;
  }
  return tiles;
}

void StackPuzzleDeskData::TilesChanged() {
  judgeBlockStale = true;
  ++tilesVersion;
}

void StackPuzzleDeskData::BuildJudgeBlock() const {
  const std::size_t cols = stackList.size();
  const auto rows = static_cast<std::size_t>(Rows());
  bool wide = false;
  for (const Column& col : stackList) {
    for (const LetterBlockPtr& tile : col) wide = wide || (tile && tile->Char > 0xFF);
  }
  const std::size_t cellBytes = wide ? sizeof(char16_t) : 1;
  const std::size_t marksStart = kHeaderBytes + sizeof(std::uint64_t) * answersData.size();
  const std::size_t gridStart = marksStart + answersData.size();
  const std::size_t size = gridStart + cols * rows * cellBytes;
  std::uint8_t* block = nullptr;
  if (size <= JUDGE_INLINE_BYTES) {
    block = judgeInline.data();
    std::fill_n(block, size, std::uint8_t{0});
  } else {
    // assign keeps the capacity: a large desk re-lays its block in place move after move.
    judgeHeap.assign(size, 0);
    block = judgeHeap.data();
  }
  judgeBlockSize = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
  WriteI32(block, cols);
  WriteI32(block + 4, rows);
  WriteI32(block + 8, answersData.size());
  WriteI32(block + 12, gridStart);
  WriteI32(block + 16, cellBytes);
  for (std::size_t i = 0; i < answersData.size(); ++i) {
    const std::string& answer = answersData[i].Answer();
    const std::uint64_t head = Head(answer.data(), answer.size());
    std::memcpy(block + kHeaderBytes + i * sizeof head, &head, sizeof head);
    const auto bytes = static_cast<std::uint8_t>(answer.size() <= 8 ? answer.size() : kLongText);
    block[marksStart + i] = static_cast<std::uint8_t>(bytes | (answersData[i].IsSpelled() ? kSpelled : 0));
  }
  std::uint8_t* grid = block + gridStart;
  for (std::size_t x = 0; x < cols; ++x) {
    const Column& col = stackList[x];
    for (std::size_t y = 0; y < col.size(); ++y) {
      if (!col[y]) continue;
      const std::size_t cell = x * rows + y;
      if (wide) {
        std::memcpy(grid + cell * sizeof(char16_t), &col[y]->Char, sizeof(char16_t));
      } else {
        grid[cell] = static_cast<std::uint8_t>(col[y]->Char);
      }
    }
  }
  judgeBlockChanges = JudgedChanges();
  judgeBlockStale = false;
}

std::uint64_t StackPuzzleDeskData::JudgedChanges() {
  // Both counts only grow, so their sum stands still exactly while both do.
  return AnswerData::Changes() + BasePuzzleData::FoundWordsChanges();
}

bool StackPuzzleDeskData::JudgeBlockCurrent() const {
  // Answers change through their own calls, which all raise Changes(); an answer taken off the
  // end of the list raises nothing, so the count is compared too.
  // A desk moved from keeps its size but not its heap block.
  return !judgeBlockStale && judgeBlockSize >= kHeaderBytes && judgeBlockChanges == JudgedChanges() &&
         (judgeBlockSize <= JUDGE_INLINE_BYTES || judgeHeap.size() >= judgeBlockSize) &&
         static_cast<std::size_t>(ReadI32(JudgeBytes() + 8)) == answersData.size();
}

void StackPuzzleDeskData::MarkAnswerFound(int answer) {
  // A block out of date is remade without marks anyway.
  if (!JudgeBlockCurrent() || answer < 0 || static_cast<std::size_t>(answer) >= answersData.size()) return;
  std::uint8_t* block = judgeBlockSize <= JUDGE_INLINE_BYTES ? judgeInline.data() : judgeHeap.data();
  block[kHeaderBytes + sizeof(std::uint64_t) * answersData.size() + static_cast<std::size_t>(answer)] |= kFound;
}

const std::uint8_t* StackPuzzleDeskData::JudgeBlock() const {
  if (!JudgeBlockCurrent()) BuildJudgeBlock();
  return JudgeBytes();
}

StackPuzzleDeskData::GridView StackPuzzleDeskData::Grid() const {
  const std::uint8_t* block = JudgeBlock();
  return {block + ReadI32(block + 12), ReadI32(block), ReadI32(block + 4), ReadI32(block + 16) != 1};
}

bool StackPuzzleDeskData::AppendLine(const AnswerPosition& position, std::string& word) const {
  const GridView grid = Grid();
  std::ptrdiff_t cell = 0, stride = 0;
  if (!LineCells(grid.cols, grid.rows, position, cell, stride)) return false;
  // One letter a byte while they are ASCII, written in place; a wider letter takes the rest.
  const std::size_t start = word.size();
  word.resize(start + static_cast<std::size_t>(position.count));
  char* const out = word.data() + start;
  for (int i = 0; i < position.count; ++i, cell += stride) {
    const char16_t c = grid.Cell(cell);
    if (c == u'\0') return false;
    if (c >= 0x80) {
      word.resize(start + static_cast<std::size_t>(i));
      for (; i < position.count; ++i, cell += stride) {
        const char16_t rest = grid.Cell(cell);
        if (rest == u'\0') return false;
        AppendLetterUnit(word, rest);
      }
      return true;
    }
    out[i] = static_cast<char>(c);
  }
  return true;
}

std::string StackPuzzleDeskData::GetWord(const AnswerPosition& position) const {
  std::string word;
  if (!AppendLine(position, word)) return {};
  return word;
}

int StackPuzzleDeskData::ReadLeftAnswer(const AnswerPosition& position, std::string& word, bool* markedFound) const {
  word.clear();
  // A level's block is cold in memory when the player's levels are many: the lines most blocks
  // span are asked for together with the desk's head rather than after it.
  for (std::size_t line = 1; line < 4; ++line) __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
  const GridView grid = Grid();
  const std::uint8_t* block = JudgeBytes();
  // A line of up to eight one-byte letters (every shipped answer) is read once into its number,
  // which decides the answer, and the word is made from it in one go; the rest reads the text.
  std::uint64_t head = 0;
  std::ptrdiff_t cell = 0, stride = 0;
  if (!LineCells(grid.cols, grid.rows, position, cell, stride)) return -1;
  bool read = false;
  if (!grid.wide && position.count <= 8) {
    char letters[8];
    read = true;
    for (int i = 0; i < position.count && read; ++i, cell += stride) {
      const std::uint8_t c = grid.cells[cell];
      if (c == 0) return -1;
      read = c < 0x80;
      letters[i] = static_cast<char>(c);
      head |= std::uint64_t{c} << (8 * i);
    }
    if (read) word.append(letters, static_cast<std::size_t>(position.count));
  }
  if (!read) {
    if (!AppendLine(position, word)) {
      word.clear();
      return -1;
    }
    head = Head(word.data(), word.size());
  }
  const int count = ReadI32(block + 8);
  const std::size_t size = word.size();
  // The mark an unspelled answer of this text would have.
  const auto mark = static_cast<std::uint8_t>(size <= 8 ? size : kLongText);
  const std::uint8_t* heads = block + kHeaderBytes;
  const std::uint8_t* marks = heads + sizeof(std::uint64_t) * static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    std::uint64_t answerHead = 0;
    std::memcpy(&answerHead, heads + sizeof answerHead * static_cast<std::size_t>(i), sizeof answerHead);
    if (answerHead != head || (marks[i] & ~kFound) != mark) continue;
    if (mark != kLongText || answersData[i].Answer() == word) {
      if (markedFound) *markedFound = (marks[i] & kFound) != 0;
      return i;
    }
  }
  return -1;
}

std::optional<StackPuzzleDeskData::AnswerPosition> StackPuzzleDeskData::FindOneAnswer(
    const std::vector<std::string>& answers) const {
  std::vector<std::u16string> words;
  words.reserve(answers.size());
  for (const auto& a : answers) words.push_back(ToLetterUnits(a));
  return FindOneAnswer(words);
}

void StackPuzzleDeskData::ScanLines(const WordsDFA& words, const std::vector<char>& alive, int depth,
                                    std::vector<AnswerPosition>& lines) const {
  const GridView grid = Grid();
  const int height = grid.rows;
  const int w = grid.cols;
  const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(height);
  auto letter = [&](std::ptrdiff_t cell) { return grid.Cell(cell); };
  // The node each slot's letter leads to from the root, once a scan: most slots start no word, so
  // their four walks end before they begin.
  std::vector<int>& firsts = scanScratch.firsts;
  firsts.resize(cells);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const char16_t c = letter(static_cast<std::ptrdiff_t>(cell));
    firsts[cell] = c == u'\0' ? WordsDFA::NO_NODE : words.Step(WordsDFA::Root(), c);
  }

  // A walk steps through the grid by a fixed stride (columns lie one after the other) and stops
  // at the desk's edge, at an emptied slot or where the trie has no such letter.
  auto walk = [&](AnswerDir dir, int x, int y, std::ptrdiff_t cell, int stride, int room) {
    int node = firsts[static_cast<std::size_t>(cell)];
    const int steps = std::min(depth, room);
    for (int n = 1;;) {
      const int word = words.WordAt(node);
      if (word >= 0 && alive[static_cast<std::size_t>(word)]) lines.push_back({dir, x, y, n});
      if (++n > steps) return;
      cell += stride;
      const char16_t c = letter(cell);
      if (c == u'\0') return;
      node = words.Step(node, c);
      if (node == WordsDFA::NO_NODE) return;
    }
  };
  auto starts = [&](int x, int y, std::ptrdiff_t& cell) {
    cell = static_cast<std::ptrdiff_t>(x) * height + y;
    return firsts[static_cast<std::size_t>(cell)] != WordsDFA::NO_NODE;
  };

  std::ptrdiff_t cell = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x)
      if (starts(x, y, cell)) walk(AnswerDir::LeftToRight, x, y, cell, height, w - x);
  // Column 0 cannot start a right-to-left line of more than one tile.
  for (int y = 0; y < height; ++y)
    for (int x = w - 1; x >= 1; --x)
      if (starts(x, y, cell)) walk(AnswerDir::RightToLeft, x, y, cell, -height, x + 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x)
      if (starts(x, y, cell)) walk(AnswerDir::BottomToTop, x, y, cell, 1, height - y);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x)
      if (starts(x, y, cell)) walk(AnswerDir::TopToBottom, x, y, cell, -1, y + 1);
}

std::optional<StackPuzzleDeskData::AnswerPosition> StackPuzzleDeskData::FindOneAnswer(
    const std::vector<std::u16string>& answers) const {
  if (Rows() == 0 || answers.empty()) return std::nullopt;
  WordsDFA dfa(answers);
  dfa.Seal();
  std::vector<char> alive(static_cast<std::size_t>(dfa.WordCount()), 1);
  std::vector<AnswerPosition> candidates;
  ScanLines(dfa, alive, dfa.MaxDepth(), candidates);
  if (candidates.empty()) return std::nullopt;
  return candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
}

bool StackPuzzleDeskData::CanSpellAnswer(const std::string& answer) const {
  return FindOneAnswer(std::vector<std::string>{answer}).has_value();
}

const WordsDFA& StackPuzzleDeskData::LevelAutomaton() const {
  if (!automaton || answerWords.size() != answersData.size()) {
    auto words = std::make_shared<WordsDFA>();
    std::size_t letters = 0;
    for (const AnswerData& a : answersData) letters += static_cast<std::size_t>(a.GetLettersCount());
    words->Reserve(letters);
    answerWords.clear();
    for (const AnswerData& a : answersData) answerWords.push_back(words->AddWord(ToLetterUnits(a.Answer())));
    words->Seal();
    automaton = std::move(words);
    leftLines.valid = false;
  }
  return *automaton;
}

std::optional<StackPuzzleDeskData::AnswerPosition> StackPuzzleDeskData::FindOneLeftAnswer() const {
  // The same lines, in the same order, as a search over the unspelled answers' words; the trie of
  // all the answers is built once per level and the spelled ones are left out by their numbers.
  const WordsDFA& words = LevelAutomaton();
  // Reused from call to call: the search runs after every move.
  std::vector<char>& alive = leftLines.aliveNow;
  alive.assign(static_cast<std::size_t>(words.WordCount()), 0);
  bool any = false;
  for (std::size_t i = 0; i < answersData.size(); ++i) {
    if (answersData[i].IsSpelled() || answerWords[i] < 0) continue;
    alive[answerWords[i]] = 1;
    any = true;
  }
  if (Rows() == 0 || !any) return std::nullopt;
  if (!leftLines.valid || leftLines.tilesVersion != tilesVersion || leftLines.alive != alive) {
    leftLines.lines.clear();
    ScanLines(words, alive, words.MaxDepth(), leftLines.lines);
    leftLines.alive.swap(alive);
    leftLines.tilesVersion = tilesVersion;
    leftLines.valid = true;
  }
  if (leftLines.lines.empty()) return std::nullopt;
  return leftLines.lines[engine::Random::Range(0, static_cast<int>(leftLines.lines.size()))];
}

std::vector<StackPuzzleDeskData::BlockMoveData> StackPuzzleDeskData::AdjustBlockPositions() {
  TilesChanged();
  std::vector<BlockMoveData> moves;
  // First pass: every move against the final state.
  bool allEmptySoFar = true;
  int shift = 0;
  for (int x = 0; x < Cols(); ++x) {
    int holes = 0;
    bool empty = true;
    const Column& col = stackList[x];
    for (int y = 0; y < static_cast<int>(col.size()); ++y) {
      if (!col[y]) {
        ++holes;
        continue;
      }
      if (holes > 0 || shift > 0) moves.push_back({col[y], x, y, x - shift, y - holes});
      empty = false;
    }
    if (empty && !allEmptySoFar) ++shift;
    allEmptySoFar = allEmptySoFar && empty;
  }

  // Second pass: close the columns up, then drop the emptied columns right of a filled one (in
  // place: this runs after every move).
  for (Column& col : stackList) col.erase(std::remove(col.begin(), col.end(), nullptr), col.end());
  bool seenFilled = false;
  auto kept = stackList.begin();
  for (auto col = stackList.begin(); col != stackList.end(); ++col) {
    if (col->empty() && seenFilled) continue;
    seenFilled = seenFilled || !col->empty();
    if (kept != col) *kept = std::move(*col);
    ++kept;
  }
  stackList.erase(kept, stackList.end());
  return moves;
}

bool StackPuzzleDeskData::IsAnswerCross(const AnswerPosition& p1, const AnswerPosition& p2) {
  if (p1.dir == AnswerDir::NotDetermined || p2.dir == AnswerDir::NotDetermined) return false;
  for (int i = 0; i < p1.count; ++i) {
    GridPos a = LinePos(p1, i);
    for (int j = 0; j < p2.count; ++j) {
      if (a == LinePos(p2, j)) return true;
    }
  }
  return false;
}

// --- Hint1 line ---------------------------------------------------------------------------------

StackPuzzleDeskData::HintSelectResult StackPuzzleDeskData::HintSelectLetter() {
  HintSelectResult result;
  if (!hintData.IsDetermined()) {
    std::optional<AnswerPosition> line = FindOneLeftAnswer();
    if (!line) return result;
    hintData.SetDir(line->dir);
    hintData.x = line->x;
    hintData.y = line->y;
    hintData.count = line->count;
    hintData.hintedCount = 0;
  }
  std::optional<GridPos> next = hintData.HintNext();
  if (!next) {
    hintData.Clear();
    return result;
  }
  result.tile = GetLetterBlock(next->x, next->y);
  result.solved = hintData.count > 0 && hintData.hintedCount == hintData.count;
  result.shown = true;
  return result;
}

StackPuzzleDeskData::AnswerPosition StackPuzzleDeskData::GetHintSelectSolvedAnswerPosition(bool clear) {
  AnswerPosition position = hintData.Position();
  if (clear) hintData.Clear();
  return position;
}

std::vector<LetterBlockPtr> StackPuzzleDeskData::GetHintedBlocks() const {
  std::vector<LetterBlockPtr> tiles;
  if (!hintData.IsDetermined()) return tiles;
  for (int i = 0; i < hintData.hintedCount; ++i) {
    GridPos p = LinePos(hintData.Position(), i);
    if (LetterBlockPtr tile = GetLetterBlock(p.x, p.y)) tiles.push_back(std::move(tile));
  }
  return tiles;
}

// --- Text and snapshot --------------------------------------------------------------------------

std::string StackPuzzleDeskData::Dump() const {
  std::string out = "\n";
  for (int y = Rows() - 1; y >= 0; --y) {
    for (const Column& col : stackList) {
      if (y < static_cast<int>(col.size()) && col[y]) {
        out += col[y]->ToString();
      } else {
        out += "  ";
      }
    }
    out += "\n";
  }
  return out;
}

StackPuzzleDeskData::Json StackPuzzleDeskData::ToJSON() const {
  Json json = Json::object();
  json["maxCols"] = maxCols;
  Json columns = Json::array();
  for (const Column& col : stackList) {
    std::u16string units;
    units.reserve(col.size());
    for (const auto& tile : col) {
      if (tile) units.push_back(tile->Char);
    }
    columns.push_back(FromLetterUnits(units));
  }
  json["stackList"] = std::move(columns);
  Json answers = Json::array();
  for (const AnswerData& a : answersData) answers.push_back(a.ToJSON());
  json["answersData"] = std::move(answers);
  json["hintData"] = hintData.ToJSON();
  return json;
}

namespace {

// Why a restored desk cannot be played, or empty when it can.
std::string CheckRestoredDesk(const StackPuzzleDeskData& desk) {
  for (const auto& a : desk.GetAnswersData()) {
    if (a.GetLettersCount() != static_cast<int>(a.GetLetterBlocks().size())) {
      return "answer \"" + a.Answer() + "\" has " + std::to_string(a.GetLettersCount()) + " letter states";
    }
  }
  std::unordered_map<char16_t, int> letters;
  for (const auto& col : desk.GetStackList()) {
    for (const auto& tile : col) ++letters[tile->Char];
  }
  for (const auto& a : desk.GetAnswersData()) {
    if (a.IsSpelled()) continue;
    // The reshuffle lays each answer across the columns: a longer one would be laid only in part.
    if (a.GetLettersCount() > desk.GetMaxCols()) {
      return "answer \"" + a.Answer() + "\" is longer than the column limit " + std::to_string(desk.GetMaxCols());
    }
    for (const auto& tile : a.GetLetterBlocks()) {
      if (--letters[tile->Char] < 0) return "the desk cannot spell \"" + a.Answer() + "\"";
    }
  }
  const auto& hint = desk.GetHintData();
  if (hint.IsDetermined()) {
    if (hint.dir < 1 || hint.dir > 4 || hint.count < 0 || hint.hintedCount < 0) return "hint line out of range";
    const int tiles = std::max(hint.count, hint.hintedCount);
    for (int i = 0; i < tiles; ++i) {
      auto p = StackPuzzleDeskData::LinePos(hint.Position(), i);
      if (desk.PeekLetterBlock(p.x, p.y) == nullptr) return "hint line leaves the desk";
    }
  }
  return {};
}

}  // namespace

bool StackPuzzleDeskData::FromJSON(const Json& json) {
  auto fail = [](const std::string& why) {
    engine::Log::Error(kTag, "desk snapshot not restored: " + why);
    return false;
  };
  if (!json.is_object()) return fail("not an object");
  for (const char* key : {"maxCols", "stackList", "answersData", "hintData"}) {
    if (!json.contains(key)) return fail(std::string("missing \"") + key + "\"");
  }
  const Json& cols = json["stackList"];
  const Json& answers = json["answersData"];
  if (!json["maxCols"].is_number()) return fail("\"maxCols\" is not a number");
  // With no column the next reshuffle would lay nothing out; a huge limit overflows the height cap.
  const int64_t limit = Nivra::JSDUtils::ToInt64(json["maxCols"]);
  if (limit < 1 || limit > MAX_COLS) return fail("\"maxCols\" " + std::to_string(limit) + " is out of range");
  if (!cols.is_array()) return fail("\"stackList\" is not an array");
  if (!answers.is_array()) return fail("\"answersData\" is not an array");

  // Read into a fresh desk so a failure leaves this one untouched.
  StackPuzzleDeskData restored;
  restored.maxCols = static_cast<int>(limit);
  for (const Json& text : cols) {
    if (!text.is_string()) return fail("a column is not text");
    Column col;
    for (char16_t c : ToLetterUnits(text.get<std::string>())) col.push_back(LetterBlock::CreateFromChar(c));
    restored.stackList.push_back(std::move(col));
  }
  for (const Json& item : answers) {
    AnswerData a;
    if (!a.FromJSON(&item)) return fail("an answer is not an object");
    restored.answersData.push_back(std::move(a));
  }
  if (!json["hintData"].is_object() || !restored.hintData.FromJSON(&json["hintData"]))
    return fail("\"hintData\" is not an object");
  if (std::string why = CheckRestoredDesk(restored); !why.empty()) return fail(why);

  maxCols = restored.maxCols;
  stackList = std::move(restored.stackList);
  answersData = std::move(restored.answersData);
  hintData = restored.hintData;
  TilesChanged();
  automaton.reset();
  return true;
}

std::string ToString(StackPuzzleDeskData::AnswerDir dir) {
  switch (dir) {
    case AnswerDir::NotDetermined: return "NotDetermined";
    case AnswerDir::LeftToRight: return "LeftToRight";
    case AnswerDir::RightToLeft: return "RightToLeft";
    case AnswerDir::TopToBottom: return "TopToBottom";
    case AnswerDir::BottomToTop: return "BottomToTop";
  }
  return std::to_string(static_cast<int>(dir));
}
