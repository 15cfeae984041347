#include "platform/desktop/analytics_sink.h"

#include <fstream>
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
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (const auto& l : pending_) out << l << '\n';
  out.flush();
  if (!out) {
    engine::Log::Warning("Analytics", service_ + " events not written to " + path.string());
    return false;
  }
  pending_.clear();
  return true;
}

std::vector<AnalyticsSink::Json> AnalyticsSink::ReadLines(const std::filesystem::path& path) {
  std::vector<Json> lines;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    Json line = Json::parse(text, nullptr, false);
    if (!line.is_discarded()) lines.push_back(std::move(line));
  }
  return lines;
}
