#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/puzzle_record.h"

// What a write of a mode's record came to.
enum class RecordWrite {
  Written,
  // The disk refused it (logged by the file layer); it stays due there and is written again.
  Refused,
  // Held back until the player data that holds the clear it follows is on the disk (HoldUntil).
  Held,
  // The mode keeps no record of its own (PuzzleModeSources).
  NoRecord,
};

// For the log, after "the record ...": what a record not written waits for.
std::string_view RecordWriteNote(RecordWrite outcome);

// A mode's PuzzleRecord kept in a file of its own in the persistent data folder (scrambled, with a
// backup, as the other saves), for the modes whose progress the player data does not hold, so the
// player data file keeps its shape.
class ModeRecordFile {
 public:
  // fileName starts with '/', as the other file names under the data folder do.
  explicit ModeRecordFile(std::string fileName);

  // The record, read from its file on first use and again when the data folder has changed (another
  // profile, a test); a fresh record when there is no readable file.
  PuzzleRecord& Record();
  [[nodiscard]] RecordWrite Save();
  // Leaves the file as it stands until `booked` answers true (asked at each Save): a clear whose
  // player data the disk refused must not reach the record before that data does, whoever writes
  // the record meanwhile. Dropped with the record read (Reset, another data folder).
  void HoldUntil(std::function<bool()> booked);
  std::filesystem::path Path() const;
  // Forgets the record read; the next use reads the file again.
  void Reset();

 private:
  std::string fileName_;
  std::unique_ptr<PuzzleRecord> record_;
  std::filesystem::path readFrom_;
  std::function<bool()> booked_;
};
