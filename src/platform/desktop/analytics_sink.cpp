#include "platform/desktop/analytics_sink.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "core/file_util_ex.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {
constexpr const char* kFolder = "analytics";
}  // namespace

AnalyticsSink::AnalyticsSink(std::string service, std::size_t maxBytes)
    : service_(std::move(service)), maxBytes_(maxBytes) {}

AnalyticsSink::~AnalyticsSink() { Flush(); }

std::filesystem::path AnalyticsSink::FilePath() const {
  return engine::Storage::PersistentDataPath() / kFolder / (service_ + ".jsonl");
}

std::filesystem::path AnalyticsSink::RotatedPath() const {
  return engine::Storage::PersistentDataPath() / kFolder / (service_ + ".jsonl.1");
}

void AnalyticsSink::Write(const std::string& name, const Json& parameters, const Json& base, std::int64_t time) {
  Json line = Json::object();
  line["service"] = service_;
  line["name"] = name;
  line["parameters"] = parameters.is_null() ? Json::object() : parameters;
  line["base"] = base.is_null() ? Json::object() : base;
  line["time"] = time;
  // Replaced, not thrown: a text from outside may hold broken UTF-8.
  pending_.push_back(line.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (pending_.size() >= MAX_PENDING_LINES) Flush();
}

bool AnalyticsSink::Flush() {
  if (pending_.empty()) return true;
  // Only into the folder the game holds: a deleted one is not made again at its old name, where a
  // second copy may keep its own. Its lines have nowhere to go for the rest of the run.
  const std::optional<std::filesystem::path> followed = engine::Storage::Follow(FilePath());
  if (!followed) {
    if (!dropping_) {
      engine::Log::Warning("Analytics", service_ + " events dropped: the data folder was deleted while the game ran");
    }
    dropping_ = true;
    pending_.clear();
    return false;
  }
  const std::filesystem::path& path = *followed;
  FileUtilEx::MakeDirs(path, true);
  std::size_t adding = 0;
  for (const auto& l : pending_) adding += l.size() + 1;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size + adding > maxBytes_) {
    std::filesystem::rename(path, path.parent_path() / RotatedPath().filename(), ec);
    if (ec) engine::Log::Warning("Analytics", service_ + " log not rotated: " + ec.message());
  }
  std::string lines;
  lines.reserve(adding);
  for (const auto& l : pending_) lines.append(l).push_back('\n');
  std::string error;
  engine::AppendResult appended = engine::AppendFile(path, lines, engine::FileAccess::OwnerOnly, &error);
  if (appended == engine::AppendResult::NotAFile) {
    // A pipe or a device in the log's place takes no lines as a log (and a pipe would hold the game
    // until someone read it): it goes aside, as a damaged save does, and the log starts anew.
    FileUtilEx::SetAside(path);
    appended = engine::AppendFile(path, lines, engine::FileAccess::OwnerOnly, &error);
  }
  if (appended != engine::AppendResult::Appended) {
    engine::Log::Warning("Analytics", service_ + " events not written to " + path.string() + ": " + error);
    return false;
  }
  pending_.clear();
  return true;
}

std::vector<AnalyticsSink::Json> AnalyticsSink::ReadLines(const std::filesystem::path& path) {
  std::vector<Json> lines;
  const std::string text = engine::ReadFile(path).value_or("");
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    Json line = Json::parse(std::string_view(text).substr(from, end - from), nullptr, false);
    if (!line.is_discarded()) lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}
