#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/puzzle_record.h"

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
  // False (logged by the file layer) when the file could not be written, or while it is held.
  [[nodiscard]] bool Save();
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
