/*
 * Keeps one mode's puzzle record in memory, reading it on demand and writing it on Save. Path is
 * worked out at each use, and Record compares it with the path last read to decide whether the
 * copy in memory still counts.
 */
#include "data/mode_record_file.h"

#include <optional>
#include <utility>

#include "core/file_util_ex.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {
constexpr const char* TAG = "ModeRecordFile";
}

std::string_view RecordWriteNote(RecordWrite outcome) {
  switch (outcome) {
    case RecordWrite::Written: return "is written";
    case RecordWrite::Refused: return "waits for the disk, which refused it";
    case RecordWrite::Held: return "waits for the player data that holds its clear to reach the disk first";
    case RecordWrite::NoRecord: return "is kept nowhere: the mode has none";
  }
  return "is not written";
}

ModeRecordFile::ModeRecordFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::filesystem::path ModeRecordFile::Path() const {
  // Joined as strings because the name starts with '/': the path operator / would take it as
  // absolute and drop the folder.
  return engine::Storage::PersistentDataPath().string() + fileName_;
}

PuzzleRecord& ModeRecordFile::Record() {
  const std::filesystem::path path = Path();
  // The same file when the data folder was only moved under the game: what is in memory stays.
  if (record_ && engine::Storage::Follow(readFrom_).value_or(readFrom_) == path) return *record_;
  record_ = std::make_unique<PuzzleRecord>(nullptr);
  readFrom_ = path;
  booked_ = nullptr;
  if (const std::optional<Nivra::Json> json = FileUtilEx::ReadJSON(path, true)) {
    if (!record_->FromJSON(*json)) engine::Log::Warning(TAG, "progress file " + path.string() + " is incomplete");
  }
  return *record_;
}

RecordWrite ModeRecordFile::Save() {
  // Comes before the hold is asked, since Record clears a hold that belonged to another folder.
  PuzzleRecord& record = Record();
  if (booked_ && !booked_()) return RecordWrite::Held;
  // Once released, the hold is not asked again, even if the write below is refused.
  booked_ = nullptr;
  return FileUtilEx::WriteJSON(Path(), record.ToJSON(), true) ? RecordWrite::Written : RecordWrite::Refused;
}

// Reads the record first because a read clears booked_; a hold set earlier would be lost at the
// next Save.
void ModeRecordFile::HoldUntil(std::function<bool()> booked) {
  (void)Record();
  booked_ = std::move(booked);
}

void ModeRecordFile::Reset() {
  record_.reset();
  readFrom_.clear();
  booked_ = nullptr;
}
