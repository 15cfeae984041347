#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The desktop stand-in of one analytics SDK: each event becomes one JSON line
// {"service","name","parameters","base","time"} in "analytics/<service>.jsonl" of the data folder.
// Lines wait in memory until Flush (as an SDK batches); a file that would grow past maxBytes is first
// renamed to "<service>.jsonl.1" (the one older copy kept), so the files stay bounded. Nothing leaves
// the machine.
class AnalyticsSink {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr std::size_t DEFAULT_MAX_BYTES = 1 << 20;
  // Lines held before a flush is forced, so a run that never flushes does not grow without end.
  static constexpr std::size_t MAX_PENDING_LINES = 256;

  explicit AnalyticsSink(std::string service, std::size_t maxBytes = DEFAULT_MAX_BYTES);
  ~AnalyticsSink();
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  // Queues one event; `time` is Unix milliseconds (UTC).
  void Write(const std::string& name, const Json& parameters, const Json& base, std::int64_t time);
  // Appends what is queued to the file. False (the lines kept for the next try) when it cannot write;
  // when the held data folder was deleted the lines are dropped (said once in the log), as nothing
  // more is written for the rest of the run.
  bool Flush();

  const std::string& service() const { return service_; }
  std::size_t pending() const { return pending_.size(); }
  // The file in the current data folder, and its rotated copy.
  std::filesystem::path FilePath() const;
  std::filesystem::path RotatedPath() const;

  // Every line of a sink file, parsed; a damaged line is skipped (tests and the debug panel).
  static std::vector<Json> ReadLines(const std::filesystem::path& path);

 private:
  std::string service_;
  std::size_t maxBytes_;
  std::vector<std::string> pending_;
  bool dropping_ = false;
};
