/*
 * Turns the payload structs into JSON text for the native plug-in, with ordered_json keeping keys
 * in the order they are assigned, so moving an assignment changes the output.
 */
#include "platform/native_payloads.h"

using Json = nlohmann::ordered_json;

std::string PayloadText(const Json& payload, int indent) {
  // The false keeps non-ASCII characters as UTF-8 instead of escaping them.
  return payload.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json ShareObject::ToJsonObject() const {
  Json j = Json::object();
  j["type"] = type;
  j["title"] = title;
  j["content"] = content;
  j["url"] = url;
  j["imagePath"] = imagePath;
  return j;
}

Json EmailObject::ToJsonObject() const {
  Json j = Json::object();
  j["title"] = title;
  j["body"] = body;
  j["to"] = to;
  return j;
}

Json NotifyObject::ToJsonObject() const {
  Json j = Json::object();
  j["type"] = type;
  j["title"] = title;
  j["content"] = content;
  j["param"] = param;
  j["time"] = time;
  j["icon"] = icon;
  j["subText"] = subText;
  return j;
}

Json NotifyObjectList::ToJsonObject() const {
  // Starts as an array so that an empty list gives {"list":[]} and not null.
  Json items = Json::array();
  for (const auto& n : list) items.push_back(n.ToJsonObject());
  return Json{{"list", std::move(items)}};
}
