#include "core/json_text.h"

std::optional<Nivra::Json> JsonText::Parse(std::string_view text, std::string* error, int maxDepth) {
  bool tooDeep = false;
  auto limit = [&](int depth, Nivra::Json::parse_event_t event, Nivra::Json&) {
    if ((event == Nivra::Json::parse_event_t::object_start || event == Nivra::Json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      tooDeep = true;  // dropping the value here keeps the deep part from ever being built
      return false;
    }
    return true;
  };
  Nivra::Json tree;
  try {
    tree = Nivra::Json::parse(text, limit, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const Nivra::Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
  if (tooDeep) {
    if (error) *error = "nesting deeper than " + std::to_string(maxDepth);
    return std::nullopt;
  }
  return tree;
}

std::string JsonText::Dump(const Nivra::Json& json) {
  return json.dump(-1, ' ', false, Nivra::Json::error_handler_t::replace);
}

void JsonText::DumpTo(const Nivra::Json& json, std::string& out) {
  // What dump() does, over the caller's string instead of a fresh one.
  nlohmann::detail::serializer<Nivra::Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                   Nivra::Json::error_handler_t::replace);
  writer.dump(json, false, false, 0);
}
