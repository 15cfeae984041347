#include "platform/desktop/analytics_sink.h"

#include <fstream>
#include <system_error>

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
  const auto path = FilePath();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::size_t adding = 0;
  for (const auto& l : pending_) adding += l.size() + 1;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size + adding > maxBytes_) {
    std::filesystem::rename(path, RotatedPath(), ec);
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
